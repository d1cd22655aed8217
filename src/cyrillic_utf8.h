// LaTeX's escapes of the 66 Russian letters (А-Я, а-я, Ё, ё), such as
// "\IeC {\cyra }", to their UTF-8 forms and back. The sorting program reads
// UTF-8; a document with an 8-bit input encoding reads the escapes back.
#pragma once

#include "byte_stream.h"
#include "transcoder.h"

namespace tavlon {

// Every escape of one of the 66 letters becomes the letter's two UTF-8
// bytes; every other byte is copied.
[[nodiscard]] ConvertResult escapes_to_utf8(ByteSource& input, ByteSink& output);

// Every UTF-8 form of one of the 66 letters becomes its escape; every other
// byte is copied.
[[nodiscard]] ConvertResult utf8_to_escapes(ByteSource& input, ByteSink& output);

}  // namespace tavlon
