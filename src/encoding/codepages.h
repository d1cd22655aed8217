// The 8-bit input encodings of LaTeX (Latin, Greek and its Cyrillic
// bundle), to UTF-8 and back.
// Some index packages write a document's own bytes into the .idx rather
// than LaTeX's escapes; the index engine sorts UTF-8, and the
// sorted index must give the document back exactly the bytes it wrote.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/byte_stream.h"

namespace tavlon {

struct Codepage;

// The encoding inputenc knows by name: latin1 to latin10, cp1250, cp1252,
// applemac, cp437, ..., iso-8859-7, and those of LaTeX's Cyrillic bundle
// (cp1251, koi8-r, cp866, pt154, mik, ...); nullptr for any other.
[[nodiscard]] const Codepage* find_codepage(std::string_view name);

// The character of a byte from 80 up, as codepage_to_utf8 makes it.
[[nodiscard]] char32_t codepage_character(const Codepage& page, unsigned char byte);

// The byte whose character code is, or -1.
[[nodiscard]] int codepage_byte(const Codepage& page, char32_t code);

// Size of the read buffer each converter allocates once per call.
inline constexpr std::size_t CODEPAGE_CHUNK_SIZE = std::size_t{64} * 1024;

// Every byte from 80 up becomes the UTF-8 form of the character the
// encoding's LaTeX file declares for it; no file declares one character for
// two bytes. A byte the file leaves undeclared (TeX refuses it, but a file
// may hold it all the same) becomes U+F780 + (byte - 80), in the Private Use
// Area, so that it too comes back. Bytes below 80 are copied.
[[nodiscard]] ConvertResult codepage_to_utf8(const Codepage& page, ByteSource& input, ByteSink& output);

// The way back: the UTF-8 form of each of the 128 characters above becomes
// its byte. With escape_others, a character the encoding lacks but LaTeX
// escapes (see latex_escapes.h), such as ї in a koi8-r document, becomes
// that escape, which the document reads in any encoding; every other byte
// is copied as it is.
[[nodiscard]] ConvertResult utf8_to_codepage(const Codepage& page, ByteSource& input, ByteSink& output,
                                             bool escape_others = false);

}  // namespace tavlon
