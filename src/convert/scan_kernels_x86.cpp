// The SSE2 and AVX2 kernels. One binary serves every x86 processor: the
// AVX2 code is compiled for AVX2 alone, and used only where it is there.
#include "convert/backslash_scan.h"

#include <immintrin.h>

#include "convert/escape_converter_block.h"

namespace tavlon {

namespace {

// Bit i set where a backslash at bytes[i] is followed by an I, for 16 bytes.
[[gnu::target("sse2")]] inline std::uint64_t starts_in_16(const unsigned char* bytes)
{
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
    const __m128i pairs =
        _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(next, _mm_set1_epi8('I')));
    return static_cast<unsigned>(_mm_movemask_epi8(pairs));
}

[[gnu::target("avx2")]] inline std::uint64_t starts_in_32(const unsigned char* bytes)
{
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 1));
    const __m256i pairs = _mm256_and_si256(_mm256_cmpeq_epi8(here, _mm256_set1_epi8('\\')),
                                           _mm256_cmpeq_epi8(next, _mm256_set1_epi8('I')));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(pairs));
}

[[gnu::target("sse2")]] void find_escape_starts_sse2(const unsigned char* text, std::size_t count,
                                                      std::uint64_t* masks)
{
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* stretch = text + i * STRETCH;
        masks[i] = starts_in_16(stretch) | starts_in_16(stretch + 16) << 16 | starts_in_16(stretch + 32) << 32 |
                   starts_in_16(stretch + 48) << 48;
    }
}

[[gnu::target("avx2")]] void find_escape_starts_avx2(const unsigned char* text, std::size_t count,
                                                      std::uint64_t* masks)
{
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* stretch = text + i * STRETCH;
        masks[i] = starts_in_32(stretch) | starts_in_32(stretch + 32) << 32;
    }
}

// The lister with the bit count in one instruction, for the processors
// that have that but not the table lister's shuffles.
[[gnu::target("popcnt")]] std::size_t list_escape_starts_popcnt(const std::uint64_t* masks, std::size_t count,
                                                                std::uint16_t* offsets)
{
    return list_escape_starts(masks, count, offsets);
}

// For each set of the eight bytes of a mask that are not zero, the indices
// of those bytes in order, one per byte of an entry: the shuffle that packs
// them together.
struct ByteGathers {
    std::uint64_t entries[256] = {};
};

constexpr ByteGathers make_byte_gathers()
{
    ByteGathers gathers;
    for (unsigned set = 0; set < 256; ++set) {
        unsigned placed = 0;
        for (unsigned byte = 0; byte < 8; ++byte) {
            if ((set >> byte & 1) != 0) {
                gathers.entries[set] |= std::uint64_t{byte} << (8 * placed++);
            }
        }
    }
    return gathers;
}

constexpr ByteGathers byte_gathers = make_byte_gathers();

// The offset within its stretch of the last start in each byte of the
// masks in bytes, and the bytes that have one.
struct LastStarts {
    __m128i within;
    unsigned set;
};

[[gnu::target("sse4.1")]] inline LastStarts last_starts_in(__m128i bytes)
{
    // The highest bit of a value of four bits (nothing for zero), and the
    // same four places up. A byte's highest bit is in its high half
    // whenever that is not zero, and the table gives 4 or more for it: the
    // larger one wins.
    const __m128i highest_in_low = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m128i highest_in_high = _mm_setr_epi8(0, 4, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7);
    const __m128i byte_offsets = _mm_setr_epi8(0, 8, 16, 24, 32, 40, 48, 56, 0, 8, 16, 24, 32, 40, 48, 56);
    const __m128i low_half = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_shuffle_epi8(highest_in_low, _mm_and_si128(bytes, low_half));
    const __m128i high = _mm_shuffle_epi8(highest_in_high, _mm_and_si128(_mm_srli_epi16(bytes, 4), low_half));
    const auto zero_bytes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    return {_mm_add_epi8(_mm_max_epu8(low, high), byte_offsets), zero_bytes ^ 0xFFFFu};
}

// Writes eight entries at entry: the starts of the stretch whose bytes are
// those of lasts from first on, each plus base, then junk. Returns how
// many are starts.
[[gnu::target("sse4.1,popcnt")]] inline std::size_t list_stretch(std::uint16_t* entry, LastStarts lasts, unsigned first,
                                                               __m128i base)
{
    const unsigned set = lasts.set >> first & 0xFF;
    const std::uint64_t gather = byte_gathers.entries[set] + EVERY_BYTE * first;
    const __m128i packed =
        _mm_shuffle_epi8(lasts.within, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&gather)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(entry), _mm_add_epi16(_mm_cvtepu8_epi16(packed), base));
    return static_cast<std::size_t>(__builtin_popcount(set));
}

// The lister in vector registers, with no loop over the bits: the last
// starts are found for two masks at once, then packed a stretch at a time.
// Its shuffles came with SSSE3 and SSE4.1, which every processor with AVX2
// and most with SSE2 alone have.
[[gnu::target("sse4.1,popcnt"), gnu::always_inline]] inline std::size_t list_escape_starts_by_table(const std::uint64_t* masks, std::size_t count,
                                                                   std::uint16_t* offsets)
{
    std::size_t listed = 0;
    __m128i base = _mm_setzero_si128();  // the stretch's offset, in every entry
    const __m128i next_stretch = _mm_set1_epi16(STRETCH);
    std::size_t i = 0;
    for (; i + 1 < count; i += 2) {
        const LastStarts lasts = last_starts_in(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + i)));
        listed += list_stretch(offsets + listed, lasts, 0, base);
        base = _mm_add_epi16(base, next_stretch);
        listed += list_stretch(offsets + listed, lasts, 8, base);
        base = _mm_add_epi16(base, next_stretch);
    }
    if (i < count) {
        const LastStarts lasts = last_starts_in(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(masks + i)));
        listed += list_stretch(offsets + listed, lasts, 0, base);
    }
    return listed;
}

// Compiled twice: with AVX2 the same code takes fewer instructions, as its
// forms leave their sources in place.
[[gnu::target("sse4.1,popcnt")]] std::size_t list_escape_starts_sse41(const std::uint64_t* masks, std::size_t count,
                                                                      std::uint16_t* offsets)
{
    return list_escape_starts_by_table(masks, count, offsets);
}

[[gnu::target("avx2,popcnt")]] std::size_t list_escape_starts_avx2(const std::uint64_t* masks, std::size_t count,
                                                                   std::uint16_t* offsets)
{
    return list_escape_starts_by_table(masks, count, offsets);
}

// The whole block in AVX2 code: runs move in 32-byte registers, and the
// kernel and the lister are called directly.
[[gnu::target("avx2,popcnt")]] BlockResult transcode_block_avx2(unsigned char* buffer, std::size_t length,
                                                                bool input_ended)
{
    return transcode_block_in_pieces<Piece32>(buffer, length, input_ended, find_escape_starts_avx2,
                                              list_escape_starts_avx2);
}

}  // namespace

BlockTranscoder vector_block_transcoder(ScanKernel kernel)
{
    return kernel == ScanKernel::avx2 && vector_starts_lister(kernel) != nullptr ? transcode_block_avx2 : nullptr;
}

ListEscapeStarts vector_starts_lister(ScanKernel kernel)
{
    if (kernel == ScanKernel::words || vector_scan_kernel(kernel) == nullptr || !__builtin_cpu_supports("popcnt")) {
        return nullptr;
    }
    if (kernel == ScanKernel::avx2) {
        return list_escape_starts_avx2;
    }
    return __builtin_cpu_supports("sse4.1") ? list_escape_starts_sse41 : list_escape_starts_popcnt;
}

FindEscapeStarts vector_scan_kernel(ScanKernel kernel)
{
    __builtin_cpu_init();  // may run before the constructors that would call it
    switch (kernel) {
    case ScanKernel::sse2:
        return __builtin_cpu_supports("sse2") ? find_escape_starts_sse2 : nullptr;
    case ScanKernel::avx2:
        return __builtin_cpu_supports("avx2") ? find_escape_starts_avx2 : nullptr;
    case ScanKernel::words:
        break;
    }
    return nullptr;
}

}  // namespace tavlon
