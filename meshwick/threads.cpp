// The threads of a load: how many, and running work on them. Every thread
// ends before the work returns, and none of them makes a GL call.
#include <pthread.h>
#include <sched.h>

#include <cstdlib>

#include "meshwick/internal.h"

int gThreadedReferences = 1 << 18;

namespace {

struct Job {
    const std::function<void(int)> *work;
    int index;
};

void *RunJob(void *argument)
{
    const Job *job = static_cast<const Job *>(argument);
    (*job->work)(job->index);
    return nullptr;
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

int LoadThreadCount()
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

int ThreadsForReferences(int references)
{
    const int shares = references / gThreadedReferences;
    if (shares < 2)
        return 1;
    const int threads = LoadThreadCount();
    return shares < threads ? shares : threads;
}

void RunInParallel(int count, const std::function<void(int)> &work)
{
    // On the stack: running work never waits for memory.
    Job jobs[kMaxLoadThreads];
    pthread_t threads[kMaxLoadThreads];
    bool started[kMaxLoadThreads] = {};
    count = count < kMaxLoadThreads ? count : kMaxLoadThreads;
    for (int i = 1; i < count; ++i) {
        jobs[i] = {&work, i};
        started[i] = pthread_create(&threads[i], nullptr, RunJob, &jobs[i]) == 0;
    }
    work(0);
    for (int i = 1; i < count; ++i) {
        if (started[i])
            pthread_join(threads[i], nullptr);
        else
            work(i);  // no thread to be had: the caller does its share
    }
}
