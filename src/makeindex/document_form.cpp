/*
 * Converts between a document's index form and the engine's UTF-8. Only Form::codepage passes its
 * code page on, and every form but UTF-8 asks for LaTeX's escapes; the conversions themselves come
 * from encoding/latex_escapes.h.
 */
#include "makeindex/document_form.h"

#include "encoding/latex_escapes.h"

namespace tavlon {

namespace {

const Codepage* page_of(const DocumentForm& form)
{
    return form.form == Form::codepage ? form.codepage : nullptr;
}

}  // namespace

std::string style_to_utf8(const DocumentForm& form, std::string_view text)
{
    switch (form.form) {
    case Form::escapes:
        return hide_8bit_bytes(text);
    case Form::codepage: {
        WrittenForms unused;
        // When hiding 8-bit bytes leaves the text unchanged, it is returned as it is. Only
        // otherwise are its code-page bytes read as letters, into a WrittenForms that is then
        // dropped.
        return hide_8bit_bytes(text) == text ? std::string(text) : read_letters(text, {form.codepage, false}, unused);
    }
    case Form::utf8:
        break;
    }
    return std::string(text);
}

std::string from_utf8(const DocumentForm& form, std::string_view utf8)
{
    return write_letters(utf8, page_of(form), form.form != Form::utf8, form.written);
}

void append_from_utf8(const DocumentForm& form, std::string_view utf8, std::string& out)
{
    append_written(utf8, page_of(form), form.form != Form::utf8, form.written, out);
}

bool stays_as_it_is(const DocumentForm& form)
{
    return form.form == Form::utf8 && !form.written.has_escapes();
}

}  // namespace tavlon
