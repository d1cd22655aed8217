// How the letters of a document's index stand, and the conversions the
// engine's UTF-8 needs each way, in memory.
#pragma once

#include <string>
#include <string_view>

#include "encoding/codepages.h"
#include "encoding/written_forms.h"

namespace tavlon {

// UTF-8 as it is; LaTeX's escapes, given back as escapes; or the document's
// own 8-bit bytes in its code page (escapes among them too), given back in
// that code page. In each, the escapes of letters are read as the letters
// and written back as the index wrote them.
enum class Form { utf8, escapes, codepage };

struct DocumentForm {
    Form form = Form::utf8;
    const Codepage* codepage = nullptr;  // for Form::codepage
    WrittenForms written;                // how the indexes wrote each letter, as read
};

// A style. UTF-8 is meant as letters and is taken as it is. Other bytes
// are the document's code page, or, for escapes, hidden as ^^xx (see
// hide_8bit_bytes), so that the way back cannot take them for letters.
// Nothing in a style is noted: its strings quote with \", so only
// "\IeC {...}" is read as a letter.
[[nodiscard]] std::string style_to_utf8(const DocumentForm& form, std::string_view text);

// The engine's .ind back in the document's form: each letter as the
// indexes wrote it; one they never wrote as the code page has it, else as
// LaTeX's escape (in any form but UTF-8), else as it is.
[[nodiscard]] std::string from_utf8(const DocumentForm& form, std::string_view utf8);

// The same, appended to out, for utf8 a piece of whole characters at a time.
void append_from_utf8(const DocumentForm& form, std::string_view utf8, std::string& out);

// Whether the way back would change nothing: UTF-8 read as UTF-8 alone.
[[nodiscard]] bool stays_as_it_is(const DocumentForm& form);

}  // namespace tavlon
