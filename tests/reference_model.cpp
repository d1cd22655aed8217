/*
 * Each conversion is a table of from/to string pairs, built once into a function-local static.
 * replace_everywhere walks the input left to right: where an entry's from text starts at the
 * current position it writes that entry's to text, and otherwise it copies one byte. The UTF-8
 * tables come from ESCAPED_CHARACTERS through reference_escape and reference_utf8.
 */
#include "reference_model.h"

#include <utility>
#include <vector>

#include "encoding/latex_escapes.h"
#include "convert/letter_table.h"

namespace tavlon {

namespace {

using Replacements = std::vector<std::pair<std::string, std::string>>;

std::string replace_everywhere(std::string_view input, const Replacements& replacements)
{
    std::string output;
    output.reserve(input.size());
    std::size_t pos = 0;
    while (pos < input.size()) {
        bool matched = false;
        // Entries are tried in table order and the first match wins, not the longest: with
        // ("ab","X") before ("a","Y"), the input "aab" gives "YX".
        for (std::size_t k = 0; k < replacements.size() && !matched; ++k) {
            const auto& [from, to] = replacements[k];
            if (input.substr(pos, from.size()) == from) {
                output += to;
                pos += from.size();
                matched = true;
            }
        }
        if (!matched) {
            output += input[pos];
            ++pos;
        }
    }
    return output;
}

Replacements windows1251_replacements()
{
    Replacements replacements;
    for (int k = 0; k < LETTER_COUNT; ++k) {
        // Each escape maps to a single byte, and the cast to char keeps the low eight bits of the
        // letter code.
        replacements.emplace_back(escape_texts[k],
                                  std::string(1, static_cast<char>(letter_codes[static_cast<std::size_t>(k)])));
    }
    return replacements;
}

Replacements escape_to_utf8_replacements()
{
    Replacements replacements;
    for (int k = 0; k < ESCAPED_COUNT; ++k) {
        replacements.emplace_back(reference_escape(k), reference_utf8(k));
    }
    return replacements;
}

Replacements swapped(Replacements replacements)
{
    for (auto& [from, to] : replacements) {
        std::swap(from, to);
    }
    return replacements;
}

}  // namespace

std::string reference_convert(std::string_view input)
{
    static const Replacements replacements = windows1251_replacements();
    return replace_everywhere(input, replacements);
}

std::string reference_escape(int entry)
{
    return std::string(ESCAPE_HEAD) + ESCAPED_CHARACTERS[entry].name + ESCAPE_TAIL;
}

std::string reference_utf8(int entry)
{
    const char32_t code = ESCAPED_CHARACTERS[entry].code_point;
    // Codes below 0x800 take two bytes and the rest take three, so code points must not exceed
    // 0xFFFF. For example, 0x416 gives 0xD0 0x96, and 0x2014 gives 0xE2 0x80 0x94.
    if (code < 0x800) {
        return {static_cast<char>(0xC0 + code / 64), static_cast<char>(0x80 + code % 64)};
    }
    return {static_cast<char>(0xE0 + code / 4096), static_cast<char>(0x80 + code / 64 % 64),
            static_cast<char>(0x80 + code % 64)};
}

std::string reference_escapes_to_utf8(std::string_view input)
{
    static const Replacements replacements = escape_to_utf8_replacements();
    return replace_everywhere(input, replacements);
}

std::string reference_utf8_to_escapes(std::string_view input)
{
    // The pairs are reversed but kept in order, so if two escapes shared one UTF-8 form, the
    // earlier escape would be written.
    static const Replacements replacements = swapped(escape_to_utf8_replacements());
    return replace_everywhere(input, replacements);
}

}  // namespace tavlon
