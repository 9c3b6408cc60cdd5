// The page hints of the libraries that fill large heap blocks from end to end
// (Pictor's pixels, Meshwick's arrays). Only hints: a block stays an ordinary
// one that its owner frees, and a kernel without them changes nothing.
#ifndef GLOBESHINE_COMMON_PAGE_HINTS_H
#define GLOBESHINE_COMMON_PAGE_HINTS_H

#include <cstddef>
#include <cstdint>
#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace globeshine {

constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

// On 2 MiB pages a large block takes a fraction of the page faults; Pictor's
// median load improves with it. Blocks of at least two huge pages get the
// hint on the huge pages wholly inside them.
inline void AdviseHugePages(void *block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (block == nullptr || bytes < 2 * kHugePageSize)
        return;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePageSize - 1) & ~std::uintptr_t(kHugePageSize - 1);
    const std::uintptr_t last = (start + bytes) & ~std::uintptr_t(kHugePageSize - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// Maps every page of a block about to be written, in one call. Pages first
// touched by a copy or by several threads at once cost far more: read(2) takes
// each fault in the middle of its copy, and threads filling one small block
// wait on each other's faults at the lock of its one page table.
inline void MapForWriting(void *block, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (block == nullptr || bytes == 0)
        return;
    const std::uintptr_t page = 4096;  // where pages are larger the call fails and changes nothing
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace globeshine

#endif
