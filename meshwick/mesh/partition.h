// Items sorted by the parts of a mesh that own them, on threads, so that each
// part's thread reads only its own items instead of all of them.
#ifndef MESHWICK_PARTITION_H
#define MESHWICK_PARTITION_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "meshwick/runtime/runtime.h"

// Up to this many threads each pass over all of a mesh's references or
// triangles and take their own; more sort them by part first.
const int kThreadsThatPassOverAll = 4;

// count elements (positions) cut into parts stretches of about equal length;
// an element's part is found with a multiplication where a division would cost
// more than the rest of a reference's work.
struct Stretches {
    int count = 0, parts = 1;
    unsigned long long scale = 0;
    int firsts[kMaxLoadThreads + 1];  // of each part, then count: no allocation that could fail

    Stretches(int elements, int wantedParts)
    {
        count = elements > 0 ? elements : 0;
        parts = wantedParts < 1 ? 1 : (count > 0 && wantedParts > count ? count : wantedParts);
        parts = parts < kMaxLoadThreads ? parts : kMaxLoadThreads;
        scale = count > 0 ? (static_cast<unsigned long long>(parts) << 32) / static_cast<unsigned>(count) + 1 : 0;
        std::fill(firsts, firsts + parts + 1, count);
        firsts[0] = 0;
        for (int k = 1; k < parts; ++k) {
            int low = firsts[static_cast<size_t>(k) - 1], high = count;  // the first element of part k or later
            while (low < high) {
                const int middle = low + (high - low) / 2;
                if (PartOf(middle) >= k)
                    high = middle;
                else
                    low = middle + 1;
            }
            firsts[static_cast<size_t>(k)] = low;
        }
    }
    // The part of an element; elements outside [0, count) go to the last.
    int PartOf(int element) const
    {
        if (element < 0 || element >= count)
            return parts - 1;
        const int part = static_cast<int>((static_cast<unsigned long long>(element) * scale) >> 32);
        return part < parts ? part : parts - 1;
    }
};

// The items of each part in increasing order: those of part k are
// items[starts[k]] up to items[starts[k + 1]]. partsOf(item, parts) writes
// the distinct parts of an item (one to three) and returns how many. Runs on
// threads threads, each over a range of the items. starts holds parts + 1
// entries. False, saying nothing, when memory runs out.
template <class PartsOf>
bool PartitionItems(int count, int parts, int threads, PartsOf partsOf, std::unique_ptr<int[]> *items, size_t *starts)
{
    // counts[r * parts + k]: items of range r in part k, then where they go.
    const std::unique_ptr<size_t[]> counts(new (std::nothrow)
                                               size_t[static_cast<size_t>(threads) * static_cast<size_t>(parts)]());
    if (counts == nullptr)
        return false;
    RunOverShares(count, threads, [&](int r, int from, int to) {
        int owners[3];
        size_t *own = &counts[static_cast<size_t>(r) * static_cast<size_t>(parts)];
        for (int i = from; i < to; ++i)
            for (int n = partsOf(i, owners), j = 0; j < n; ++j)
                ++own[owners[j]];
    });
    size_t at = 0;
    for (int k = 0; k < parts; ++k) {
        starts[k] = at;
        for (int r = 0; r < threads; ++r) {
            size_t &c = counts[static_cast<size_t>(r) * static_cast<size_t>(parts) + static_cast<size_t>(k)];
            const size_t n = c;
            c = at;
            at += n;
        }
    }
    starts[parts] = at;
    items->reset(new (std::nothrow) int[at + 1]);  // left unset: the threads' first writes bring in the pages
    if (*items == nullptr)
        return false;
    RunOverShares(count, threads, [&](int r, int from, int to) {
        int owners[3];
        size_t *next = &counts[static_cast<size_t>(r) * static_cast<size_t>(parts)];
        for (int i = from; i < to; ++i)
            for (int n = partsOf(i, owners), j = 0; j < n; ++j)
                (*items)[next[owners[j]]++] = i;
    });
    return true;
}

#endif
