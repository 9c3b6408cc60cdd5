/*
 * Stores the times of draws in a fixed array and turns them into one line of interval and CPU
 * figures. The draw callback calls benchFrame, which skips the warm-up, notes both CPU clocks at
 * the first counted draw and returns 1 once the run is long enough. benchReport reads the same
 * static state, so it belongs after the loop has ended.
 */
#define _GNU_SOURCE /* RUSAGE_THREAD */
#include "timer_stats.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#define MAX_FRAMES 4096
#define BENCH_WARM_UP_SECONDS 1.0

static double sFrames[MAX_FRAMES];
static int sCount = 0;
static double sCpuStart = 0;
static double sLoopCpuStart = 0;
static double sWarmUpEnd = 0;

/* RUSAGE_SELF: the whole process, the renderer's threads with it;
   RUSAGE_THREAD: the loop's own thread. */
static double cpuSeconds(int who)
{
    struct rusage usage;
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

int benchIdle(int argc, char **argv) { return argc > 1 && strcmp(argv[1], "idle") == 0; }

double benchNow(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

int benchFrame(void)
{
    double now = benchNow();
    // The first second (mapping, first exposure, caches warming) is not counted.
    if (sWarmUpEnd == 0)
        sWarmUpEnd = now + BENCH_WARM_UP_SECONDS;
    if (now < sWarmUpEnd)
        return 0;
    // Both CPU clocks start with the first stored draw, so CPU time and wall time cover nearly the
    // same span.
    if (sCount == 0) {
        sCpuStart = cpuSeconds(RUSAGE_SELF);
        sLoopCpuStart = cpuSeconds(RUSAGE_THREAD);
    }
    if (sCount < MAX_FRAMES)
        sFrames[sCount++] = now;
    return sCount > 1 && sFrames[sCount - 1] - sFrames[0] >= BENCH_SECONDS;
}

static int compareDoubles(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    // A plain difference cast to int would make deviations less than 1 ms apart compare equal.
    return (x > y) - (x < y);
}

void benchReport(const char *name)
{
    static double deviations[MAX_FRAMES];
    int intervals = sCount - 1;
    if (intervals < 2) {
        printf("%s 0 0 0 0 0 0\n", name);
        return;
    }
    double cpu = cpuSeconds(RUSAGE_SELF) - sCpuStart;
    double loopCpu = cpuSeconds(RUSAGE_THREAD) - sLoopCpuStart;
    double wall = sFrames[sCount - 1] - sFrames[0];
    for (int i = 0; i < intervals; ++i)
        deviations[i] = fabs((sFrames[i + 1] - sFrames[i]) * 1000.0 - BENCH_INTERVAL_MS);
    qsort(deviations, (size_t)intervals, sizeof deviations[0], compareDoubles);
    // Nearest rank, counted from zero: 500 intervals give 495 - 1 = 494, which leaves five entries
    // above it.
    int p99 = (int)ceil(0.99 * intervals) - 1;
    printf("%s %d %.3f %.3f %.3f %.2f %.2f\n", name, sCount, wall * 1000.0 / intervals, deviations[p99],
           deviations[intervals - 1], 100.0 * cpu / wall, 100.0 * loopCpu / wall);
}
