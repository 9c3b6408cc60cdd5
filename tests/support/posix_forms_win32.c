#include "posix_forms_win32.h"

#include <windows.h>
#include <winioctl.h>
#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

/* A few tries: another process may take a name between the check and the make. */
enum { kTries = 100 };

/* msvcrt's _mktemp gives a process 26 names per template, and Wine reuses
   process ids: the trailing XXXXXX become the clock's ticks mixed with the
   process id and a count, in base 36. */
static int uniqueName(char *name_template, char *name)
{
    static unsigned long sCount;
    const size_t length = strlen(name_template);
    if (length < 6 || strcmp(name_template + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return 0;
    }
    strcpy(name, name_template);
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    unsigned long long value = (unsigned long long)ticks.QuadPart * 2654435761ull ^
                               (unsigned long long)GetCurrentProcessId() << 40 ^ sCount++ * 40503ull;
    for (size_t i = length - 6; i < length; ++i, value /= 36)
        name[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    return 1;
}

char *mkdtemp(char *name_template)
{
    char name[4096];
    if (strlen(name_template) >= sizeof name)
        return NULL;
    for (int i = 0; i < kTries; ++i) {
        if (!uniqueName(name_template, name))
            return NULL;
        if (_mkdir(name) == 0) {
            strcpy(name_template, name);
            return name_template;
        }
    }
    return NULL;
}

int mkstemp(char *name_template)
{
    char name[4096];
    if (strlen(name_template) >= sizeof name)
        return -1;
    for (int i = 0; i < kTries; ++i) {
        if (!uniqueName(name_template, name))
            return -1;
        const int fd = _open(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            strcpy(name_template, name);
            return fd;
        }
    }
    return -1;
}

int setenv(const char *name, const char *value, int overwrite)
{
    if (!overwrite && getenv(name) != NULL)
        return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

/* An empty value removes the variable on Windows. */
int unsetenv(const char *name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

int mkfifo(const char *path, mode_t mode)
{
    (void)path;
    (void)mode;
    errno = ENOSYS;
    return -1;
}

FILE *testTmpfile(void)
{
    char name[MAX_PATH + 32];
    const DWORD length = GetTempPathA(MAX_PATH, name);
    if (length == 0 || length > MAX_PATH)
        return NULL;
    strcat(name, "globeshine_tmp_XXXXXX");
    for (int i = 0; i < kTries; ++i) {
        char unique[sizeof name];
        if (!uniqueName(name, unique))
            return NULL;
        const int fd = _open(unique, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0)
            return _fdopen(fd, "w+b");
    }
    return NULL;
}

FILE *fmemopen(void *bytes, size_t size, const char *mode)
{
    FILE *file = mode[0] == 'r' ? tmpfile() : NULL;
    if (file == NULL)
        return NULL;
    if (fwrite(bytes, 1, size, file) != size) {
        fclose(file);
        return NULL;
    }
    rewind(file);
    return file;
}

struct mallinfo2 mallinfo2(void)
{
    struct mallinfo2 info = {0, 0};
    _HEAPINFO entry;
    entry._pentry = NULL;
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY)
            info.uordblks += entry._size;
    return info;
}

int testTruncateSparse(const char *path, long long size)
{
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ENOENT;
        return -1;
    }
    DWORD unused = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, NULL, 0, NULL, 0, &unused, NULL); /* a file system without fails */
    LARGE_INTEGER end;
    end.QuadPart = size;
    const int sized = SetFilePointerEx(file, end, NULL, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    if (!sized)
        errno = EFBIG;
    return sized ? 0 : -1;
}

int setrlimit(int resource, const struct rlimit *limit)
{
    (void)resource;
    (void)limit;
    errno = ENOSYS;
    return -1;
}

int fork(void)
{
    errno = ENOSYS;
    return -1;
}

int waitpid(int pid, int *status, int options)
{
    (void)pid;
    (void)status;
    (void)options;
    errno = ECHILD;
    return -1;
}
