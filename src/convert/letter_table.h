// The 64 escapes in which LaTeX writes Russian letters into an index file,
// and the Windows-1251 byte that replaces each of them: taken at compile
// time from cp1251.def's bytes C0-FF and the escapes of their characters.
#pragma once

#include <array>
#include <cstddef>

#include "encoding/declared_pages.h"
#include "encoding/escaped_characters.h"

namespace tavlon {

inline constexpr int LETTER_COUNT = 64;
inline constexpr std::size_t MIN_ESCAPE_LENGTH = 13;  // "\IeC {\CYRA }"
inline constexpr std::size_t MAX_ESCAPE_LENGTH = 17;  // "\IeC {\CYRISHRT }"

// Windows-1251 puts А-Я at 0xC0-0xDF and а-я at 0xE0-0xFF, in alphabetical
// order, so the code of entry k is simply 0xC0 + k.
inline constexpr std::array<unsigned char, LETTER_COUNT> letter_codes = [] {
    std::array<unsigned char, LETTER_COUNT> codes{};
    for (int k = 0; k < LETTER_COUNT; ++k) {
        codes[k] = static_cast<unsigned char>(0xC0 + k);
    }
    return codes;
}();

namespace letter_table_detail {

// The escaped character of entry k's byte, or -1.
constexpr int escaped_letter(int k)
{
    return escaped_entry(declared_page("cp1251").characters[letter_codes[static_cast<std::size_t>(k)] - 0x80u]);
}

constexpr bool every_letter_escaped()
{
    for (int k = 0; k < LETTER_COUNT; ++k) {
        const int entry = escaped_letter(k);
        if (entry < 0) {
            return false;
        }
        const std::size_t length = ESCAPE_HEAD_LENGTH + name_length(ESCAPED_CHARACTERS[entry].name) + ESCAPE_TAIL_LENGTH;
        if (length < MIN_ESCAPE_LENGTH || length > MAX_ESCAPE_LENGTH) {
            return false;
        }
    }
    return true;
}
static_assert(every_letter_escaped(), "each of cp1251's bytes C0-FF is a letter with an escape of 13 to 17 bytes");

struct Escapes {
    char text[LETTER_COUNT][MAX_ESCAPE_LENGTH + 1];
};

constexpr Escapes build()
{
    Escapes escapes{};
    for (int k = 0; k < LETTER_COUNT; ++k) {
        std::size_t length = 0;
        const char* const parts[] = {ESCAPE_HEAD, ESCAPED_CHARACTERS[escaped_letter(k)].name, ESCAPE_TAIL};
        for (const char* part : parts) {
            for (std::size_t i = 0; part[i] != '\0'; ++i) {
                escapes.text[k][length++] = part[i];
            }
        }
    }
    return escapes;
}

inline constexpr Escapes escapes = build();

}  // namespace letter_table_detail

// Entries 0-31 are А-Я, entries 32-63 the same letters in lower case.
// No entry for Ё/ё: it lies outside the alphabetical run of Windows-1251.
inline constexpr std::array<const char*, LETTER_COUNT> escape_texts = [] {
    std::array<const char*, LETTER_COUNT> texts{};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        texts[k] = letter_table_detail::escapes.text[k];
    }
    return texts;
}();

}  // namespace tavlon
