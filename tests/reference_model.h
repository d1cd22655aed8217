// The plain, obviously correct models that the fast converters are checked
// against: at every position try each table entry in turn.
#pragma once

#include <string>
#include <string_view>

namespace tavlon {

// Escapes of the 64 letters to Windows-1251 bytes, as convert_stream.
[[nodiscard]] std::string reference_convert(std::string_view input);

// The escape of an entry of ESCAPED_CHARACTERS, and its UTF-8 form written
// out from its code point.
[[nodiscard]] std::string reference_escape(int entry);
[[nodiscard]] std::string reference_utf8(int entry);

// Escapes in ESCAPED_CHARACTERS to UTF-8 and back, as escapes_to_utf8 and
// utf8_to_escapes.
[[nodiscard]] std::string reference_escapes_to_utf8(std::string_view input);
[[nodiscard]] std::string reference_utf8_to_escapes(std::string_view input);

}  // namespace tavlon
