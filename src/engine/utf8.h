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
// surrogate, nothing past U+10FFFF; 0 and 0 for empty). Inline, as every
// character the engine reads passes here.
[[nodiscard]] constexpr std::pair<char32_t, std::size_t> first_code_point(std::string_view utf8)
{
    if (utf8.empty()) {
        return {0, 0};
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        // Two bytes, as most letters past ASCII: never overlong nor a surrogate.
        if (utf8.size() < 2 || (byte(1) & 0xC0u) != 0x80) {
            return {REPLACEMENT_CHARACTER, 1};
        }
        return {(lead & 0x1Fu) << 6 | (byte(1) & 0x3Fu), 2};
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07u, least = 0x10000;
    } else {
        return {REPLACEMENT_CHARACTER, 1};
    }
    if (utf8.size() < length) {
        return {REPLACEMENT_CHARACTER, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80) {
            return {REPLACEMENT_CHARACTER, 1};
        }
        c = c << 6 | (byte(i) & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return {REPLACEMENT_CHARACTER, 1};
    }
    return {c, length};
}

// c in UTF-8, appended to out.
void append_utf8(char32_t c, std::string& out);

// How many bytes at the start of text are ASCII, read eight at a time.
[[nodiscard]] std::size_t ascii_length(std::string_view text);

// How many bytes at the start of text are whole, well-formed characters.
[[nodiscard]] std::size_t valid_utf8_length(std::string_view text);

}  // namespace tavlon::engine
