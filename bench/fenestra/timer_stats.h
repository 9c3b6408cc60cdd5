/* Shared by both timer loops: frame times in, one result line out. */
#ifndef FENESTRA_BENCH_TIMER_STATS_H
#define FENESTRA_BENCH_TIMER_STATS_H

#ifdef __cplusplus
extern "C" {
#endif

#define BENCH_INTERVAL_MS 20
#define BENCH_SECONDS 10.0

/* 1 when the program was started with the argument "idle". */
int benchIdle(int argc, char **argv);
/* Seconds on the monotonic clock. */
double benchNow(void);
/* Records one draw; returns 1 once the run has lasted BENCH_SECONDS. */
int benchFrame(void);
/* Prints "<name> <draws> <mean interval ms> <p99 deviation ms> <max deviation ms>
   <process cpu %> <loop thread cpu %>". */
void benchReport(const char *name);

#ifdef __cplusplus
}
#endif

#endif
