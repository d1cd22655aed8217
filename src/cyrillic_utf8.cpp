// Placeholder until the streaming converters land: copies.
#include "cyrillic_utf8.h"

namespace tavlon {

ConvertResult escapes_to_utf8(ByteSource& input, ByteSink& output)
{
    unsigned char buffer[4096];
    for (;;) {
        const ReadResult got = input.read(buffer, sizeof buffer);
        if (got.error != 0) {
            return {ConvertStatus::read_failed, got.error};
        }
        if (got.count == 0) {
            return {ConvertStatus::ok, 0};
        }
        if (const int error = output.write(buffer, got.count); error != 0) {
            return {ConvertStatus::write_failed, error};
        }
    }
}

ConvertResult utf8_to_escapes(ByteSource& input, ByteSink& output)
{
    return escapes_to_utf8(input, output);
}

}  // namespace tavlon
