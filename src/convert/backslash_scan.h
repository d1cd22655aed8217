// Finding where escapes may start, 64 bytes at a time, as bit masks. Every
// escape begins with a backslash and an I, a pair that the index's other
// commands (\indexentry, \item) and the second backslash of each escape
// lack, so the transcoder looks at little else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encoding/perfect_hash.h"

namespace tavlon {

inline constexpr std::size_t STRETCH = 64;

inline constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101u;

// Bit i set where byte i of word equals byte. The flags are exact (no
// carries between bytes); one multiply gathers them into the low byte.
inline std::uint64_t bytes_equal_in_word(std::uint64_t word, unsigned char byte)
{
    constexpr std::uint64_t LOW_SEVEN = EVERY_BYTE * 0x7F;
    const std::uint64_t zeroed = word ^ (EVERY_BYTE * byte);
    const std::uint64_t flags = ~(((zeroed & LOW_SEVEN) + LOW_SEVEN) | zeroed | LOW_SEVEN);
    return ((flags >> 7) * 0x0102040810204080u) >> 56;
}

// Bit i set where stretch[i] is a backslash and stretch[i + 1] an I;
// STRETCH + 1 bytes must be readable. Plain word arithmetic, for any processor.
inline std::uint64_t find_escape_starts_by_words(const unsigned char* stretch)
{
    std::uint64_t starts = 0;
    for (std::size_t word = 0; word < STRETCH / 8; ++word) {
        const unsigned char* bytes = stretch + 8 * word;
        const std::uint64_t pairs =
            bytes_equal_in_word(load_bytes(bytes), '\\') & bytes_equal_in_word(load_bytes(bytes + 1), 'I');
        starts |= pairs << (8 * word);
    }
    return starts;
}

// The same for the last length (at most STRETCH) bytes of the data: a
// backslash in the last byte counts, as what follows it is not known yet.
inline std::uint64_t find_escape_starts_in_tail(const unsigned char* stretch, std::size_t length)
{
    std::uint64_t starts = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const bool next_fits = i + 1 == length || stretch[i + 1] == 'I';
        starts |= std::uint64_t{stretch[i] == '\\' && next_fits} << i;
    }
    return starts;
}

// An escape is longer than eight bytes and holds no second backslash and I,
// so of the starts in any eight bytes aligned on the stretch only the last
// can begin one: a lister lists that one alone.
inline constexpr std::size_t MAX_STARTS_PER_STRETCH = STRETCH / 8;
// Entries a lister may write past the last start it lists.
inline constexpr std::size_t LISTED_PAST_THE_END = MAX_STARTS_PER_STRETCH;

// The highest bit set in each byte of mask.
inline std::uint64_t last_start_in_each_byte(std::uint64_t mask)
{
    constexpr std::uint64_t BELOW_TOP = EVERY_BYTE * 0x7F;
    constexpr std::uint64_t BELOW_TOP_TWO = EVERY_BYTE * 0x3F;
    constexpr std::uint64_t LOW_HALF = EVERY_BYTE * 0x0F;
    std::uint64_t below = mask;  // each byte's highest bit and every bit under it
    below |= (below >> 1) & BELOW_TOP;
    below |= (below >> 2) & BELOW_TOP_TWO;
    below |= (below >> 4) & LOW_HALF;
    return below & ~((below >> 1) & BELOW_TOP);
}

// Escapes in a stretch listed before they are counted, so that a stretch
// with few costs no branch: 64 bytes hold at most five.
inline constexpr std::size_t STARTS_LISTED_AHEAD = 5;
static_assert(STARTS_LISTED_AHEAD <= LISTED_PAST_THE_END, "the entries ahead fit the room past the end");

// Writes the offsets, from the first stretch, of the last start in each
// byte of masks[0, count), in order, and returns how many there are. The
// transcoder then walks one list, not a loop per stretch whose end it
// mispredicts. offsets must have room for count * MAX_STARTS_PER_STRETCH +
// LISTED_PAST_THE_END entries; count * STRETCH must fit 16 bits.
inline std::size_t list_escape_starts(const std::uint64_t* masks, std::size_t count, std::uint16_t* offsets)
{
    constexpr std::uint64_t TOP_BIT = std::uint64_t{1} << 63;  // keeps the count of zeros defined
    std::size_t listed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t starts = last_start_in_each_byte(masks[i]);
        const auto found = static_cast<std::size_t>(__builtin_popcountll(starts));
        const std::size_t base = i * STRETCH;
        // Past the starts found these entries are junk, overwritten or never read.
        for (std::size_t k = 0; k < STARTS_LISTED_AHEAD; ++k) {
            offsets[listed + k] = static_cast<std::uint16_t>(base + __builtin_ctzll(starts | TOP_BIT));
            starts &= starts - 1;
        }
        for (std::size_t k = STARTS_LISTED_AHEAD; starts != 0; ++k) {
            offsets[listed + k] = static_cast<std::uint16_t>(base + __builtin_ctzll(starts));
            starts &= starts - 1;
        }
        listed += found;
    }
    return listed;
}

// The ways of scanning, fastest last. Each gives the same masks; which one
// runs is picked once, for the processor at hand.
enum class ScanKernel { words, sse2, avx2 };
inline constexpr ScanKernel ALL_SCAN_KERNELS[] = {ScanKernel::words, ScanKernel::sse2, ScanKernel::avx2};

// Fills masks[0, count) for the count stretches from text on, as
// find_escape_starts_by_words; text[0, count * STRETCH] must be readable.
using FindEscapeStarts = void (*)(const unsigned char* text, std::size_t count, std::uint64_t* masks);

// The kernel's function, or nullptr where this processor or build lacks it.
[[nodiscard]] FindEscapeStarts scan_kernel_function(ScanKernel kernel);

// Lists the starts in masks as list_escape_starts does.
using ListEscapeStarts = std::size_t (*)(const std::uint64_t* masks, std::size_t count, std::uint16_t* offsets);

// list_escape_starts, compiled for the kernel's processor where that helps.
[[nodiscard]] ListEscapeStarts starts_lister(ScanKernel kernel);

// The same for the vector kernels alone: one file per processor family
// (scan_kernels_x86.cpp, scan_kernels_none.cpp) defines them; nullptr
// where the kernel has none of its own.
[[nodiscard]] FindEscapeStarts vector_scan_kernel(ScanKernel kernel);
[[nodiscard]] ListEscapeStarts vector_starts_lister(ScanKernel kernel);

[[nodiscard]] const char* scan_kernel_name(ScanKernel kernel);

// The fastest kernel this processor has, unless the environment variable
// TAVLON_KERNEL names another one it has (words, sse2, avx2): tests and CI
// force each in turn. Decided at the first call.
[[nodiscard]] ScanKernel chosen_scan_kernel();

}  // namespace tavlon
