// The transcoder's work on one block, as a template over the pieces in
// which runs are moved, so that it can be compiled twice: for any processor
// (transcoder.cpp), and for AVX2 (scan_kernels_x86.cpp), whose registers
// move a run in half the instructions. Callers use transcode_block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/backslash_scan.h"
#include "convert/escape_index.h"
#include "convert/escape_converter.h"

namespace tavlon {

// A piece of SIZE bytes moved as one vector: 16 bytes are one register on
// every processor with vectors, 32 bytes one register in code compiled for
// AVX and two elsewhere.
template <std::size_t BYTES>
struct Piece {
    static constexpr std::size_t SIZE = BYTES;
    typedef unsigned char Bytes __attribute__((vector_size(SIZE)));
    [[gnu::always_inline]] static void move(unsigned char* out, const unsigned char* in)
    {
        Bytes piece;
        std::memcpy(&piece, in, SIZE);
        std::memcpy(out, &piece, SIZE);
    }
};
using Piece16 = Piece<16>;
using Piece32 = Piece<32>;

// Converts buffer[0, length) as transcode_block does, with a kernel of its
// own built in.
using BlockTranscoder = BlockResult (*)(unsigned char* buffer, std::size_t length, bool input_ended);

// The block transcoder of a vector kernel compiled for its processor, or
// nullptr where there is none (scan_kernels_x86.cpp, scan_kernels_none.cpp).
[[nodiscard]] BlockTranscoder vector_block_transcoder(ScanKernel kernel);

namespace block_transcoder_detail {

// Whether a backslash and an I, where every escape starts, appear only at
// the start of each: then no start is found inside an escape replaced.
constexpr bool escapes_start_only_once()
{
    for (const char* text : escape_texts) {
        for (std::size_t i = 1; text[i] != '\0'; ++i) {
            if (text[i] == '\\' && text[i + 1] == 'I') {
                return false;
            }
        }
        if (text[0] != '\\' || text[1] != 'I') {
            return false;
        }
    }
    return true;
}
static_assert(escapes_start_only_once(), "the scan flags a backslash and an I, once per escape");
static_assert(MIN_ESCAPE_LENGTH > 8, "of the starts in eight bytes only the last can begin an escape, as listed");

// The escape at start, which may lie within MAX_ESCAPE_LENGTH bytes of the
// end of the data (transcoder.cpp has it, out of line, as it is rare).
EscapeMatch match_escape_near_end(const unsigned char* start, const unsigned char* end);

// Moves count bytes from in down to out (out < in) when an escape follows
// them that is at least MAX_ESCAPE_LENGTH bytes from the end of the data.
// The short runs between the escapes of a Russian word are moved in whole
// words rather than by a call, the first two words always: once out lags
// in it lags by at least MIN_ESCAPE_LENGTH - 1 bytes, as every escape
// replaced shrinks by that much, so neither those words nor the last word
// of a longer run spill past the escape, which has been matched. A stretch
// it runs into may be scanned afterwards: the caller drops what the scan
// flags there.
inline void move_down_over_escape(unsigned char* out, const unsigned char* in, std::size_t count)
{
    constexpr std::size_t ALWAYS_MOVED = 2 * sizeof(std::uint64_t);
    static_assert(ALWAYS_MOVED <= (MIN_ESCAPE_LENGTH - 1) + MIN_ESCAPE_LENGTH && ALWAYS_MOVED < MAX_ESCAPE_LENGTH,
                  "two words must stay within the escape and the data");
    constexpr std::size_t SHORT_RUN = 64;
    if (count > SHORT_RUN) {
        std::memmove(out, in, count);
        return;
    }
    // Word by word upwards: each word is loaded before it is stored, and
    // stores end at or below the next load, since out < in.
    std::uint64_t first;
    std::uint64_t second;
    std::memcpy(&first, in, sizeof first);
    std::memcpy(&second, in + 8, sizeof second);
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + 8, &second, sizeof second);
    for (std::size_t done = ALWAYS_MOVED; done < count; done += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + done, sizeof word);
        std::memcpy(out + done, &word, sizeof word);
    }
}

// Moves BYTES bytes, whole pieces, from in down to out, piece by piece
// upwards: each piece is loaded before it is stored, and stored below the
// next one's load, since out < in.
template <typename Piece, std::size_t BYTES>
[[gnu::always_inline]] inline void move_pieces(unsigned char* out, const unsigned char* in)
{
    static_assert(BYTES % Piece::SIZE == 0, "whole pieces");
#pragma GCC unroll 32
    for (std::size_t done = 0; done < BYTES; done += Piece::SIZE) {
        Piece::move(out + done, in + done);
    }
}

// Bytes a run before a listed escape is read and written in one piece, with
// no branch on its length, as runs in Russian text are short; and in a
// second piece when it is longer, as runs in English text mostly are.
constexpr std::size_t RUN_REACH = 32;
constexpr std::size_t LONG_RUN_REACH = 512;
// How far out must lag in for those pieces to spill only into the escape:
// reached with some 40 escapes replaced in a block.
constexpr std::size_t WHOLE_MOVE_LAG = LONG_RUN_REACH - MIN_ESCAPE_LENGTH;

// Moves count bytes from in down to out, at least WHOLE_MOVE_LAG bytes
// below, ahead of an escape at in + count with LONG_RUN_REACH bytes of data
// from the escape on. A run's length is one branch, mispredicted once per
// run of English text; a call to memmove would add its own branches on the
// length, and mispredict those too.
template <typename Piece>
[[gnu::always_inline]] inline void move_run_lagging(unsigned char* out, const unsigned char* in, std::size_t count)
{
    move_pieces<Piece, RUN_REACH>(out, in);
    if (count > RUN_REACH) {
        move_pieces<Piece, LONG_RUN_REACH - RUN_REACH>(out + RUN_REACH, in + RUN_REACH);
        if (count > LONG_RUN_REACH) {
            std::memmove(out + LONG_RUN_REACH, in + LONG_RUN_REACH, count - LONG_RUN_REACH);
        }
    }
}

// Stretches scanned per call of the kernel: one call per 4 KiB keeps the
// call's cost out of sight and the masks in a few cache lines.
constexpr std::size_t STRETCHES_PER_SCAN = 64;
static_assert(STRETCHES_PER_SCAN * STRETCH <= 0x10000, "offsets in a scan fit 16 bits");

}  // namespace block_transcoder_detail

// transcode_block with the given kernel and lister, moving runs in pieces
// of the given kind. Always inlined, so that the function that uses it
// decides the instructions its pieces compile to.
template <typename Piece>
[[gnu::always_inline]] inline BlockResult transcode_block_in_pieces(unsigned char* buffer, std::size_t length,
                                                                   bool input_ended, FindEscapeStarts find,
                                                                   ListEscapeStarts list)
{
    using namespace block_transcoder_detail;
    // Output is written over the input already scanned: each escape shrinks
    // to one byte and every other byte stays one byte, so out never passes in.
    // Bytes from in to the next escape are moved down only when that escape
    // is replaced, in one move, however many other backslashes lie between.
    unsigned char* out = buffer;
    const unsigned char* in = buffer;
    const unsigned char* const end = buffer + length;

    auto keep_until = [&](const unsigned char* stop) {
        const auto count = static_cast<std::size_t>(stop - in);
        if (out != in && count > 0) {
            std::memmove(out, in, count);
        }
        out += count;
        in = stop;
    };
    // Replaces the escape at slash, if one starts there (MAX_ESCAPE_LENGTH
    // bytes from slash on must be data), moving the bytes before it with move.
    auto replace_at = [&](const unsigned char* slash, auto move) {
        const EscapeMatch match = match_escape(slash);
        if (__builtin_expect(!match.found, 0)) {
            return;
        }
        const auto count = static_cast<std::size_t>(slash - in);
        move(count);
        out += count;
        *out++ = match.code;
        in = slash + match.length;
    };
    auto move_over_escape = [&](std::size_t count) {
        if (out != in) {
            move_down_over_escape(out, in, count);
        }
    };
    // Replaces the escapes at the starts flagged in the stretch, all at
    // least MAX_ESCAPE_LENGTH bytes before the end. None lies before in:
    // no escape holds a second backslash and I, and starts_from_in drops
    // those a scan finds in bytes already written.
    auto replace_escapes = [&](const unsigned char* stretch, std::uint64_t starts) {
        for (; starts != 0; starts &= starts - 1) {
            replace_at(stretch + __builtin_ctzll(starts), move_over_escape);
        }
    };
    // The same for the listed starts, each with LONG_RUN_REACH bytes after it;
    // once out lags far enough, with runs moved in one piece.
    auto replace_listed_escapes = [&](const unsigned char* group, const std::uint16_t* offsets, std::size_t listed) {
        std::size_t i = 0;
        for (; i < listed && static_cast<std::size_t>(in - out) < WHOLE_MOVE_LAG; ++i) {
            replace_at(group + offsets[i], move_over_escape);
        }
        for (; i < listed; ++i) {
            replace_at(group + offsets[i], [&](std::size_t count) { move_run_lagging<Piece>(out, in, count); });
        }
    };
    // The same for starts that may be nearer the end; false when the rest
    // of the block is held back.
    auto replace_escapes_near_end = [&](const unsigned char* stretch, std::uint64_t starts) {
        for (; starts != 0; starts &= starts - 1) {
            const unsigned char* slash = stretch + __builtin_ctzll(starts);
            if (static_cast<std::size_t>(end - slash) >= MAX_ESCAPE_LENGTH) {
                replace_escapes(stretch, starts & -starts);
                continue;
            }
            const EscapeMatch match = match_escape_near_end(slash, end);
            keep_until(slash);
            if (match.found) {
                *out++ = match.code;
                in = slash + match.length;
            } else if (!input_ended) {
                // Too near the end to rule out an escape: finish with the next block.
                return false;
            }
        }
        return true;
    };
    // The starts from in on. A stretch scanned after an escape that runs
    // into it was replaced (the first of a later scan, or the last, partial
    // stretch) holds, below in, the words that the move before that escape
    // wrote there, which may copy the next escape's backslash and I.
    auto starts_from_in = [&](const unsigned char* stretch, std::uint64_t starts) {
        const auto taken = in > stretch ? static_cast<unsigned>(in - stretch) : 0u;  // below MAX_ESCAPE_LENGTH
        return starts & (~std::uint64_t{0} << taken);
    };
    auto held_back = [&] {
        return BlockResult{static_cast<std::size_t>(out - buffer), static_cast<std::size_t>(in - buffer)};
    };

    // The kernel scans the stretches that have their next byte in the
    // buffer; the last, partial one is scanned byte by byte.
    const std::size_t whole = length == 0 ? 0 : (length - 1) / STRETCH;
    // Stretches below far_from_end have no start near the end.
    const std::size_t far_from_end = length < MAX_ESCAPE_LENGTH ? 0 : (length - MAX_ESCAPE_LENGTH) / STRETCH;
    // Stretches below roomy have LONG_RUN_REACH bytes after each start.
    const std::size_t roomy = length < LONG_RUN_REACH ? 0 : (length - LONG_RUN_REACH) / STRETCH;
    std::uint64_t masks[STRETCHES_PER_SCAN];
    std::uint16_t offsets[STRETCHES_PER_SCAN * MAX_STARTS_PER_STRETCH + LISTED_PAST_THE_END];
    for (std::size_t first = 0; first < whole; first += STRETCHES_PER_SCAN) {
        const std::size_t count = std::min(STRETCHES_PER_SCAN, whole - first);
        find(buffer + first * STRETCH, count, masks);
        masks[0] = starts_from_in(buffer + first * STRETCH, masks[0]);
        const std::size_t listed = first < roomy ? std::min(count, roomy - first) : 0;
        replace_listed_escapes(buffer + first * STRETCH, offsets, list(masks, listed, offsets));
        for (std::size_t i = listed; i < count; ++i) {
            const unsigned char* stretch = buffer + (first + i) * STRETCH;
            if (first + i < far_from_end) {
                replace_escapes(stretch, masks[i]);
            } else if (!replace_escapes_near_end(stretch, masks[i])) {
                return held_back();
            }
        }
    }
    const unsigned char* last = buffer + whole * STRETCH;
    const std::uint64_t tail_starts = find_escape_starts_in_tail(last, static_cast<std::size_t>(end - last));
    if (!replace_escapes_near_end(last, starts_from_in(last, tail_starts))) {
        return held_back();
    }
    keep_until(end);
    return {static_cast<std::size_t>(out - buffer), length};
}

}  // namespace tavlon
