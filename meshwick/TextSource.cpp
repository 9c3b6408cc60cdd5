// The one reader of Meshwick's file text, and the line rules it shares with
// the public ParseLine.
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "meshwick/Internal.h"

namespace {

// Large enough that reading costs one system call per quarter megabyte.
const size_t kBufferSize = 256 * 1024;

// The line rules, one byte at a time (ParseLine must not read past the line
// of a caller's FILE): at most 2047 bytes are consumed per call, skipped line
// breaks included; a line break ends a line that holds something and is
// skipped otherwise, so blank lines and "\r\n" pairs never make a line.
// Every other byte value, 0xFF included, is text.
template <class NextByte>
void ReadLineFrom(NextByte nextByte, char *line)
{
  int length = 0;
  for (int consumed = 0; consumed < kLineSize - 1; ++consumed) {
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

// The first "\n" or "\r" of the n bytes at p, or p + n.
const unsigned char *FindLineBreak(const unsigned char *p, size_t n)
{
  const void *lf = memchr(p, '\n', n);
  const size_t span = lf != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(lf) - p) : n;
  const void *cr = memchr(p, '\r', span);
  return cr != nullptr ? static_cast<const unsigned char *>(cr) : p + span;
}

bool Refill(TextSource *src)
{
  if (src->file == nullptr)
    return false;
  src->size = fread(src->buffer, 1, kBufferSize, src->file);
  src->pos = 0;
  return src->size > 0;
}

bool IsDirectory(FILE *file)
{
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool OpenTextFile(TextSource *src, const char *path)
{
  *src = TextSource();
  src->file = fopen(path, "rb");
  if (src->file == nullptr)
    return false;
  // A folder opens on Linux but holds no text: treat it as missing.
  src->buffer = static_cast<unsigned char *>(malloc(kBufferSize));
  if (src->buffer == nullptr || IsDirectory(src->file)) {
    CloseText(src);
    return false;
  }
  src->data = src->buffer;
  return true;
}

void OpenTextMemory(TextSource *src, const void *bytes, size_t size)
{
  *src = TextSource();
  src->data = static_cast<const unsigned char *>(bytes);
  src->size = size;
}

void RewindText(TextSource *src)
{
  src->pos = 0;
  if (src->file != nullptr) {
    rewind(src->file);
    src->size = 0;
  }
}

void CloseText(TextSource *src)
{
  if (src->file != nullptr)
    fclose(src->file);
  free(src->buffer);
  *src = TextSource();
}

// ReadLineFrom's rules on whole runs of the window at a time, for speed.
void ReadLine(TextSource *src, char *line)
{
  int length = 0;
  size_t budget = kLineSize - 1;  // bytes this call may still consume
  while (budget > 0) {
    if (src->pos == src->size && !Refill(src)) {
      gParse.atFileEnd = true;
      break;
    }
    const unsigned char *p = src->data + src->pos;
    size_t available = src->size - src->pos < budget ? src->size - src->pos : budget;
    if (length == 0) {
      size_t skipped = 0;
      while (skipped < available && IsLineBreak(p[skipped]))
        ++skipped;
      src->pos += skipped;
      budget -= skipped;
      if (skipped == available)
        continue;
      p += skipped;
      available -= skipped;
    }
    const size_t run = static_cast<size_t>(FindLineBreak(p, available) - p);
    memcpy(line + length, p, run);
    length += static_cast<int>(run);
    src->pos += run;
    budget -= run;
    if (run < available) {  // the line break that ends the line is consumed
      ++src->pos;
      break;
    }
  }
  line[length] = '\0';
}

void ParseLine(FILE *fp, char *line)
{
  ReadLineFrom([fp]() { return getc(fp); }, line);
}
