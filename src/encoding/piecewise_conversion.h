// The read loop of the converters that turn one kind of text into another
// piece by piece: a piece may be cut by a read, so what a block leaves
// unconverted at its end is moved to the front and finished with the next.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/byte_stream.h"

namespace tavlon {

// What converting a block did: it stops when its input runs out, when the
// output may lack room for the next piece, or at a piece that must wait.
struct BlockStep {
    std::size_t consumed;
    std::size_t produced;
    bool output_full;  // call again, after writing, for the rest of the input
};

// convert_block(in, length, input_ended, out, room) converts what it can of
// in[0, length) into out, which has room bytes. Two buffers of chunk bytes
// are allocated once per stream, on the heap: threads with small stacks
// could not hold them.
template <typename ConvertBlock>
[[nodiscard]] ConvertResult convert_in_blocks(ByteSource& input, ByteSink& output, std::size_t chunk,
                                              ConvertBlock convert_block)
{
    const std::unique_ptr<unsigned char[]> storage(new unsigned char[2 * chunk]);
    unsigned char* const in = storage.get();
    unsigned char* const out = in + chunk;
    std::size_t held = 0;
    for (;;) {
        const ReadResult got = input.read(in + held, chunk - held);
        if (got.error != 0) {
            return {ConvertStatus::read_failed, got.error};
        }
        const bool ended = got.count == 0;
        const std::size_t length = held + got.count;
        std::size_t done = 0;
        BlockStep step{};
        do {
            step = convert_block(in + done, length - done, ended, out, chunk);
            if (step.produced > 0) {
                const int error = output.write(out, step.produced);
                if (error != 0) {
                    return {ConvertStatus::write_failed, error};
                }
            }
            done += step.consumed;
        } while (step.output_full);
        if (ended) {
            return {ConvertStatus::ok, 0};
        }
        held = length - done;
        std::memmove(in, in + done, held);
    }
}

}  // namespace tavlon
