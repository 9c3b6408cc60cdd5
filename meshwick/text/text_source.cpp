// The one reader of Meshwick's file text, and the line rules it shares with
// the public ParseLine.
#include "meshwick/text/text_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include "common/win32_posix.h"  // pread
#endif

#include "common/open_without_waiting.h"
#include "common/page_hints.h"
#include "meshwick/load/load.h"

namespace {

// Large enough that reading costs one system call per quarter megabyte.
const size_t kBufferSize = 256 * 1024;
// A chunk's buffer, smaller: the loading thread allocates and clears one for
// every chunk, and the more reads this takes a chunk's thread cost it less.
const size_t kRangeBufferSize = 64 * 1024;

// The line rules, one byte at a time (ParseLine must not read past the line
// of a caller's FILE): at most 2047 bytes are consumed per call, skipped line
// breaks included; a line break ends a line that holds something and is
// skipped otherwise, so blank lines and "\r\n" pairs never make a line.
// Every other byte value, 0xFF included, is text.
template <class NextByte>
void ReadLineFrom(NextByte nextByte, char *line)
{
    int length = 0;
    for (size_t consumed = 0; consumed < kLineBudget; ++consumed) {
        const int c = nextByte();
        if (c == EOF) {
            gParse.atFileEnd = true;
            break;
        }
        if (c == '\n' || c == '\r') {
            if (length > 0)
                break;
            continue;
        }
        line[length++] = static_cast<char>(c);
    }
    line[length] = '\0';
}

bool IsLineBreak(unsigned char c) { return c == '\n' || c == '\r'; }

// The next "\r" at or after index at of the window, or the window's end. The
// answer is kept: a file without "\r" costs one search per window.
size_t NextCarriageReturn(TextSource *src, size_t at)
{
    if (!src->crKnown || at < src->crFrom || at > src->crAt) {
        const void *cr = memchr(src->data + at, '\r', src->size - at);
        src->crFrom = at;
        src->crAt = cr != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(cr) - src->data) : src->size;
        src->crKnown = true;
        // Positions up to crAt with a line's budget before the window's end.
        const bool budget = src->buffer != nullptr && src->size >= kLineBudget;
        src->inPlaceFrom = src->crFrom;
        src->inPlaceTo = budget ? std::min(src->size - kLineBudget, src->crAt) + 1 : 0;
    }
    return src->crAt;
}

// Bytes before the first "\n" or "\r" of the n bytes at the read position.
size_t RunToLineBreak(TextSource *src, size_t n)
{
    const unsigned char *p = src->data + src->pos;
    const void *lf = memchr(p, '\n', n);
    size_t run = lf != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(lf) - p) : n;
    const size_t cr = NextCarriageReturn(src, src->pos) - src->pos;
    return cr < run ? cr : run;
}

// The next bytes of a range of a file descriptor. A range that ends early
// (the file shrank) counts as a read error: the range no longer holds what
// it was chosen for.
void ReadRangeAhead(TextSource *src)
{
    const size_t wanted = std::min(src->capacity - src->size, static_cast<size_t>(src->rangeEnd - src->rangeAt));
    if (wanted == 0) {
        src->ended = true;
        return;
    }
    const ssize_t got = pread(src->fd, src->buffer + src->size, wanted, src->rangeAt);
    if (got < 0 && errno == EINTR)
        return;
    if (got <= 0) {
        src->ended = true;
        src->readError = got < 0 && errno != 0 ? errno : EIO;
        return;
    }
    src->size += static_cast<size_t>(got);
    src->rangeAt += got;
}

// The next bytes of a whole file, up to its end as it is now.
void ReadFileAhead(TextSource *src)
{
    const ssize_t got = read(src->fd, src->buffer + src->size, src->capacity - src->size);
    if (got < 0 && errno == EINTR)
        return;
    if (got <= 0) {
        src->ended = true;
        src->readError = got < 0 ? (errno != 0 ? errno : EIO) : 0;
        return;
    }
    src->size += static_cast<size_t>(got);
}

// Keeps at least a line's budget of bytes at hand, or all the file has left:
// the bytes not yet read move to the front of the window, the rest is refilled.
void EnsureLineAtHand(TextSource *src)
{
    if (src->buffer == nullptr || src->ended || src->size - src->pos >= kLineBudget)
        return;
    const size_t kept = src->size - src->pos;
    memmove(src->buffer, src->buffer + src->pos, kept);
    src->pos = 0;
    src->size = kept;
    src->crKnown = false;
    src->inPlaceTo = 0;
    while (src->size < src->capacity && !src->ended) {
        if (src->wholeFile)
            ReadFileAhead(src);
        else
            ReadRangeAhead(src);
    }
    // A range read whole has ended, also when its bytes just fill the buffer.
    if (!src->wholeFile && src->rangeAt >= src->rangeEnd)
        src->ended = true;
}

}  // namespace

// Only a regular file has an end the two passes can both reach: a folder
// holds no text, a device such as /dev/zero never ends, a pipe gives its text
// to the first pass only. Opened without waiting, a pipe with no writer is
// refused at once instead of blocking the load.
int OpenRegularFileDescriptor(const char *path, struct stat *info)
{
    const int fd = globeshine::OpenWithoutWaiting(path);
    if (fd < 0)
        return -1;
    struct stat own;
    struct stat *status = info != nullptr ? info : &own;
    if (fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

size_t TextRangeBufferSize(off_t begin, off_t end)
{
    // A short range needs no more than itself: small chunks cost small buffers.
    return std::min(kRangeBufferSize, static_cast<size_t>(end > begin ? end - begin : 0)) + 1;
}

void OpenTextRange(TextSource *src, int fd, off_t begin, off_t end, unsigned char *buffer)
{
    *src = TextSource();
    src->fd = fd;
    src->rangeAt = begin;
    src->rangeEnd = end;
    src->capacity = TextRangeBufferSize(begin, end) - 1;
    src->buffer = buffer;
    src->data = src->buffer;
}

bool OpenTextFile(TextSource *src, const char *path)
{
    *src = TextSource();
    struct stat info;
    src->fd = OpenRegularFileDescriptor(path, &info);
    if (src->fd < 0)
        return false;
    src->wholeFile = true;
    src->fileBytes = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    // One byte past the window holds the NUL of a last line without a line break.
    src->capacity = kBufferSize;
    // Not mapped whole, as AllocateBlock would: most files fill a small part
    // of it. That part is mapped in one call rather than by read's faults.
    src->buffer = static_cast<unsigned char *>(malloc(kBufferSize + 1));
    if (src->buffer == nullptr) {
        SayOutOfMemory("LoadOBJ");
        CloseText(src);
        return false;
    }
    globeshine::MapForWriting(src->buffer, std::min(src->fileBytes, kBufferSize));
    src->data = src->buffer;
    return true;
}

void OpenTextMemory(TextSource *src, const void *bytes, size_t size)
{
    *src = TextSource();
    src->data = static_cast<const unsigned char *>(bytes);
    src->size = size;
    src->ended = true;
}

void RewindText(TextSource *src)
{
    src->pos = 0;
    src->atEnd = false;
    if (src->wholeFile) {
        lseek(src->fd, 0, SEEK_SET);
        src->size = 0;
        src->ended = false;
        src->crKnown = false;
        src->inPlaceTo = 0;
    }
}

void CloseText(TextSource *src)
{
    if (src->wholeFile)
        close(src->fd);
    free(src->buffer);
    *src = TextSource();
}

// ReadLineFrom's rules on the window. A line of a file that ends in a line
// break is handed out in place, the break overwritten by its NUL; any other
// line is copied into spare.
char *NextLineInGeneral(TextSource *src, char *spare)
{
    size_t budget = kLineBudget;  // bytes this call may still consume
    for (;;) {
        EnsureLineAtHand(src);
        const unsigned char *p = src->data + src->pos;
        const size_t available = src->size - src->pos;
        size_t skipped = 0;
        while (skipped < available && skipped < budget && IsLineBreak(p[skipped]))
            ++skipped;
        src->pos += skipped;
        budget -= skipped;
        if (budget == 0) {
            src->lineLength = 0;
            spare[0] = '\0';
            return spare;
        }
        if (skipped < available)
            break;
        if (src->ended) {
            src->atEnd = true;
            src->lineLength = 0;
            spare[0] = '\0';
            return spare;
        }
    }
    // What is at hand holds the whole line, or the file's end comes first.
    const size_t available = src->size - src->pos < budget ? src->size - src->pos : budget;
    unsigned char *start = const_cast<unsigned char *>(src->data) + src->pos;
    const size_t run = RunToLineBreak(src, available);
    src->pos += run;
    const bool brokenOff = run < available;
    if (brokenOff)
        ++src->pos;  // the line break that ends the line is consumed
    else if (run < budget)
        src->atEnd = true;  // the file ended inside the line
    src->lineLength = run;
    if (src->buffer != nullptr && run < budget) {
        start[run] = '\0';  // the consumed break, or the byte past the file's end
        return reinterpret_cast<char *>(start);
    }
    memcpy(spare, start, run);
    spare[run] = '\0';
    return spare;
}

void ReadLine(TextSource *src, char *line)
{
    const char *text = NextLine(src, line);
    if (text != line)
        strcpy(line, text);
}

void ParseLine(FILE *fp, char *line)
{
    ReadLineFrom([fp]() { return getc(fp); }, line);
}
