/*
 * Out-of-line UTF-8 helpers built on the inline encoder and decoder. valid_utf8_length skips ASCII
 * runs with ascii_length and decodes the rest one code point at a time.
 */
#include "utf8.h"

#include <cstdint>
#include <cstring>

namespace tavlon::engine {

void append_utf8(char32_t c, std::string& out)
{
    char form[4];
    out.append(form, encode_utf8(c, form));
}

std::size_t ascii_length(std::string_view text)
{
    std::size_t length = 0;
    // memcpy loads eight bytes without needing alignment, and the mask tests each byte's high bit.
    // On a word with any non-ASCII byte, the byte loop resumes at that word's start. For example,
    // "abcdefgh" followed by é gives 8.
    for (std::uint64_t eight = 0; length + sizeof eight <= text.size(); length += sizeof eight) {
        std::memcpy(&eight, text.data() + length, sizeof eight);
        if ((eight & 0x8080808080808080U) != 0) {
            break;
        }
    }
    while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80) {
        ++length;
    }
    return length;
}

std::size_t valid_utf8_length(std::string_view text)
{
    std::size_t valid = 0;
    while (valid < text.size()) {
        valid += ascii_length(text.substr(valid));
        if (valid == text.size()) {
            break;
        }
        const auto [c, length] = first_code_point(text.substr(valid));
        // A malformed byte ends the count just before it.
        if (c == REPLACEMENT_CHARACTER && length == 1) {
            break;  // the character itself is three bytes long
        }
        valid += length;
    }
    return valid;
}

}  // namespace tavlon::engine
