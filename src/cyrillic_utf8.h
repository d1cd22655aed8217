// LaTeX's escapes of the 66 Russian letters (А-Я, а-я, Ё, ё), such as
// "\IeC {\cyra }", to their UTF-8 forms and back. The sorting program reads
// UTF-8; a document with an 8-bit input encoding reads the escapes back.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "byte_stream.h"
#include "letter_table.h"
#include "transcoder.h"

namespace tavlon {

// The 66 letters: entries 0-63 are those of escape_texts, then Ё and ё,
// which Windows-1251 keeps out of its alphabetical run but UTF-8 does not.
inline constexpr int CYRILLIC_COUNT = LETTER_COUNT + 2;
inline constexpr int CAPITAL_YO = LETTER_COUNT;
inline constexpr int SMALL_YO = LETTER_COUNT + 1;

inline constexpr const char* YO_ESCAPE_TEXTS[] = {"\\IeC {\\CYRYO }", "\\IeC {\\cyryo }"};

inline constexpr std::array<std::string_view, CYRILLIC_COUNT> cyrillic_escapes = [] {
    std::array<std::string_view, CYRILLIC_COUNT> escapes{};
    for (int k = 0; k < CYRILLIC_COUNT; ++k) {
        escapes[k] = k < LETTER_COUNT ? escape_texts[k] : YO_ESCAPE_TEXTS[k - LETTER_COUNT];
    }
    return escapes;
}();

// Unicode puts А-Я at U+0410-U+042F and а-я right after, in the table's
// order; Ё and ё lie outside that run.
constexpr char32_t cyrillic_code_point(int letter)
{
    return letter == CAPITAL_YO ? 0x401 : letter == SMALL_YO ? 0x451 : 0x410 + letter;
}

// Every letter is two bytes in UTF-8: a lead byte D0 or D1, and a trail byte.
struct Utf8Letter {
    unsigned char lead;
    unsigned char trail;
};

constexpr Utf8Letter cyrillic_utf8(int letter)
{
    const char32_t code = cyrillic_code_point(letter);
    return {static_cast<unsigned char>(0xC0 | code >> 6), static_cast<unsigned char>(0x80 | (code & 0x3F))};
}

// The letter whose UTF-8 form is lead, trail, or -1.
[[nodiscard]] int find_cyrillic_utf8(unsigned char lead, unsigned char trail);

// The letter whose name (the bytes between ESCAPE_HEAD and ESCAPE_TAIL) is
// exactly name[0, length), or -1.
[[nodiscard]] int find_cyrillic_name(const unsigned char* name, std::size_t length);

// A style in an 8-bit encoding, say a heading in cp1251, is read by the
// sorter as UTF-8: it drops some of the bytes, and passes pairs that read
// as a letter's UTF-8 form (Р or С before a dash, a quote or an ellipsis),
// which the sorted index would give back as that letter's escape. So in
// text that is not UTF-8 every byte from 80 up is written as TeX's ^^xx,
// which TeX reads as that very byte. UTF-8 text comes back as it is: its
// letters are meant as letters.
[[nodiscard]] std::string hide_8bit_bytes(std::string_view style);

// Size of each of the two buffers the converters allocate once per call.
inline constexpr std::size_t UTF8_CHUNK_SIZE = std::size_t{64} * 1024;

// Every escape of one of the 66 letters becomes the letter's two UTF-8
// bytes; every other byte is copied.
[[nodiscard]] ConvertResult escapes_to_utf8(ByteSource& input, ByteSink& output);

// Every UTF-8 form of one of the 66 letters becomes its escape; every other
// byte is copied.
[[nodiscard]] ConvertResult utf8_to_escapes(ByteSource& input, ByteSink& output);

}  // namespace tavlon
