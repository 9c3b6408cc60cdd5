// Reading a GLSL source file whole into a NUL-terminated heap block.
#include "shadrel/Shadrel.h"
#include "messages.h"
#include "common/open_without_waiting.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shader sources are a few kilobytes; anything this large is some other file,
// and reading it whole would cost its size in memory and time.
constexpr int kSourceLimitMiB = 64;
constexpr long long kSourceLimitBytes = static_cast<long long>(kSourceLimitMiB) << 20;

// The file's length in bytes, or -1 when it has none that can be trusted:
// a directory or a pipe has no meaningful size. Taken from the file's status,
// whose size is 64 bits wide also where long (and so ftell) is 32, as on Windows.
long long fileLength(std::FILE *file)
{
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<long long>(info.st_size);
}

char *readWhole(const char *path, std::FILE *file)
{
    const long long length = fileLength(file);
    if (length < 0)
        return nullptr;
    if (length > kSourceLimitBytes) {
        std::fprintf(stderr, SHADREL_MSG_SOURCE_TOO_LARGE, path, length, kSourceLimitMiB);
        return nullptr;
    }
    const size_t size = static_cast<size_t>(length);
    char *text = static_cast<char *>(std::calloc(size + 1, 1));
    if (text == nullptr)
        return nullptr;
    // A short read is not an error: the zeroed block keeps the text terminated.
    const size_t itemsRead = std::fread(text, size, 1, file);
    (void)itemsRead;
    text[size] = '\0';
    return text;
}

// fopen of a named pipe waits until some process opens its other end; opened
// without waiting, a pipe is refused at once like anything else without a size.
std::FILE *openWithoutWaiting(const char *file)
{
    const int fd = globeshine::OpenWithoutWaiting(file);
    if (fd < 0)
        return nullptr;
    std::FILE *stream = fdopen(fd, "rb");
    if (stream == nullptr)
        close(fd);
    return stream;
}

}  // namespace

extern "C" char *readFile(const char *file)
{
    if (file == nullptr)
        return nullptr;
    std::FILE *stream = openWithoutWaiting(file);
    if (stream == nullptr)
        return nullptr;
    char *text = readWhole(file, stream);
    std::fclose(stream);
    return text;
}
