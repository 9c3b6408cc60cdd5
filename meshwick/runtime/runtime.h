// What the runtime folder offers the others: the load's threads, its
// memory (blocks, lists that say when memory runs out) and the records'
// release.
#ifndef MESHWICK_RUNTIME_RUNTIME_H
#define MESHWICK_RUNTIME_RUNTIME_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <sched.h>
#ifdef _WIN32
#include "common/win32_posix.h"
#endif
#include <type_traits>

#include "meshwick/variant.h"

// Releases a mesh (null accepted), and gMtlNameList with it if set: the
// name list goes with whichever mesh is disposed first.
void DisposeMesh(Mesh *mesh);
// The mesh's eight arrays only.
void FreeMeshArrays(Mesh *mesh);
// gMtlNameList and every name still in it; sets it to null.
void ReleaseMtlNameList();
// Releases every record up to the null, then the list; null accepted.
void DisposeMtlList(Mtl **list);

// Threads a load uses: MESHWICK_THREADS when it is a positive count (1 keeps
// the load on the calling thread), else the cores the process may run on.
enum { kMaxLoadThreads = 256 };
// The references a thread's share of a mesh's work takes at least: fewer
// threads than LoadThreadCount() take smaller meshes, and a mesh of fewer
// than two shares stays on the calling thread, as does one of fewer than
// eight before the load has started threads (tests lower it to put small
// meshes on threads).
extern int gThreadedReferences;
// The name every thread of a load carries.
inline constexpr char kLoadThreadName[] = "meshwick load";
int ThreadsForReferences(long long references);
int LoadThreadCount();
// The core a load's worker of this share starts on: the share-th of the
// allowed cores after the loading thread's, in turn; -1 where there is none
// but the loading thread's.
int CoreForWorker(const cpu_set_t &allowed, int loadingCore, int share);
// A block the load no longer needs, kept (the largest such) for a later
// allocation of the same load, whose pages are then mapped already; freed
// now outside a load or off its loading thread, and at the load's end.
void ReleaseForReuse(void *block, size_t bytes);
// A kept block resized to bytes, its contents undefined; null where none of
// at least that size, or less than a page short of it, is kept.
void *ReuseBlock(size_t bytes);
// The threads a load's crew may give the calling thread's steps: its count
// on the loading thread while a load scope is open, else 1.
int ThreadsOfTheLoad();
// A share's work by reference, without the allocation a std::function of a
// large lambda makes (and the exception it may throw).
struct ShareWork {
    const void *work;
    void (*run)(const void *work, int share);
    void operator()(int share) const { run(work, share); }
};
// work(0) to work(count - 1), work(0) on the calling thread and each other
// on a thread of its own; returns when all are done.
void RunShares(int count, ShareWork work);
template <class Work>
void RunInParallel(int count, const Work &work)
{
    RunShares(count, {&work, [](const void *w, int share) { (*static_cast<const Work *>(w))(share); }});
}
// Where share k of count items cut into shares of about equal length begins
// (share number shares: count): the cut of every step on threads.
inline size_t ShareStart(size_t count, int shares, int k)
{
    return count * static_cast<size_t>(k) / static_cast<size_t>(shares);
}
// work(k, from, to) for each share [from, to) of count (0 or more) items,
// each on a thread of its own as RunInParallel gives them.
template <class Count, class Work>
void RunOverShares(Count count, int shares, Work work)
{
    const size_t items = static_cast<size_t>(count);
    RunInParallel(shares, [&](int k) {
        work(k, static_cast<Count>(ShareStart(items, shares, k)), static_cast<Count>(ShareStart(items, shares, k + 1)));
    });
}
// Unmaps the stacks kept for the load's threads, when no load's threads run.
void ReleaseLoadThreadStacks();
// While one is open, the loading thread's RunInParallel hands its work to
// threads kept from step to step; the last to close ends them. Nests.
struct LoadThreadsScope {
    LoadThreadsScope();
    ~LoadThreadsScope();
    LoadThreadsScope(const LoadThreadsScope &) = delete;
    LoadThreadsScope &operator=(const LoadThreadsScope &) = delete;
};

// How a block is had: whether its bytes read as 0, whether its pages are
// left to the page faults of the threads that fill it rather than mapped as
// it is allocated (which blocks of 64 KiB to 8 MiB are), and whether a block
// the load kept (ReleaseForReuse) may serve, zeroed on the load's threads.
struct BlockKind {
    bool zeroed, mappedLazily, fromKept;
};
inline constexpr BlockKind kZeroedBlock = {true, false, false};
inline constexpr BlockKind kUnsetBlock = {false, false, false};
// For blocks that threads fill as they go: mapped first on the load's
// threads, the passes' arrays and the own vertices' arrays took 1 to 3 ms
// longer on 15 cores.
inline constexpr BlockKind kZeroedLazyBlock = {true, true, false};
// A kept block's pages are mapped already.
inline constexpr BlockKind kZeroedKeptBlock = {true, false, true};
// count elements of size bytes, as kind says; null, reported on standard
// error naming the operation, when memory runs out.
void *AllocateBlock(size_t count, size_t size, BlockKind kind, const char *operation);
// *block resized to count elements of size bytes, freed for none; false, the
// block as it was, when memory runs out.
bool FitBlock(void **block, size_t count, size_t size);

// A growing list of plain records that says when memory runs out, where a
// std::vector would throw: the chunks' cuts and material uses, the
// unification's combinations.
template <class T>
class FlatList {
    static_assert(std::is_trivially_copyable<T>::value, "records are moved by their bytes");
    T *items_ = nullptr;
    size_t count_ = 0, room_ = 0;

public:
    FlatList() = default;
    FlatList(const FlatList &) = delete;
    FlatList &operator=(const FlatList &) = delete;
    ~FlatList() { free(items_); }
    size_t size() const { return count_; }
    T *begin() const { return items_; }
    T *end() const { return items_ + count_; }
    T &operator[](size_t i) const { return items_[i]; }
    T &back() const { return items_[count_ - 1]; }
    void clear() { count_ = 0; }
    // count items, those added left unset; false, the list as it was, when memory runs out.
    bool Resize(size_t count)
    {
        if (count > room_ && !Reserve(count > 2 * room_ ? count : 2 * room_))
            return false;
        count_ = count;
        return true;
    }
    // Room for count items, as address space until they are written; false when memory runs out.
    bool Reserve(size_t count)
    {
        if (count <= room_)
            return true;
        void *grown = realloc(items_, count * sizeof(T));
        if (grown == nullptr)
            return false;
        items_ = static_cast<T *>(grown);
        room_ = count;
        return true;
    }
    bool Append(const T &item)
    {
        if (!Resize(count_ + 1))
            return false;
        items_[count_ - 1] = item;
        return true;
    }
};

// A fixed number of records, value-initialised, made without exceptions.
template <class T>
class RecordArray {
    std::unique_ptr<T[]> items_;
    size_t count_ = 0;

public:
    size_t size() const { return count_; }
    T *begin() const { return items_.get(); }
    T *end() const { return items_.get() + count_; }
    T &operator[](size_t i) const { return items_[i]; }
    T &back() const { return items_[count_ - 1]; }
    // Any records before freed; false, with none, when memory runs out.
    bool Make(size_t count)
    {
        const bool fits = count > 0 && count <= PTRDIFF_MAX / sizeof(T);
        items_.reset(fits ? new (std::nothrow) T[count]() : nullptr);
        count_ = items_ != nullptr ? count : 0;
        return count == 0 || items_ != nullptr;
    }
};

#endif
