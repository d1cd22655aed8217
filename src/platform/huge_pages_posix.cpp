// tavlon-makeindex holds a large index whole several times over: read,
// its entries, their sort keys, the written .ind. Each is touched once a
// page, and on a virtual machine the first touch of each 4 KiB page costs
// microseconds: a third of the run of an index of 200,000 keys. Large
// blocks are offered to the kernel for huge pages, 512 times fewer. The
// allocation itself stays malloc's, so free and every tool that watches
// malloc see nothing new. Linked into tavlon-makeindex only, where the
// kernel has huge pages (Linux); elsewhere the default operator new serves.
#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {

constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
constexpr std::size_t LARGE = std::size_t{2} << 20;  // smaller blocks would gain little

#ifdef M_MMAP_THRESHOLD
// Blocks of a megabyte and more are mapped apart and go back to the kernel
// when freed. glibc's threshold would otherwise rise to the largest block
// freed, and the next such blocks, from the heap, would stay in the peak
// after they are freed (a megabyte and more at 60,000 keys).
const bool MAPPED_APART = []() noexcept {
    constexpr int THRESHOLD = 1 << 20;
    return ::mallopt(M_MMAP_THRESHOLD, THRESHOLD) == 1;
}();
#endif

// Null where there is no memory.
void* allocate(std::size_t size) noexcept
{
    void* const block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        return nullptr;
    }
#ifdef MADV_HUGEPAGE
    if (size >= LARGE) {
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t first = (at + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        const std::uintptr_t last = (at + size) & ~(HUGE_PAGE - 1);
        if (last > first) {
            // A kernel without huge pages refuses, and nothing is lost.
            // NOLINTNEXTLINE(performance-no-int-to-ptr): the block's own whole huge pages
            (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
        }
    }
#endif
    return block;
}

void* allocate_or_throw(std::size_t size)
{
    void* const block = allocate(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

// Every form of new and delete that is not over-aligned is replaced, so that
// each block is freed by the same hand that made it (the library's nothrow
// new, which std::stable_sort asks, would otherwise meet this free).
void* operator new(std::size_t size)
{
    return allocate_or_throw(size);
}

void* operator new[](std::size_t size)
{
    return allocate_or_throw(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
