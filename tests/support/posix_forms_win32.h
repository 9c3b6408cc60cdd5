/* The POSIX calls the library tests make, in Windows forms, for the mingw
   build: put before every test source by the tests' CMakeLists.txt. */
#ifndef TEST_POSIX_FORMS_WIN32_H
#define TEST_POSIX_FORMS_WIN32_H

#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

/* mingw's truncate takes 32 bits whatever off_t is, and its 64-bit form
   refuses a size beyond the disk's free space: the tests' sparse files are
   made sparse first, then sized. */
#define truncate testTruncateSparse

/* Opening a pipe does not wait on Windows. */
#define O_NONBLOCK 0

#ifdef __cplusplus
extern "C" {
#endif

/* As on Linux: the trailing XXXXXX of template made unique, the folder or
   file made; null or -1 with errno set where that fails. */
char *mkdtemp(char *name_template);
int mkstemp(char *name_template);

/* Windows has no named pipes in the file system: -1, errno ENOSYS. */
int mkfifo(const char *path, mode_t mode);

/* msvcrt's tmpfile names its files \t1., \t2. and so on in the drive's
   root, and test programs running side by side take the same names: this
   one makes a unique file in the temporary folder, gone when closed. */
#define tmpfile testTmpfile
FILE *testTmpfile(void);

/* Read-only: a temporary file holding a copy of the bytes. */
FILE *fmemopen(void *bytes, size_t size, const char *mode);

/* The bytes of the C library's heap in use, in glibc's fields. */
struct mallinfo2 {
    size_t uordblks;
    size_t hblkhd;
};
struct mallinfo2 mallinfo2(void);

int testTruncateSparse(const char *path, long long size);

int setenv(const char *name, const char *value, int overwrite);
int unsetenv(const char *name);

#ifdef __cplusplus
}
#endif

#endif
