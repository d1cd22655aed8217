#include "makeindex/document_form.h"

#include "encoding/latex_escapes.h"
#include "convert/file_conversion.h"

namespace tavlon {

namespace {

class TextSink final : public ByteSink {
public:
    [[nodiscard]] int write(const unsigned char* data, std::size_t length) override
    {
        text.append(reinterpret_cast<const char*>(data), length);
        return 0;
    }
    std::string text;
};

// Memory neither fails to read nor to write.
std::string converted(Conversion conversion, std::string_view text, const Codepage* codepage = nullptr)
{
    TextSource source(text);
    TextSink sink;
    (void)convert(conversion, source, sink, codepage);
    return std::move(sink.text);
}

}  // namespace

std::string index_to_utf8(const DocumentForm& form, std::string_view text)
{
    switch (form.form) {
    case Form::escapes:
        return converted(Conversion::escapes_to_utf8, text);
    case Form::codepage:
        // The code page's bytes first; the escapes are ASCII either way.
        return converted(Conversion::escapes_to_utf8, converted(Conversion::codepage_to_utf8, text, form.codepage));
    case Form::utf8:
        break;
    }
    return std::string(text);
}

std::string style_to_utf8(const DocumentForm& form, std::string_view text)
{
    switch (form.form) {
    case Form::escapes:
        return hide_8bit_bytes(text);
    case Form::codepage:
        return hide_8bit_bytes(text) == text ? std::string(text) : index_to_utf8(form, text);
    case Form::utf8:
        break;
    }
    return std::string(text);
}

std::string from_utf8(const DocumentForm& form, std::string_view utf8)
{
    switch (form.form) {
    case Form::escapes:
        return converted(Conversion::utf8_to_escapes, utf8);
    case Form::codepage:
        return converted(Conversion::utf8_to_codepage, utf8, form.codepage);
    case Form::utf8:
        break;
    }
    return std::string(utf8);
}

}  // namespace tavlon
