// The SSE2 and AVX2 kernels. One binary serves every x86 processor: the
// AVX2 code is compiled for AVX2 alone, and used only where it is there.
#include "backslash_scan.h"

#include <immintrin.h>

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

// The lister with the bit count in one instruction, which nearly every
// x86-64 processor has, and with AVX2 the trailing zeros too.
[[gnu::target("popcnt")]] std::size_t list_escape_starts_popcnt(const std::uint64_t* masks, std::size_t count,
                                                                std::uint16_t* offsets)
{
    return list_escape_starts(masks, count, offsets);
}

// tzcnt gives 64 for an empty mask, so no top bit is needed: four
// instructions per entry. 32-bit x86 has it on 32 bits alone.
struct TrailingZerosTzcnt {
    [[gnu::target("bmi")]] unsigned operator()(std::uint64_t mask) const
    {
#if defined(__x86_64__)
        return static_cast<unsigned>(_tzcnt_u64(mask));
#else
        const auto low = static_cast<std::uint32_t>(mask);
        const unsigned high = 32 + _tzcnt_u32(static_cast<std::uint32_t>(mask >> 32));
        return low != 0 ? _tzcnt_u32(low) : high;
#endif
    }
};

[[gnu::target("avx2,bmi,popcnt")]] std::size_t list_escape_starts_avx2(const std::uint64_t* masks, std::size_t count,
                                                                       std::uint16_t* offsets)
{
    return list_escape_starts_counting(masks, count, offsets, TrailingZerosTzcnt{});
}

}  // namespace

ListEscapeStarts vector_starts_lister(ScanKernel kernel)
{
    if (kernel == ScanKernel::words || vector_scan_kernel(kernel) == nullptr || !__builtin_cpu_supports("popcnt")) {
        return nullptr;
    }
    return kernel == ScanKernel::avx2 && __builtin_cpu_supports("bmi") ? list_escape_starts_avx2
                                                                       : list_escape_starts_popcnt;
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
