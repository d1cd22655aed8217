// The whole run of a conversion between two files: open, convert, and a
// checked close, shared by both programs. Never prints: the step that
// failed and its errno are returned.
#pragma once

#include "encoding/codepages.h"
#include "convert/escape_converter.h"

namespace tavlon {

// What is written in place of each escape or letter.
enum class Conversion {
    windows1251,      // escapes of А-я to Windows-1251 bytes (tavlon)
    escapes_to_utf8,  // escapes of Cyrillic letters to UTF-8
    utf8_to_escapes,  // the same letters in UTF-8 back to escapes
    codepage_to_utf8,  // a document's own 8-bit bytes to UTF-8, by its code page
    utf8_to_codepage,  // the code page's characters in UTF-8 back to its bytes, others to escapes
};

// codepage: the document's, for the two conversions that need one.
[[nodiscard]] ConvertResult convert(Conversion conversion, ByteSource& input, ByteSink& output,
                                    const Codepage* codepage = nullptr);

enum class FileStep { done, open_input, open_output, same_file, read, write };

struct FileConversionResult {
    FileStep failed;  // done when every byte reached the output
    int error;        // errno of the failure, else 0
};

// tavlon's run: the output is created or emptied, but never when it names
// the input, and only after the input has been opened.
[[nodiscard]] FileConversionResult convert_file(const char* input_path, const char* output_path);

}  // namespace tavlon
