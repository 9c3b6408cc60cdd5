// The one huge-page hint of the libraries that fill large heap blocks from end
// to end (Meshwick's arrays, Pictor's pixels): on 2 MiB pages such a block
// takes a fraction of the page faults. Measured in both libraries: the median
// load improves with it. Only a hint: the block stays an ordinary one that its
// owner frees.
#ifndef GLOBESHINE_COMMON_HUGE_PAGES_H
#define GLOBESHINE_COMMON_HUGE_PAGES_H

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>

namespace globeshine {

constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

// Blocks of at least two huge pages get the hint on the huge pages wholly inside them.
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

}  // namespace globeshine

#endif
