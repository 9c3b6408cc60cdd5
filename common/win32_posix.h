// The Linux calls of Meshwick's threads and file reads, in their Windows forms:
// the process affinity mask for the cores a load may use, and reads at an
// offset that leave the descriptor's position to other threads.
#ifndef GLOBESHINE_COMMON_WIN32_POSIX_H
#define GLOBESHINE_COMMON_WIN32_POSIX_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <io.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

// One processor group: Windows gives a process at most 64 processors of one group
// unless it asks for more.
struct cpu_set_t {
    std::uint64_t mask;
};
#define CPU_SETSIZE 64
#define CPU_ZERO(set) ((set)->mask = 0)
#define CPU_SET(core, set) ((set)->mask |= std::uint64_t(1) << (core))
#define CPU_ISSET(core, set) (((set)->mask >> (core)) & 1)
#define CPU_COUNT(set) __builtin_popcountll((set)->mask)

// As on Linux, pid 0 asks about the caller: the process's mask is where its threads may run.
inline int sched_getaffinity(int pid, std::size_t bytes, cpu_set_t *set)
{
    DWORD_PTR process = 0, system = 0;
    if (pid != 0 || bytes < sizeof *set || !GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        return -1;
    set->mask = process;
    return 0;
}

// Linux's pid 0 is the calling thread.
inline int sched_setaffinity(int pid, std::size_t bytes, const cpu_set_t *set)
{
    if (pid != 0 || bytes < sizeof *set)
        return -1;
    return SetThreadAffinityMask(GetCurrentThread(), static_cast<DWORD_PTR>(set->mask)) != 0 ? 0 : -1;
}

inline int sched_getcpu() { return static_cast<int>(GetCurrentProcessorNumber()); }

// ReadFile at an offset moves the handle's position too, but every read of a
// shared descriptor here names its offset, so none depends on it.
inline ssize_t pread(int fd, void *buffer, std::size_t bytes, off_t offset)
{
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (file == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED at = {};
    const std::uint64_t start = static_cast<std::uint64_t>(offset);
    at.Offset = static_cast<DWORD>(start);
    at.OffsetHigh = static_cast<DWORD>(start >> 32);
    const DWORD wanted = bytes < 0x40000000u ? static_cast<DWORD>(bytes) : 0x40000000u;
    DWORD got = 0;
    if (ReadFile(file, buffer, wanted, &got, &at))
        return static_cast<ssize_t>(got);
    if (GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    errno = EIO;
    return -1;
}

#endif
