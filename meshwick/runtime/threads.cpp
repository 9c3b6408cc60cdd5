// The threads of a load: how many, and running work on them. Every thread
// ends before the load returns (a step outside a load: before the step
// does), and none of them makes a GL call.
#include <pthread.h>
#include <sched.h>
#ifndef _WIN32
#include <sys/mman.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"

int gThreadedReferences = 1 << 18;

namespace {

// A worker's deepest call takes a few kilobytes. Its stack is the load's
// own, kept from load to load for the worker of that share: unmapping the
// stacks at every load's end stops every thread still running (0.3 ms of a
// 20 ms load on 15 threads), and an attempt that runs out of memory gives
// them back (ReleaseLoadThreadStacks) so that the next, on fewer threads,
// has their room.
const size_t kLoadThreadStackBytes = 512u << 10;

#ifdef _WIN32
// Windows places every thread's stack itself and frees it when the thread
// ends: a worker asks only for its size, and there is nothing to keep.
bool SetWorkerStack(pthread_attr_t *attributes, int)
{
    return pthread_attr_setstacksize(attributes, kLoadThreadStackBytes) == 0;
}
#else
struct KeptStack {
    void *mapping = nullptr;  // a guard page, then the stack
    size_t bytes = 0;
};
KeptStack gKeptStacks[kMaxLoadThreads];

// The kept stack of share (from 1), mapped at its first use; null when it cannot be had.
void *StackOfShare(int share)
{
    KeptStack &kept = gKeptStacks[share];
    if (kept.mapping == nullptr) {
        const size_t guard = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void *mapping =
            mmap(nullptr, guard + kLoadThreadStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            return nullptr;
        mprotect(mapping, guard, PROT_NONE);  // a stack overflow faults rather than writes past it
        kept = {mapping, guard + kLoadThreadStackBytes};
    }
    return static_cast<char *>(kept.mapping) + (kept.bytes - kLoadThreadStackBytes);
}

bool SetWorkerStack(pthread_attr_t *attributes, int share)
{
    void *stack = StackOfShare(share);
    return stack != nullptr && pthread_attr_setstack(attributes, stack, kLoadThreadStackBytes) == 0;
}
#endif

bool StartLoadThread(pthread_t *thread, void *(*run)(void *), void *argument, int share)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    const bool started = SetWorkerStack(&attributes, share) && pthread_create(thread, &attributes, run, argument) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

struct Crew;

struct CrewMember {
    Crew *crew;
    int share;
    int loadingCore;  // where the loading thread ran as it made the worker
    unsigned seen;    // the last step this worker has looked at
};

// Threads that stay for the length of one load, so that its many steps on
// threads do not each start and end threads of their own (about 70
// microseconds a thread here). Worker w takes share w + 1 of each step.
// Members live here rather than on the heap: a worker that frees memory sets
// up an allocation arena of its own first, some 0.2 ms of system calls.
struct Crew {
    std::mutex lock;
    std::condition_variable wake, done;
    pthread_t workers[kMaxLoadThreads];
    CrewMember members[kMaxLoadThreads];
    int size = 0;
    const ShareWork *work = nullptr;
    int shares = 0;
    // Read without the lock while waiting; written under it.
    std::atomic<unsigned> step{0};   // counts the steps handed out
    std::atomic<int> unfinished{0};  // workers still on the current step
    std::atomic<bool> ending{false};
    // Only while every thread of the crew has a core of its own: a spinning
    // thread would otherwise keep the one it waits for off the core (the
    // quads with 8 threads on two cores 125.3 to 130.4 ms).
    std::atomic<bool> spins{false};
};

// The open load scope: its loading thread, the only one that hands out work,
// and a block a step no longer needed, kept for a later step's allocation.
struct LoadScope {
    bool open = false;
    pthread_t owner;
    void *spare = nullptr;
    size_t spareBytes = 0;
};

// A step's handing out and its end are awaited by spinning this long before
// sleeping: most steps follow each other within that, and waking sleeping
// threads is the loading thread's work. The quads on 15 cores took 34.3 ms
// by the median without spinning, 33.8 with 50 us, 33.2 with 200 us and 32.7
// with 1 ms, which would keep idle cores busy longer.
constexpr std::chrono::microseconds kSpinning(200);

inline void PauseSpinning()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until done() or for kSpinning, where the crew spins at all; whether
// done() came.
template <class Done>
bool SpinUntil(const Crew &crew, Done done)
{
    if (!crew.spins.load())
        return done();
    const auto until = std::chrono::steady_clock::now() + kSpinning;
    for (int round = 0;; ++round) {
        if (done())
            return true;
        if (round % 64 == 63 && std::chrono::steady_clock::now() > until)
            return false;
        PauseSpinning();
    }
}

LoadScope gScope;
int gLoadScopes = 0;
// Made by the first step on threads of an open scope: a load that stays on
// one thread makes none (its mutex, conditions and member slots are 8 KiB).
Crew *gCrew = nullptr;

// A new worker starts on the core it was made from, the loading thread's,
// and the scheduler took up to 35 ms to move one of two: the v/vt/vn sphere
// on two cores took 74 to 117 ms, 68 to 72 with each worker moved once to a
// core of its own among those the process may use, and then left free again.
void StartOnACoreOfItsOwn(int share, int loadingCore)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    const int core = CoreForWorker(allowed, loadingCore, share);
    if (core < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0)
        sched_setaffinity(0, sizeof allowed, &allowed);
}

void *Serve(void *argument)
{
    CrewMember *member = static_cast<CrewMember *>(argument);
    Crew &crew = *member->crew;
    // Named, so that a load's threads can be told apart (in top -H, a debugger,
    // tests); by itself, in one call: naming it from the loading thread took
    // three calls there for each worker, while the steps wait for them all.
    pthread_setname_np(pthread_self(), kLoadThreadName);
    StartOnACoreOfItsOwn(member->share, member->loadingCore);
    for (;;) {
        const auto handedOut = [&] { return crew.ending.load() || crew.step.load() != member->seen; };
        SpinUntil(crew, handedOut);
        std::unique_lock<std::mutex> hold(crew.lock);
        crew.wake.wait(hold, handedOut);
        if (crew.ending)
            return nullptr;
        member->seen = crew.step;
        if (member->share >= crew.shares)
            continue;
        const ShareWork *work = crew.work;
        hold.unlock();
        (*work)(member->share);
        if (crew.unfinished.fetch_sub(1) == 1) {
            hold.lock();  // the loading thread either sees the count or is asleep and told
            hold.unlock();
            crew.done.notify_one();
        }
    }
}

int CoresOfThisProcess();

bool OnTheLoadingThread() { return gScope.open && pthread_equal(gScope.owner, pthread_self()); }

// Whether a step of the calling thread finds the load's workers started.
bool WorkersRunning() { return OnTheLoadingThread() && gCrew != nullptr && gCrew->size > 0; }

// Starting the first workers and waking them on cores of their own costs more
// than a small mesh's step gains from them: fandisk's normals (13,000
// triangles, two shares) on two threads took its load from 1.22 to 1.68 ms by
// the median on 8 cores. A step starts them only with this many shares.
const long long kSharesThatStartWorkers = 8;

// Up to wanted workers; fewer where the system gives no more threads.
void GrowCrew(Crew *crew, int wanted)
{
    if (crew->size >= wanted)
        return;
    while (crew->size < wanted) {
        CrewMember *member = &crew->members[crew->size];
        *member = CrewMember{crew, crew->size + 1, sched_getcpu(), crew->step};
        if (!StartLoadThread(&crew->workers[crew->size], Serve, member, crew->size + 1))
            break;
        ++crew->size;
    }
    crew->spins = crew->size + 1 <= CoresOfThisProcess();
}

// RunInParallel's work on the crew: the shares no worker takes are the caller's.
void RunOnCrew(Crew *crew, int count, const ShareWork &work)
{
    GrowCrew(crew, count - 1);
    int taken;
    {
        std::lock_guard<std::mutex> hold(crew->lock);
        taken = std::min(count - 1, crew->size);
        crew->work = &work;
        crew->shares = count;
        crew->unfinished = taken;
        ++crew->step;
    }
    crew->wake.notify_all();
    work(0);
    for (int i = taken + 1; i < count; ++i)
        work(i);
    const auto finished = [&] { return crew->unfinished.load() == 0; };
    if (SpinUntil(*crew, finished))
        return;
    std::unique_lock<std::mutex> hold(crew->lock);
    crew->done.wait(hold, finished);
}

int CoresOfThisProcess()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    const int count = CPU_COUNT(&cores);
    return count > 0 ? count : 1;
}

}  // namespace

int CoreForWorker(const cpu_set_t &allowed, int loadingCore, int share)
{
    const bool loadingAllowed = loadingCore >= 0 && loadingCore < CPU_SETSIZE && CPU_ISSET(loadingCore, &allowed);
    const int others = CPU_COUNT(&allowed) - (loadingAllowed ? 1 : 0);
    if (others < 1 || share < 1)
        return -1;
    // The cores after the loading thread's, in turn, from the next one on;
    // fewer than the others are skipped, so the loading thread's is never reached.
    int wanted = (share - 1) % others;
    for (int step = 1; step <= CPU_SETSIZE; ++step) {
        const int core = (loadingCore + step) % CPU_SETSIZE;
        if (CPU_ISSET(core, &allowed) && wanted-- == 0)
            return core;
    }
    return -1;
}

namespace {

int WantedThreadCount()
{
    const char *setting = getenv("MESHWICK_THREADS");
    if (setting != nullptr) {
        char *end = nullptr;
        const long count = strtol(setting, &end, 10);
        if (end != setting && *end == '\0' && count > 0)
            return count < kMaxLoadThreads ? static_cast<int>(count) : kMaxLoadThreads;
    }
    const int cores = CoresOfThisProcess();
    return cores < kMaxLoadThreads ? cores : kMaxLoadThreads;
}

}  // namespace

int LoadThreadCount()
{
    const int wanted = WantedThreadCount();
    return gLoadThreadCap > 0 && gLoadThreadCap < wanted ? gLoadThreadCap : wanted;
}

int ThreadsForReferences(long long references)
{
    const long long shares = references / gThreadedReferences;
    if (shares < (WorkersRunning() ? 2 : kSharesThatStartWorkers))
        return 1;
    const int threads = LoadThreadCount();
    return shares < threads ? static_cast<int>(shares) : threads;
}

LoadThreadsScope::LoadThreadsScope()
{
    if (gLoadScopes++ == 0)
        gScope = {true, pthread_self(), nullptr, 0};
}

LoadThreadsScope::~LoadThreadsScope()
{
    if (--gLoadScopes > 0)
        return;
    if (gCrew != nullptr) {
        {
            std::lock_guard<std::mutex> hold(gCrew->lock);
            gCrew->ending = true;
        }
        gCrew->wake.notify_all();
        for (int w = 0; w < gCrew->size; ++w)
            pthread_join(gCrew->workers[w], nullptr);
        delete gCrew;
        gCrew = nullptr;
    }
    free(gScope.spare);  // no thread runs now: unmapping it stops none
    gScope = LoadScope();
}

void ReleaseLoadThreadStacks()
{
#ifndef _WIN32
    if (gCrew != nullptr)
        return;  // its workers may run on them
    for (KeptStack &kept : gKeptStacks)
        if (kept.mapping != nullptr) {
            munmap(kept.mapping, kept.bytes);
            kept = KeptStack();
        }
#endif
}

void ReleaseForReuse(void *block, size_t bytes)
{
    if (!OnTheLoadingThread() || bytes <= gScope.spareBytes) {
        free(block);
        return;
    }
    free(gScope.spare);
    gScope.spare = block;
    gScope.spareBytes = bytes;
}

// A block this much shorter than asked for grows within its last page most
// often: a mesh's positions serve its model's normals, one element longer.
const size_t kGrowthInPlace = 4096;

void *ReuseBlock(size_t bytes)
{
    if (!OnTheLoadingThread() || gScope.spare == nullptr || gScope.spareBytes + kGrowthInPlace < bytes)
        return nullptr;
    void *block = realloc(gScope.spare, bytes);
    if (block == nullptr)
        return nullptr;  // the spare is kept
    gScope.spare = nullptr;
    gScope.spareBytes = 0;
    return block;
}

int ThreadsOfTheLoad() { return OnTheLoadingThread() ? LoadThreadCount() : 1; }

void RunShares(int count, ShareWork work)
{
    count = count < kMaxLoadThreads ? count : kMaxLoadThreads;
    if (count <= 1) {
        work(0);
        return;
    }
    const LoadThreadsScope scope;  // the load's crew, or a crew for this step alone
    if (OnTheLoadingThread() && gCrew == nullptr)
        gCrew = new (std::nothrow) Crew;  // without one, the caller does every share
    if (OnTheLoadingThread() && gCrew != nullptr) {
        RunOnCrew(gCrew, count, work);
        return;
    }
    for (int i = 0; i < count; ++i)
        work(i);  // no crew to be had: the caller does every share
}
