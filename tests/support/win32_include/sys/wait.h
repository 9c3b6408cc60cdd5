/* Windows has no fork: the tests' child processes are declared, and fork
   refuses, so a test that needs one fails at its first check. */
#ifndef TEST_WIN32_SYS_WAIT_H
#define TEST_WIN32_SYS_WAIT_H

#include <sys/types.h>

#define WIFEXITED(status) 0
#define WEXITSTATUS(status) ((status) >> 8)

#ifdef __cplusplus
extern "C" {
#endif
int fork(void);
int waitpid(int pid, int *status, int options);
#ifdef __cplusplus
}
#endif

#endif
