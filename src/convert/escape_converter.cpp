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

namespace {

// The work on a block with a kernel, chosen once for a whole stream rather
// than again for every block: the kernel's own block transcoder, or else
// its scan and lister with runs moved in 16-byte pieces.
class BlockWork {
public:
    explicit BlockWork(ScanKernel kernel) : own_(vector_block_transcoder(kernel))
    {
        if (own_ != nullptr) {
            return;
        }
        find_ = scan_kernel_function(kernel);
        if (find_ == nullptr) {
            kernel = ScanKernel::words;
            find_ = scan_kernel_function(kernel);
        }
        list_ = starts_lister(kernel);
    }

    [[nodiscard]] BlockResult operator()(unsigned char* buffer, std::size_t length, bool input_ended) const
    {
        return own_ != nullptr ? own_(buffer, length, input_ended)
                               : transcode_block_in_pieces<Piece16>(buffer, length, input_ended, find_, list_);
    }

private:
    BlockTranscoder own_;
    FindEscapeStarts find_ = nullptr;
    ListEscapeStarts list_ = nullptr;
};

}  // namespace

BlockResult transcode_block(unsigned char* buffer, std::size_t length, bool input_ended, ScanKernel kernel)
{
    return BlockWork(kernel)(buffer, length, input_ended);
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
    const BlockWork transcode(kernel);
    unsigned char* const buffer = storage.get();
    std::size_t held = 0;  // bytes carried over from the previous block
    for (;;) {
        const ReadResult got = input.read(buffer + held, CHUNK_SIZE - held);
        if (got.error != 0) {
            return {ConvertStatus::read_failed, got.error};
        }
        const bool ended = got.count == 0;
        const std::size_t length = held + got.count;
        const BlockResult block = transcode(buffer, length, ended);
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
