// UTF-8, decoded and encoded in one place for the engine and the programs
// around it (which may include the engine, not the reverse).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tavlon::engine {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// c's form, of one to four bytes, written to out; its length.
template <typename Byte>
constexpr std::size_t encode_utf8(char32_t c, Byte* out)
{
    const auto byte = [](char32_t bits) { return static_cast<Byte>(static_cast<unsigned char>(bits)); };
    if (c < 0x80) {
        out[0] = byte(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = byte(0xC0 | c >> 6);
        out[1] = byte(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = byte(0xE0 | c >> 12);
        out[1] = byte(0x80 | (c >> 6 & 0x3F));
        out[2] = byte(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | c >> 18);
    out[1] = byte(0x80 | (c >> 12 & 0x3F));
    out[2] = byte(0x80 | (c >> 6 & 0x3F));
    out[3] = byte(0x80 | (c & 0x3F));
    return 4;
}

// The code point at the start of utf8 and its length in bytes (U+FFFD and 1
// for a byte that starts no well-formed character: no overlong form, no
// surrogate, nothing past U+10FFFF; 0 and 0 for empty).
[[nodiscard]] std::pair<char32_t, std::size_t> first_code_point(std::string_view utf8);

// c in UTF-8, appended to out.
void append_utf8(char32_t c, std::string& out);

// How many bytes at the start of text are whole, well-formed characters.
[[nodiscard]] std::size_t valid_utf8_length(std::string_view text);

}  // namespace tavlon::engine
