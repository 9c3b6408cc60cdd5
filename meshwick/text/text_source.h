// The one reader of Meshwick's file text: a file read through a large
// buffer, or a block of memory (tests, fuzzers), handed out a line at a time.
#ifndef MESHWICK_TEXT_SOURCE_H
#define MESHWICK_TEXT_SOURCE_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#if defined(__SSE2__) && !GLOBESHINE_PORTABLE
#define MESHWICK_SSE2_LINES 1
#include <emmintrin.h>
#endif

// Fixed sizes of the line reader.
enum {
    kLineSize = 2048,             // one line: at most 2047 bytes and a NUL
    kLineBudget = kLineSize - 1,  // a line's bytes at most, skipped line breaks included
};

// Every byte value is ordinary text.
struct TextSource {
    bool wholeFile;             // fd read to its end, else a memory block or a range
    size_t fileBytes;           // of a whole file, as it was opened
    const unsigned char *data;  // the bytes at hand
    size_t size, pos;
    unsigned char *buffer;  // holds a file's bytes at hand, capacity of them and a NUL
    size_t capacity;
    bool ended;  // nothing is left to read beyond size
    // No "\r" in [crFrom, crAt); at crAt a "\r" or the end. Valid when crKnown.
    size_t crFrom, crAt;
    bool crKnown;
    // A line may be handed out in place from a read position in
    // [inPlaceFrom, inPlaceTo): a file's window, a line's budget at hand, and
    // no "\r" known between the position and crAt. Empty while unknown.
    size_t inPlaceFrom, inPlaceTo;
    size_t lineLength;  // of the line NextLine handed out last
    int readError;      // errno of a read that failed (the text then ends there), else 0
    bool atEnd;         // set at the end of the text; a caller may clear it to see the next end
    int fd;             // of a whole file, or of a range: read from rangeAt up to rangeEnd
    off_t rangeAt, rangeEnd;
};
struct stat;
// Opens path for reading when it is a regular file, filling *info when given;
// -1 otherwise.
int OpenRegularFileDescriptor(const char *path, struct stat *info);
// Opens path for reading in binary mode. Returns false when it cannot be opened.
bool OpenTextFile(TextSource *src, const char *path);
// The bytes of the buffer that reading [begin, end) of a file takes.
size_t TextRangeBufferSize(off_t begin, off_t end);
// Reads [begin, end) of the open file fd through buffer, of
// TextRangeBufferSize bytes, its end the range's. The descriptor and the
// buffer stay the caller's: such a source is not closed.
void OpenTextRange(TextSource *src, int fd, off_t begin, off_t end, unsigned char *buffer);
// Reads size bytes at bytes, which must outlive the source.
void OpenTextMemory(TextSource *src, const void *bytes, size_t size);
// Starts again from the first byte.
void RewindText(TextSource *src);
void CloseText(TextSource *src);
// ParseLine's rules on the source.
void ReadLine(TextSource *src, char *line);
// NextLine's rules for any line (below).
char *NextLineInGeneral(TextSource *src, char *spare);

// The bytes before the first "\n" of a line's budget at start, or the budget
// when there is none, by the library search alone.
inline size_t RunBeforeNewlineInPortableForm(const unsigned char *start)
{
    const void *lf = memchr(start, '\n', kLineBudget);
    return lf != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(lf) - start) : size_t(kLineBudget);
}

// The same, with the first blocks searched in place where the processor can:
// most lines are short, and a library search costs more than the line.
inline size_t RunBeforeNewline(const unsigned char *start)
{
#if MESHWICK_SSE2_LINES
    for (size_t at = 0; at < 64; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(start + at));
        const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
        if (found != 0)
            return at + static_cast<size_t>(__builtin_ctz(found));
    }
#endif
    return RunBeforeNewlineInPortableForm(start);
}

// NextLine's common case, inline for the parsers' loops: a line of a file
// with a whole line's budget of bytes at hand, no line break first, and a
// "\n" before the next "\r" the window is known to hold. Null for any other.
inline char *InPlaceLine(TextSource *src)
{
    if (src->pos < src->inPlaceFrom || src->pos >= src->inPlaceTo || src->buffer[src->pos] == '\n' ||
        src->buffer[src->pos] == '\r')
        return nullptr;
    unsigned char *start = src->buffer + src->pos;
    const size_t run = RunBeforeNewline(start);
    if (run >= kLineBudget)
        return nullptr;
    if (src->crAt - src->pos < run)
        return nullptr;
    src->pos += run + 1;
    src->lineLength = run;
    start[run] = '\0';
    return reinterpret_cast<char *>(start);
}

// ReadLine's line without copying where it can: the NUL-terminated line in the
// source's own window, or in spare (kLineSize bytes). Valid until the next
// call; its length is left in src->lineLength.
inline char *NextLine(TextSource *src, char *spare)
{
    char *line = InPlaceLine(src);
    return line != nullptr ? line : NextLineInGeneral(src, spare);
}

// The one loop over a source's lines, the OBJ passes' and the MTL reader's:
// each line (valid until the next) handed to read(line, length) until the
// text ends or read says false; whether it ran to the end.
template <class ReadLine>
inline bool ForEachLine(TextSource *src, const ReadLine &read)
{
    char spare[kLineSize];
    while (!src->atEnd) {
        char *line = NextLine(src, spare);
        if (!read(line, src->lineLength))
            return false;
    }
    return true;
}

#endif
