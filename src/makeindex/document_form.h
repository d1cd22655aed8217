// How the letters of a document's index stand, and the conversions the
// engine's UTF-8 needs each way, in memory.
#pragma once

#include <string>
#include <string_view>

#include "encoding/codepages.h"

namespace tavlon {

// UTF-8 as it is; LaTeX's escapes, given back as escapes; or the document's
// own 8-bit bytes in its code page (escapes among them too), given back in
// that code page.
enum class Form { utf8, escapes, codepage };

struct DocumentForm {
    Form form = Form::utf8;
    const Codepage* codepage = nullptr;  // for Form::codepage
};

// An index, or any text the engine reads, in UTF-8.
[[nodiscard]] std::string index_to_utf8(const DocumentForm& form, std::string_view text);

// A style. UTF-8 is meant as letters and is taken as it is. Other bytes
// are the document's code page, or, for escapes, hidden as ^^xx (see
// hide_8bit_bytes), so that the way back cannot take them for letters.
[[nodiscard]] std::string style_to_utf8(const DocumentForm& form, std::string_view text);

// The engine's .ind back in the document's form.
[[nodiscard]] std::string from_utf8(const DocumentForm& form, std::string_view utf8);

}  // namespace tavlon
