/* Windows limits a process's memory through a job object, not setrlimit:
   the tests' call is declared and always refused. */
#ifndef TEST_WIN32_SYS_RESOURCE_H
#define TEST_WIN32_SYS_RESOURCE_H

typedef unsigned long long rlim_t;
struct rlimit {
    rlim_t rlim_cur;
    rlim_t rlim_max;
};
enum { RLIMIT_AS = 9 };

#ifdef __cplusplus
extern "C" {
#endif
int setrlimit(int resource, const struct rlimit *limit);
#ifdef __cplusplus
}
#endif

#endif
