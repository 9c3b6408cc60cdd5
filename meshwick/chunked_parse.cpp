// Both passes over an OBJ file held in memory, on several threads: the file
// is cut into chunks that begin where a line surely begins, each chunk is
// read on its own, and the few rules that depend on what came before (counts,
// groups, the zero-based fix, the last "mtllib") are settled afterwards from
// short chunk summaries, in file order, so that every array, count, flag and
// message comes out as the one-thread passes make them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "meshwick/chunked_parse.h"

size_t gChunkBytes = 0;

namespace {

// Below this size the threads cost more than they gain.
const size_t kChunkedFileSize = 1u << 20;
// Per thread at least this much, so that a thread's start pays for itself.
const size_t kLeastChunkBytes = 256u << 10;

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// Whether a call of the line reader surely begins at i + 1: byte i is a "\n"
// after text, and a line break after text lies at most a line's budget less
// two bytes before it. A call begins at that break or just after it, and so
// the call holding byte i - 1 has the budget to reach byte i and end there.
bool LineSurelyBeginsAfter(const char *bytes, size_t i)
{
  if (bytes[i] != '\n' || i == 0 || IsBreak(bytes[i - 1]))
    return false;
  if (i <= kLineBudget - 1)
    return true;  // the first call begins at byte 0, near enough
  for (size_t b = i - 2; b + kLineBudget - 1 >= i && b >= 1; --b)
    if (IsBreak(bytes[b]) && !IsBreak(bytes[b - 1]))
      return true;
  return false;
}

// The chunk starts: the first at 0, the others at the first sure line start
// from each nominal cut on, those that find none before the next cut dropped.
std::vector<size_t> ChunkStarts(const char *bytes, size_t size, size_t chunkBytes)
{
  std::vector<size_t> starts = {0};
  for (size_t cut = chunkBytes; cut < size; cut += chunkBytes) {
    const size_t limit = std::min(size, cut + chunkBytes);
    size_t i = std::max(cut, starts.back() + 1) - 1;
    while (i + 1 < limit && !LineSurelyBeginsAfter(bytes, i)) {
      const void *lf = memchr(bytes + i + 1, '\n', limit - i - 1);
      if (lf == nullptr) {
        i = limit;
        break;
      }
      i = static_cast<size_t>(static_cast<const char *>(lf) - bytes);
    }
    if (i + 1 < limit)
      starts.push_back(i + 1);
  }
  return starts;
}

// The line reader's rules on [begin, end), a chunk that begins where a call
// of the reader begins and ends just after a "\n" or at the file's end (where
// one byte is left for a NUL). Each line is NUL-terminated in place and
// handed to take with its length; a line cut by the budget is copied.
template <class Take>
void ForEachLine(char *begin, char *end, Take take)
{
  char spare[kLineSize];
  char *p = begin;
  const char *cr = static_cast<const char *>(memchr(p, '\r', static_cast<size_t>(end - p)));
  if (cr == nullptr)
    cr = end;
  while (p < end) {
    size_t budget = kLineBudget;
    while (p < end && budget > 0 && IsBreak(*p)) {
      ++p;
      --budget;
    }
    if (p == end || budget == 0)
      continue;  // an empty line changes nothing
    if (cr < p) {
      cr = static_cast<const char *>(memchr(p, '\r', static_cast<size_t>(end - p)));
      if (cr == nullptr)
        cr = end;
    }
    const size_t available = std::min(static_cast<size_t>(end - p), budget);
    size_t run;
    if (static_cast<size_t>(end - p) >= kLineBudget) {
      run = RunBeforeNewline(reinterpret_cast<const unsigned char *>(p));
    } else {
      const void *lf = memchr(p, '\n', available);
      run = lf != nullptr ? static_cast<size_t>(static_cast<char *>(const_cast<void *>(lf)) - p) : available;
    }
    run = std::min(std::min(run, available), static_cast<size_t>(cr - p));
    if (run < budget) {
      // Ended by a line break, or by the file's end (whose spare byte takes the NUL).
      const char saved = p[run];
      p[run] = '\0';
      take(p, run);
      p[run] = saved;
      p += run < static_cast<size_t>(end - p) ? run + 1 : run;
    } else {
      memcpy(spare, p, run);
      spare[run] = '\0';
      take(spare, run);
      p += run;
    }
  }
}

void ParseChunk(char *bytes, TextChunk *chunk, Mesh *mesh, bool filling)
{
  char name[kTokenSize];
  ParseState *st = &chunk->state;
  ForEachLine(bytes + chunk->begin, bytes + chunk->end, [&](char *line, size_t length) {
    int pos;
    switch (ParseElementLine(line, length, st, mesh, &pos)) {
    case kUseMaterial:
      if (filling)
        ParseName(line, &pos, name);
      chunk->uses.push_back({st->coordCount, filling ? name : ""});
      break;
    case kMaterialLibrary:
      ParseName(line, &pos, name);
      chunk->namesLibrary = true;
      chunk->library = name;
      break;
    default:
      break;
    }
  });
  chunk->zeroSeen = st->zeroFix != 0;
}

void SetCounts(ParseState *st, const int counts[4])
{
  st->vertCount = counts[0];
  st->texCount = counts[1];
  st->normalsCount = counts[2];
  st->coordCount = counts[3];
}

void GetCounts(const ParseState &st, int counts[4])
{
  counts[0] = st.vertCount;
  counts[1] = st.texCount;
  counts[2] = st.normalsCount;
  counts[3] = st.coordCount;
}

// Whether a relative field with the largest margin gives an index: the
// margin plus the count before the chunk plus zeroFix above 0.
bool MarginGivesIndex(long long margin, int countBefore, int zeroFix)
{
  return margin + countBefore + zeroFix > 0;
}

void RunChunks(ChunkedText *text, int threads, Mesh *mesh, bool filling)
{
  std::vector<TextChunk> &chunks = text->chunks;
  const int n = static_cast<int>(chunks.size());
  const int workers = std::min(threads, n);
  RunInParallel(workers, [&](int worker) {
    for (int c = worker; c < n; c += workers)
      ParseChunk(text->bytes, &chunks[static_cast<size_t>(c)], mesh, filling);
  });
}

// The pass's materials and groups in file order, as the one-thread pass
// meets them.
void SettleGroups(const std::vector<TextChunk> &chunks, Mesh *mesh, bool filling)
{
  int lastCoordCount = -1;
  for (const TextChunk &chunk : chunks) {
    for (const MaterialUse &use : chunk.uses)
      UseMaterialAt(filling ? use.coordCount : chunk.startCounts[3] + use.coordCount, use.name.c_str(), mesh,
                    &lastCoordCount);
    if (chunk.namesLibrary)
      NameMaterialLibrary(chunk.library.c_str());
  }
  CloseLastGroup(gParse.coordCount, mesh, lastCoordCount);
}

}  // namespace

bool ReadWholeForChunks(const char *filename, int threads, ChunkedText *text)
{
  *text = ChunkedText();
  // Looked at before it is opened: a file left to one thread is opened once per pass.
  struct stat before;
  if (threads < 2 || stat(filename, &before) != 0 || !S_ISREG(before.st_mode))
    return false;
  // Counts stay below the cap of one pass when every counted thing takes a byte.
  const size_t sizeBefore = static_cast<size_t>(before.st_size);
  if ((gChunkBytes == 0 && sizeBefore < kChunkedFileSize) || sizeBefore >= static_cast<size_t>(INT_MAX / 3))
    return false;
  const int fd = OpenRegularFileDescriptor(filename, &text->info);
  if (fd < 0)
    return false;
  const size_t size = static_cast<size_t>(text->info.st_size);
  if (size != sizeBefore) {
    close(fd);
    return false;
  }
  text->bytes = static_cast<char *>(AllocateBlock(size + 1, 1, "LoadOBJ"));
  if (text->bytes == nullptr) {
    close(fd);
    return false;
  }
  text->size = size;
  // Read in parallel parts; any shortfall or error leaves it to the one-thread
  // passes, which then report what they meet.
  const int parts = static_cast<int>(std::max<size_t>(1, std::min<size_t>(threads, size / kLeastChunkBytes)));
  std::vector<char> complete(static_cast<size_t>(parts), 0);
  RunInParallel(parts, [&](int part) {
    size_t at = size * static_cast<size_t>(part) / static_cast<size_t>(parts);
    const size_t end = size * static_cast<size_t>(part + 1) / static_cast<size_t>(parts);
    while (at < end) {
      const ssize_t got = pread(fd, text->bytes + at, end - at, static_cast<off_t>(at));
      if (got <= 0 && !(got < 0 && errno == EINTR))
        return;
      if (got > 0)
        at += static_cast<size_t>(got);
    }
    complete[static_cast<size_t>(part)] = 1;
  });
  char extra;
  const bool whole = std::all_of(complete.begin(), complete.end(), [](char c) { return c != 0; }) &&
                     pread(fd, &extra, 1, static_cast<off_t>(size)) == 0;
  close(fd);
  if (!whole) {
    FreeChunkedText(text);
    return false;
  }
  text->bytes[size] = '\0';
  const size_t chunkBytes = gChunkBytes > 0 ? gChunkBytes : std::max(kLeastChunkBytes, size / threads + 1);
  for (size_t start : ChunkStarts(text->bytes, size, chunkBytes)) {
    if (!text->chunks.empty())
      text->chunks.back().end = start;
    text->chunks.emplace_back();
    text->chunks.back().begin = start;
  }
  text->chunks.back().end = size;
  return true;
}

int ReopenChunkedText(const char *filename, const ChunkedText *text)
{
  struct stat now;
  const int fd = OpenRegularFileDescriptor(filename, &now);
  if (fd < 0)
    return -1;
  close(fd);
  const struct stat &then = text->info;
  const bool same = now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
                    now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
  return same ? 1 : 0;
}

void FreeChunkedText(ChunkedText *text)
{
  free(text->bytes);
  text->bytes = nullptr;
  text->chunks.clear();
}

void CountOBJInChunks(ChunkedText *text, int threads, Mesh *mesh)
{
  for (TextChunk &chunk : text->chunks) {
    chunk.state = ParseState();
    chunk.state.relativeDeferred = true;
    for (auto &slot : chunk.state.relativeMargin)
      slot[0] = slot[1] = LLONG_MIN / 4;
    chunk.uses.clear();
    chunk.namesLibrary = false;
  }
  RunChunks(text, threads, mesh, false);
  int counts[4] = {0, 0, 0, 0};
  int zeroFix = gParse.zeroFix;
  for (TextChunk &chunk : text->chunks) {
    std::copy(counts, counts + 4, chunk.startCounts);
    const ParseState &st = chunk.state;
    const long long(&margin)[2][2] = st.relativeMargin;
    gParse.hasTexCoordIndices = gParse.hasTexCoordIndices || st.hasTexCoordIndices ||
                                MarginGivesIndex(margin[0][0], counts[1], zeroFix) ||
                                MarginGivesIndex(margin[0][1], counts[1], 1);
    gParse.hasNormalIndices = gParse.hasNormalIndices || st.hasNormalIndices ||
                              MarginGivesIndex(margin[1][0], counts[2], zeroFix) ||
                              MarginGivesIndex(margin[1][1], counts[2], 1);
    zeroFix = zeroFix != 0 || chunk.zeroSeen ? 1 : 0;
    int own[4];
    GetCounts(st, own);
    for (int k = 0; k < 4; ++k)
      counts[k] += own[k];
  }
  gParse.zeroFix = zeroFix;
  SetCounts(&gParse, counts);
  SettleGroups(text->chunks, mesh, false);
  gParse.atFileEnd = true;
}

void FillOBJInChunks(ChunkedText *text, int threads, Mesh *mesh)
{
  for (TextChunk &chunk : text->chunks) {
    chunk.state = gParse;
    SetCounts(&chunk.state, chunk.startCounts);
    chunk.uses.clear();
    chunk.namesLibrary = false;
  }
  RunChunks(text, threads, mesh, true);
  for (const TextChunk &chunk : text->chunks) {
    gParse.hasTexCoordIndices = gParse.hasTexCoordIndices || chunk.state.hasTexCoordIndices;
    gParse.hasNormalIndices = gParse.hasNormalIndices || chunk.state.hasNormalIndices;
  }
  int counts[4];
  GetCounts(text->chunks.back().state, counts);
  SetCounts(&gParse, counts);
  SettleGroups(text->chunks, mesh, true);
  gParse.atFileEnd = true;
}
