#include "utf8.h"

namespace tavlon::engine {

std::pair<char32_t, std::size_t> first_code_point(std::string_view utf8)
{
    if (utf8.empty()) {
        return {0, 0};
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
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

void append_utf8(char32_t c, std::string& out)
{
    char form[4];
    out.append(form, encode_utf8(c, form));
}

std::size_t valid_utf8_length(std::string_view text)
{
    std::size_t valid = 0;
    while (valid < text.size()) {
        const auto [c, length] = first_code_point(text.substr(valid));
        if (c == REPLACEMENT_CHARACTER && length == 1) {
            break;  // the character itself is three bytes long
        }
        valid += length;
    }
    return valid;
}

}  // namespace tavlon::engine
