/*
 * Reads a makeindex style file into a Style. read_style pulls tokens from StyleTokens in pairs, a
 * key word and then its value. apply finds the key in one of three tables of member pointers
 * (text, character, number) and writes the value through that pointer. Several names point at the
 * same member, so the last of them in the file wins. Each refused pair adds a StyleProblem and
 * skips the rest of its line; an unclosed quote ends reading, and settings applied before it stay.
 */
#include "style.h"

#include <array>
#include <charconv>
#include <utility>

#include "style_tokens.h"

namespace tavlon::engine {

namespace {

using TextField = std::string Style::*;
using CharField = char Style::*;
using NumberField = int Style::*;

// upmendex's other names (lethead_*, heading_flag) name the same fields.
constexpr std::array<std::pair<std::string_view, TextField>, 41> TEXT_FIELDS{{
    {"keyword", &Style::keyword},
    {"page_compositor", &Style::page_compositor},
    {"preamble", &Style::preamble},
    {"postamble", &Style::postamble},
    {"setpage_prefix", &Style::setpage_prefix},
    {"setpage_suffix", &Style::setpage_suffix},
    {"group_skip", &Style::group_skip},
    {"heading_prefix", &Style::heading_prefix},
    {"heading_suffix", &Style::heading_suffix},
    {"lethead_prefix", &Style::heading_prefix},
    {"lethead_suffix", &Style::heading_suffix},
    {"symbol", &Style::symbol},
    {"symhead_positive", &Style::symhead_positive},
    {"symhead_negative", &Style::symhead_negative},
    {"numhead_positive", &Style::numhead_positive},
    {"numhead_negative", &Style::numhead_negative},
    {"item_0", &Style::item_0},
    {"item_1", &Style::item_1},
    {"item_2", &Style::item_2},
    {"item_01", &Style::item_01},
    {"item_x1", &Style::item_x1},
    {"item_12", &Style::item_12},
    {"item_x2", &Style::item_x2},
    {"delim_0", &Style::delim_0},
    {"delim_1", &Style::delim_1},
    {"delim_2", &Style::delim_2},
    {"delim_n", &Style::delim_n},
    {"delim_r", &Style::delim_r},
    {"delim_t", &Style::delim_t},
    {"encap_prefix", &Style::encap_prefix},
    {"encap_infix", &Style::encap_infix},
    {"encap_suffix", &Style::encap_suffix},
    {"indent_space", &Style::indent_space},
    {"suffix_2p", &Style::suffix_2p},
    {"suffix_3p", &Style::suffix_3p},
    {"suffix_mp", &Style::suffix_mp},
    {"page_precedence", &Style::page_precedence},
    {"icu_locale", &Style::icu_locale},
    {"icu_rules", &Style::icu_rules},
    {"icu_attributes", &Style::icu_attributes},
    {"character_order", &Style::character_order},
}};

// Character settings take one byte; apply_char checks quote and escape against each other.
constexpr std::array<std::pair<std::string_view, CharField>, 9> CHAR_FIELDS{{
    {"arg_open", &Style::arg_open},
    {"arg_close", &Style::arg_close},
    {"range_open", &Style::range_open},
    {"range_close", &Style::range_close},
    {"level", &Style::level},
    {"actual", &Style::actual},
    {"encap", &Style::encap},
    {"quote", &Style::quote},
    {"escape", &Style::escape},
}};

// The least each number may be: a line must hold something.
struct NumberSetting {
    std::string_view name;
    NumberField field;
    // Values below least are refused: 1 for line_max, 0 for symbol_flag and indent_length.
    int least;
};

// The three flag names share headings_flag, and its least lets negative values through.
constexpr std::array<NumberSetting, 6> NUMBER_FIELDS{{
    {"headings_flag", &Style::headings_flag, -2147483647},
    {"lethead_flag", &Style::headings_flag, -2147483647},
    {"heading_flag", &Style::headings_flag, -2147483647},
    {"symbol_flag", &Style::symbol_flag, 0},
    {"line_max", &Style::line_max, 1},
    {"indent_length", &Style::indent_length, 0},
}};

// upmendex's settings for scripts whose headings the engine makes its own
// way, and for its Japanese dictionaries: taken, and said to be left out.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> UPMENDEX_ONLY{{
    {"letter_head", "kana groups are headed in katakana"},
    {"kana_head", "kana groups are headed by their first katakana"},
    {"hangul_head", "Korean groups are headed by their first consonant"},
    {"hanzi_head", "Chinese characters are headed 漢字"},
    {"thai_head", "Thai groups are headed by their first letter"},
    {"devanagari_head", "Devanagari groups are headed by their first letter"},
    {"priority", "kana and other letters sort as written"},
    {"script_preamble", "nothing is written between scripts"},
    {"script_postamble", "nothing is written between scripts"},
}};

// A linear scan that returns the first pair whose name matches, or null where none does.
template <typename Table>
auto find_field(const Table& table, std::string_view name) -> const typename Table::value_type*
{
    for (const auto& entry : table) {
        if (entry.first == name) {
            return &entry;
        }
    }
    return nullptr;
}

const NumberSetting* find_number(std::string_view name)
{
    for (const NumberSetting& setting : NUMBER_FIELDS) {
        if (setting.name == name) {
            return &setting;
        }
    }
    return nullptr;
}

// The value's fault, or nothing where it is taken.
std::string apply_text(Style& style, TextField field, const StyleToken& value)
{
    // Only a double-quoted token is a text value. A bare word after preamble is refused, and the
    // field keeps its earlier value.
    if (value.kind != StyleTokenKind::string) {
        return "a quoted \"string\" expected";
    }
    style.*field = value.value;
    return {};
}

std::string apply_char(Style& style, CharField field, const StyleToken& value)
{
    // The length is taken after escapes are undone, so '\n' is one byte and passes. 'ab' or a
    // two-byte UTF-8 letter is refused.
    if (value.kind != StyleTokenKind::character || value.value.size() != 1) {
        return "a single quoted 'character' expected";
    }
    // Each undoes the other, so one character cannot be both.
    const char other = field == &Style::quote ? style.escape : field == &Style::escape ? style.quote : '\0';
    // The value is compared with the partner's current value. Starting from quote '"' and escape
    // '\\', exchanging the two needs a third character in between: quote '!', then escape '"',
    // then quote '\\'.
    if (value.value[0] == other) {
        return "quote and escape must differ";
    }
    style.*field = value.value[0];
    return {};
}

std::string apply_number(Style& style, const NumberSetting& setting, const StyleToken& value)
{
    int number = 0;
    const std::string& text = value.value;
    const char* end = text.data() + text.size();
    // from_chars takes a leading minus but no plus or blanks. An out-of-range value such as
    // 99999999999 sets error.
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // A quoted "72" is refused by the kind check even though it parses. stop != end refuses
    // trailing text such as 72pt.
    if (value.kind != StyleTokenKind::word || text.empty() || error != std::errc() || stop != end) {
        return "a number expected";
    }
    if (number < setting.least) {
        // The message follows least, so line_max below 1 is "must be positive" and indent_length
        // below 0 is "must not be negative".
        return setting.least == 1 ? "must be positive" : "must not be negative";
    }
    style.*setting.field = number;
    return {};
}

// Applies key's value; the fault where it is not applied.
std::string apply(Style& style, const std::string& key, const StyleToken& value)
{
    // No name appears in more than one of the three tables, so the order of these lookups does not
    // change the outcome.
    if (const auto* text = find_field(TEXT_FIELDS, key)) {
        return apply_text(style, text->second, value);
    }
    if (const auto* character = find_field(CHAR_FIELDS, key)) {
        return apply_char(style, character->second, value);
    }
    const NumberSetting* number = find_number(key);
    // From read_style the key has already passed is_key, so the unknown-setting branch is not
    // taken there.
    return number != nullptr ? apply_number(style, *number, value) : "unknown setting " + key;
}

// read_style asks this before reading a value token. An unknown key's line is then skipped without
// its value being taken as the next key.
bool is_key(std::string_view word)
{
    return find_field(TEXT_FIELDS, word) != nullptr || find_field(CHAR_FIELDS, word) != nullptr ||
           find_number(word) != nullptr;
}

}  // namespace

StyleResult read_style(std::string_view text, Style& style)
{
    StyleResult result;
    StyleTokens tokens(text);
    for (StyleToken key = tokens.next(); key.kind != StyleTokenKind::end; key = tokens.next()) {
        if (key.kind == StyleTokenKind::unclosed) {
            result.problems.push_back({key.line, "a quote is not closed"});
            break;
        }
        // Only words are matched here, so a quoted "priority" falls to the unknown-setting branch.
        // As with an unknown key, the rest of the line, value included, is skipped.
        if (const auto* other = find_field(UPMENDEX_ONLY, key.value); key.kind == StyleTokenKind::word && other) {
            result.problems.push_back(
                {key.line, key.value + ": upmendex's own setting, left out: " + std::string(other->second)});
            tokens.skip_line();
            continue;
        }
        if (key.kind != StyleTokenKind::word || !is_key(key.value)) {
            result.problems.push_back({key.line, "unknown setting " + key.value});
            tokens.skip_line();
            continue;
        }
        // Whatever comes next is the value, as makeindex takes it.
        const StyleToken value = tokens.next();
        if (value.kind == StyleTokenKind::unclosed) {
            result.problems.push_back({value.line, "a quote is not closed"});
            break;
        }
        // A key as the file's last token reads an end token and is reported as having no value.
        // The next call to next() then returns end again and the loop stops.
        const std::string fault =
            value.kind == StyleTokenKind::end ? "no value" : apply(style, key.value, value);
        if (fault.empty()) {
            ++result.applied;
        } else {
            // The problem carries the value's line, which can differ from the key's when the value
            // starts on a later line. skip_line then drops the rest of that line, including any
            // further key on it.
            result.problems.push_back({value.line, key.value + ": " + fault});
            tokens.skip_line();
        }
    }
    // applied counts pairs taken, so a key set twice counts twice.
    return result;
}

}  // namespace tavlon::engine
