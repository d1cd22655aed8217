/*
 * Exposes the scan kernels: the portable words kernel runs the word-arithmetic scan over each
 * stretch, vector kernels come from vector_scan_kernel, and one available kernel is chosen once,
 * at first use.
 */
#include "convert/backslash_scan.h"

#include <cstdlib>

namespace tavlon {

namespace {

void find_escape_starts_in_words(const unsigned char* text, std::size_t count, std::uint64_t* masks)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Each stretch's scan also reads the byte after it, so the caller must have count *
        // STRETCH + 1 bytes readable.
        masks[i] = find_escape_starts_by_words(text + i * STRETCH);
    }
}

ScanKernel pick_scan_kernel()
{
    const char* forced = std::getenv("TAVLON_KERNEL");
    ScanKernel best = ScanKernel::words;
    // ALL_SCAN_KERNELS lists kernels fastest last, so best ends as the fastest available one; a
    // forced name that is missing or unavailable falls back to it.
    for (const ScanKernel kernel : ALL_SCAN_KERNELS) {
        if (scan_kernel_function(kernel) == nullptr) {
            continue;
        }
        if (forced != nullptr && std::strcmp(forced, scan_kernel_name(kernel)) == 0) {
            return kernel;
        }
        best = kernel;
    }
    return best;
}

}  // namespace

FindEscapeStarts scan_kernel_function(ScanKernel kernel)
{
    return kernel == ScanKernel::words ? find_escape_starts_in_words : vector_scan_kernel(kernel);
}

ListEscapeStarts starts_lister(ScanKernel kernel)
{
    const ListEscapeStarts own = vector_starts_lister(kernel);
    // Kernels without a lister of their own share the portable one.
    return own != nullptr ? own : list_escape_starts;
}

const char* scan_kernel_name(ScanKernel kernel)
{
    switch (kernel) {
    case ScanKernel::sse2:
        return "sse2";
    case ScanKernel::avx2:
        return "avx2";
    case ScanKernel::words:
        break;
    }
    return "words";
}

ScanKernel chosen_scan_kernel()
{
    // A function-local static, so the environment is read once, even with several threads calling.
    static const ScanKernel chosen = pick_scan_kernel();
    return chosen;
}

}  // namespace tavlon
