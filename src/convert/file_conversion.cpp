/*
 * Runs one stream conversion chosen by a Conversion value, and tavlon's whole run from file to
 * file. convert_file opens the input before the output, passing the input's descriptor so
 * open_output can refuse the same file. On any open failure it returns the step and errno.
 * convert_descriptors then streams through convert_stream and closes both descriptors.
 */
#include "convert/file_conversion.h"

#include "encoding/latex_escapes.h"
#include "platform/files.h"

namespace tavlon {

ConvertResult convert(Conversion conversion, ByteSource& input, ByteSink& output, const Codepage* codepage)
{
    switch (conversion) {
    case Conversion::windows1251:
        return convert_stream(input, output);
    case Conversion::escapes_to_utf8:
        return escapes_to_utf8(input, output);
    case Conversion::utf8_to_escapes:
        return utf8_to_escapes(input, output);
    case Conversion::codepage_to_utf8:
        // Both code-page conversions dereference codepage, so callers must pass one for them.
        return codepage_to_utf8(*codepage, input, output);
    case Conversion::utf8_to_codepage:
        break;
    }
    return utf8_to_codepage(*codepage, input, output, true);
}

namespace {

// Converts between two open descriptors and closes both; the output's close
// is checked, as a write error may only show there.
FileConversionResult convert_descriptors(int input_fd, int output_fd)
{
    FileSource input(input_fd);
    FileSink output(output_fd);
    const ConvertResult result = convert_stream(input, output);
    const int close_error = close_file(output_fd);
    (void)close_file(input_fd);  // nothing was lost if this fails
    switch (result.status) {
    case ConvertStatus::read_failed:
        return {FileStep::read, result.error};
    case ConvertStatus::write_failed:
        return {FileStep::write, result.error};
    case ConvertStatus::ok:
        break;
    }
    // Reached only when conversion succeeded, so a read or write error outranks a failed close.
    if (close_error != 0) {
        return {FileStep::write, close_error};
    }
    return {FileStep::done, 0};
}

}  // namespace

FileConversionResult convert_file(const char* input_path, const char* output_path)
{
    const OpenResult input = open_input(input_path);
    if (input.status != OpenStatus::ok) {
        return {FileStep::open_input, input.error};
    }
    const OpenResult output = open_output(output_path, input.fd);
    if (output.status != OpenStatus::ok) {
        (void)close_file(input.fd);
        return {output.status == OpenStatus::same_file ? FileStep::same_file : FileStep::open_output,
                output.error};
    }
    return convert_descriptors(input.fd, output.fd);
}

}  // namespace tavlon
