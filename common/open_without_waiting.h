// Opening a file for reading without waiting on it and in binary mode, so
// that CRLF text gives the same bytes everywhere. Returns a descriptor, or -1.
#ifndef GLOBESHINE_COMMON_OPEN_WITHOUT_WAITING_H
#define GLOBESHINE_COMMON_OPEN_WITHOUT_WAITING_H

#include <fcntl.h>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <io.h>
#include <vector>
#endif

namespace globeshine {

#ifdef _WIN32
// Opening a pipe or a device does not wait on Windows; names are UTF-8, as on Linux.
inline int OpenWithoutWaiting(const char *path)
{
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0)
        return -1;
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
    return _wopen(wide.data(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
#else
// A named pipe opened without waiting is refused at once where a plain open
// would wait until some process opens its other end.
inline int OpenWithoutWaiting(const char *path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
#endif

}  // namespace globeshine

#endif
