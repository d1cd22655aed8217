#include "convert/escape_converter.h"

#include <cstring>
#include <memory>

#include "convert/escape_converter_block.h"

namespace tavlon {

namespace block_transcoder_detail {

// Pads with zero bytes, which no escape holds, so nothing past the end can
// take part in a match.
[[gnu::noinline]] EscapeMatch match_escape_near_end(const unsigned char* start, const unsigned char* end)
{
    unsigned char window[MAX_ESCAPE_LENGTH] = {};
    std::memcpy(window, start, static_cast<std::size_t>(end - start));
    return match_escape(window);
}

}  // namespace block_transcoder_detail

BlockResult transcode_block(unsigned char* buffer, std::size_t length, bool input_ended, ScanKernel kernel)
{
    const BlockTranscoder own = vector_block_transcoder(kernel);
    if (own != nullptr) {
        return own(buffer, length, input_ended);
    }
    FindEscapeStarts find = scan_kernel_function(kernel);
    if (find == nullptr) {
        kernel = ScanKernel::words;
        find = scan_kernel_function(kernel);
    }
    return transcode_block_in_pieces<Piece16>(buffer, length, input_ended, find, starts_lister(kernel));
}

ConvertResult convert_stream(ByteSource& input, ByteSink& output)
{
    return convert_stream(input, output, chosen_scan_kernel());
}

ConvertResult convert_stream(ByteSource& input, ByteSink& output, ScanKernel kernel)
{
    // On the heap, once per stream: threads with small stacks (musl gives
    // 128 KiB) could not hold it.
    const std::unique_ptr<unsigned char[]> storage(new unsigned char[CHUNK_SIZE]);
    unsigned char* const buffer = storage.get();
    std::size_t held = 0;  // bytes carried over from the previous block
    for (;;) {
        const ReadResult got = input.read(buffer + held, CHUNK_SIZE - held);
        if (got.error != 0) {
            return {ConvertStatus::read_failed, got.error};
        }
        const bool ended = got.count == 0;
        const std::size_t length = held + got.count;
        const BlockResult block = transcode_block(buffer, length, ended, kernel);
        if (block.output_length > 0) {
            const int error = output.write(buffer, block.output_length);
            if (error != 0) {
                return {ConvertStatus::write_failed, error};
            }
        }
        if (ended) {
            return {ConvertStatus::ok, 0};
        }
        held = length - block.consumed;
        std::memmove(buffer, buffer + block.consumed, held);
    }
}

}  // namespace tavlon
