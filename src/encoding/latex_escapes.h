// LaTeX's escapes of letters and signs (escaped_characters.h) to their
// UTF-8 forms and back. The index engine reads UTF-8; a document
// with an 8-bit input encoding reads the escapes back.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/byte_stream.h"
#include "encoding/escaped_characters.h"

namespace tavlon {

inline constexpr std::size_t LONGEST_NAME = [] {
    std::size_t longest = 0;
    for (const EscapedCharacter& character : ESCAPED_CHARACTERS) {
        const std::size_t length = name_length(character.name);
        longest = length > longest ? length : longest;
    }
    return longest;
}();

// "\IeC {\textperiodcentered }"
inline constexpr std::size_t LONGEST_ESCAPE = ESCAPE_HEAD_LENGTH + LONGEST_NAME + ESCAPE_TAIL_LENGTH;

// A style in an 8-bit encoding, say a heading in cp1251, reaches a sorted
// index that goes back to escapes: pairs of its bytes that read as a UTF-8
// form in the table (Р or С before a dash, a quote or an ellipsis) would
// come back as an escape. So in text that is not UTF-8 every byte from 80
// up is written as TeX's ^^xx, which TeX reads as that very byte. UTF-8
// text comes back as it is: its letters are meant as letters.
[[nodiscard]] std::string hide_8bit_bytes(std::string_view style);

// Size of each of the two buffers the converters allocate once per call.
inline constexpr std::size_t UTF8_CHUNK_SIZE = std::size_t{64} * 1024;

// The escape of the character whose whole UTF-8 form is form[0, length),
// or an empty view where the table has none.
[[nodiscard]] std::string_view escape_of_utf8(const unsigned char* form, std::size_t length);

// The length of the escape of the table that starts text[0, available),
// its character in code; 0 where none does. By the perfect hash, for the
// Cyrillic escapes that fill a Russian index.
[[nodiscard]] std::size_t match_table_escape(const unsigned char* text, std::size_t available, char32_t& code);

// Every escape in the table becomes its character's UTF-8 form; every
// other byte is copied.
[[nodiscard]] ConvertResult escapes_to_utf8(ByteSource& input, ByteSink& output);

// Every UTF-8 form of a character in the table becomes its escape; every
// other byte is copied.
[[nodiscard]] ConvertResult utf8_to_escapes(ByteSource& input, ByteSink& output);

}  // namespace tavlon
