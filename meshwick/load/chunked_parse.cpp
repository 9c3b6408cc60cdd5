// Both passes over an OBJ file on several threads: the file is cut into
// chunks that begin where a line of the one-thread reader surely begins, each
// chunk is read on its own through the same line reader, and the few rules
// that depend on what came before (counts, groups, the zero-based fix,
// relative indices, the last "mtllib") are settled afterwards from short
// chunk summaries, in file order, so that every array, count, flag and
// message comes out as the one-thread passes make them. On two threads the
// chunks are rather read once each, into arrays of their own, and then
// joined (chunk_join.cpp).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "meshwick/load/chunked_parse.h"
#include "meshwick/load/one_pass.h"

size_t gChunkBytes = 0;

namespace {

// Below this size the threads cost more than they gain.
const size_t kChunkedFileSize = 512u << 10;
// Chunks of at least this much, so that a thread's start pays for itself.
const size_t kLeastChunkBytes = 256u << 10;
// The two passes cut a file into this many chunks per thread, taken by
// whichever thread is free: some chunks' lines cost more, and some cores
// are slower at times. The v/vt/vn sphere on 15 cores 41.4 to 35.0 ms by
// the median, on eight 51.7 to 46.0, on four 83.2 to 76.4; the quads the same.
const size_t kChunksPerThread = 3;

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// Whether a call of the line reader surely begins at i + 1: byte i is a "\n"
// after text, and a line break after text lies at most a line's budget less
// two bytes before it. A call begins at that break or just after it, and so
// the call holding byte i - 1 has the budget to reach byte i and end there.
// bytes holds the file from offset base on, at least a line's budget before
// i where the file has it.
bool LineSurelyBeginsAfter(const char *bytes, size_t i, size_t base)
{
    if (bytes[i] != '\n' || base + i == 0 || IsBreak(bytes[i - 1]))
        return false;
    if (base + i <= kLineBudget - 1)
        return true;  // the first call begins at byte 0, near enough
    for (size_t b = i - 2; b + kLineBudget - 1 >= i && b >= 1; --b)
        if (IsBreak(bytes[b]) && !IsBreak(bytes[b - 1]))
            return true;
    return false;
}

// Bytes [from, to) of the file; false when they cannot all be read.
bool ReadBytes(int fd, size_t from, size_t to, FlatList<char> *bytes)
{
    if (!bytes->Resize(to - from))
        return false;
    size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t got = pread(fd, bytes->begin() + done, bytes->size() - done, static_cast<off_t>(from + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The first sure line start at or after first and before limit, or limit
// when there is none; the bytes are read in growing windows from a line's
// budget before first on. False when they cannot be read.
bool SureLineStart(int fd, size_t first, size_t limit, size_t *start)
{
    const size_t from = first > kLineBudget + 1 ? first - kLineBudget - 1 : 0;
    FlatList<char> bytes;
    for (size_t window = 4u << 10;; window *= 2) {
        const size_t to = std::min(limit, first + window);
        if (!ReadBytes(fd, from, to, &bytes))
            return false;
        for (size_t i = first - 1 - from; i + 1 < to - from; ++i)
            if (LineSurelyBeginsAfter(bytes.begin(), i, from)) {
                *start = from + i + 1;
                return true;
            }
        if (to == limit) {
            *start = limit;
            return true;
        }
    }
}

// The chunk starts: the first at 0, the others at the first sure line start
// from each nominal cut on, those that find none before the next cut dropped.
// False when they cannot be read or memory runs out.
bool FindChunkStarts(int fd, size_t size, const FlatList<size_t> &cuts, FlatList<size_t> *starts)
{
    if (!starts->Append(0))
        return false;
    for (size_t i = 0; i < cuts.size(); ++i) {
        const size_t first = std::max(cuts[i], starts->back() + 1);
        const size_t limit = i + 1 < cuts.size() ? cuts[i + 1] : size;
        if (first >= limit)
            continue;
        size_t start;
        if (!SureLineStart(fd, first, limit, &start))
            return false;
        if (start < limit && !starts->Append(start))
            return false;
    }
    return true;
}

// A line costs a single pass about as much as nine of its fields (the
// numbers of an element, the references' fields of a face: about as many as
// its spaces and slashes). One thread took 76 ns a line for quads of plain
// references, 105 for triangles of three fields each and 66-76 for elements.
const long long kLineCost = 9;
// Bytes that cannot be read cost as those of 30-byte vertex lines.
const double kUnreadCostPerByte = static_cast<double>(kLineCost + 3) / 30;
// The samples of a file that tell how its lines' costs spread over it.
const size_t kCostSamples = 32, kCostSampleBytes = 16u << 10;

// The cost per byte of the whole lines in bytes [from, to) of the file.
double CostPerByte(int fd, size_t from, size_t to)
{
    FlatList<char> bytes;
    if (!ReadBytes(fd, from, to, &bytes))
        return kUnreadCostPerByte;
    const char *text = bytes.begin(), *end = text + bytes.size();
    const char *line = from == 0 ? text : static_cast<const char *>(memchr(text, '\n', bytes.size()));
    long long cost = 0, counted = 0;
    while (line != nullptr && line < end) {
        line += *line == '\n';
        const char *lineEnd = static_cast<const char *>(memchr(line, '\n', static_cast<size_t>(end - line)));
        if (lineEnd == nullptr)
            break;
        cost += kLineCost + std::count_if(line, lineEnd, [](char c) { return c == ' ' || c == '/'; });
        counted += lineEnd - line + 1;
        line = lineEnd;
    }
    return counted > 0 ? static_cast<double>(cost) / static_cast<double>(counted) : kUnreadCostPerByte;
}

// Where a single pass over the bytes before it would take about as long as
// over those after it, by samples of the file; each side keeps at least
// kLeastChunkBytes.
size_t BalancedCut(int fd, size_t size)
{
    const auto begin = [size](size_t k) { return size * k / kCostSamples; };  // of sample k's stretch
    double costs[kCostSamples];
    double total = 0;
    for (size_t k = 0; k < kCostSamples; ++k) {
        const size_t from = begin(k), to = begin(k + 1);
        costs[k] = CostPerByte(fd, from, std::min(to, from + kCostSampleBytes)) * static_cast<double>(to - from);
        total += costs[k];
    }
    double before = 0;
    size_t cut = size / 2;
    for (size_t k = 0; k < kCostSamples; ++k) {
        const size_t from = begin(k), to = begin(k + 1);
        if (before + costs[k] >= total / 2) {
            cut = from + static_cast<size_t>(static_cast<double>(to - from) * (total / 2 - before) / costs[k]);
            break;
        }
        before += costs[k];
    }
    return std::min(std::max(cut, kLeastChunkBytes), size - kLeastChunkBytes);
}

// The nominal cuts of the chunks: for chunks read once on two threads, the
// one that balances their costs; else every chunkBytes. False when memory
// runs out.
bool NominalCuts(int fd, size_t size, size_t chunkBytes, int threads, FlatList<size_t> *cuts)
{
    if (gChunkBytes == 0 && ChunksAreReadOnce(threads) && size > chunkBytes)
        return cuts->Append(BalancedCut(fd, size));
    for (size_t cut = chunkBytes; cut < size; cut += chunkBytes)
        if (!cuts->Append(cut))
            return false;
    return true;
}

// The positions' entries of references [from, to) copied into list, as far
// as the lists have slots.
void CopyPositions(const Mesh *mesh, int slots, int *list, int from, int to)
{
    const int end = std::min(to, slots);
    if (from < end)
        memcpy(list + from, mesh->coordIndex + from, static_cast<size_t>(end - from) * sizeof(int));
}

// The lists a face line from reference first on gave other entries than the
// positions' written from here on, with the chunk's entries before the line;
// whether there were any, and the line must be read again.
bool StopFollowingInChunk(TextChunk *chunk, const Mesh *mesh, Mesh *into, int first)
{
    bool ended = false;
    for (int k = 1; k < 3; ++k) {
        if (!chunk->follows[k] || ListIsOwn(chunk->state, k))
            continue;
        int *list = IndexListOf(*mesh, k);
        CopyPositions(mesh, chunk->state.coordSlots, list, chunk->startCounts[3], first);
        *IndexList(into, k) = list;
        chunk->follows[k] = false;
        ended = true;
    }
    return ended;
}

// A "usemtl" at coordCount of the chunk's references named name; false when
// memory runs out.
bool AddMaterialUse(TextChunk *chunk, int coordCount, const char *name)
{
    const size_t at = chunk->names.size(), length = strlen(name) + 1;
    if (!chunk->names.Resize(at + length))
        return false;
    memcpy(&chunk->names[at], name, length);
    return chunk->uses.Append({coordCount, at});
}

// The ways a chunk is read: counted, filled into the mesh's arrays at its
// counts, or read once into arrays of its own.
enum ChunkPass { kCountingPass, kFillingPass, kSinglePass };

// One chunk through the line reader of the one-thread passes, on a range of
// the file: a chunk begins where a call of the reader begins and ends just
// after a "\n" or at the file's end, so it gives the same lines. A filling
// pass that leaves followers writes through a record of its own, without the
// lists the chunk has given only the positions' entries so far. A single pass
// stops where it cannot serve, or another chunk's could not (unfitSeen).
void ParseChunk(int fd, TextChunk *chunk, const Mesh *mesh, ChunkPass pass, bool leavesFollowers,
                std::atomic<bool> *unfitSeen)
{
    TextSource src;
    OpenTextRange(&src, fd, static_cast<off_t>(chunk->begin), static_cast<off_t>(chunk->end), chunk->buffer);
    char name[kTokenSize];
    ParseState *st = &chunk->state;
    Mesh own = *mesh;
    Mesh *into = pass == kSinglePass ? &chunk->arrays : &own;
    GrowingMesh g = {into, st, {0, 0, 0}, 0, {false, false, false}};
    chunk->unfit = pass == kSinglePass && !StartArrays(&g, chunk->end - chunk->begin);
    for (int k = 0; k < 3; ++k) {
        chunk->follows[k] = k > 0 && pass == kFillingPass && leavesFollowers && *IndexList(&own, k) != nullptr;
        if (chunk->follows[k])
            *IndexList(&own, k) = nullptr;
    }
    const auto readLine = [&](char *line, size_t length) {
        const int first = st->coordCount;
        if (pass == kSinglePass && (!MakeRoom(&g, length) || unfitSeen->load(std::memory_order_relaxed))) {
            chunk->unfit = true;
            return false;
        }
        st->texCoordsOwn = st->normalsOwn = true;
        int pos;
        switch (ParseElementLine(line, length, st, into, &pos)) {
        case kFace:
            if (pass == kSinglePass) {
                chunk->unfit = st->zeroFix != 0 || st->relativeSeen || !ReadFaceIntoNewLists(&g, line, length, first);
            } else if (StopFollowingInChunk(chunk, mesh, into, first)) {
                st->coordCount = first;
                ParseElementLine(line, length, st, into, &pos);
            }
            break;
        case kUseMaterial:
            if (pass != kCountingPass)
                ParseName(line, &pos, name);
            if (!AddMaterialUse(chunk, st->coordCount, pass != kCountingPass ? name : "")) {
                chunk->readError = ENOMEM;
                chunk->unfit = true;  // ends the pass; the read error tells it why
            }
            break;
        case kMaterialLibrary:
            ParseName(line, &pos, name);
            chunk->namesLibrary = true;
            memcpy(chunk->library, name, sizeof name);
            break;
        default:
            break;
        }
        return !chunk->unfit;
    };
    if (!chunk->unfit)
        ForEachLine(&src, readLine);
    if (pass == kSinglePass)
        std::copy(g.follows, g.follows + 3, chunk->follows);
    if (chunk->unfit)
        unfitSeen->store(true, std::memory_order_relaxed);
    chunk->readError = chunk->readError != 0 ? chunk->readError : src.readError;
    chunk->zeroSeen = st->zeroFix != 0;
}

// False when a chunk could not be read whole (an error, a file that shrank,
// no memory), or read once where that cannot serve: the pass is then left to
// the one-thread reader, or the load to the two passes.
bool RunChunks(ChunkedText *text, int threads, Mesh *mesh, ChunkPass pass)
{
    RecordArray<TextChunk> &chunks = text->chunks;
    const int n = static_cast<int>(chunks.size());
    const int workers = std::min(threads, n);
    std::atomic<bool> unfitSeen{false};
    std::atomic<int> next{0};  // chunks go to whichever thread is free
    RunInParallel(workers, [&](int) {
        for (int c; (c = next.fetch_add(1)) < n;) {
            ParseChunk(text->fd, &chunks[static_cast<size_t>(c)], mesh, pass, text->leavesFollowers, &unfitSeen);
        }
    });
    return !unfitSeen.load() &&
           std::none_of(chunks.begin(), chunks.end(), [](const TextChunk &c) { return c.readError != 0; });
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

// The chunk starts where the counts of the chunks before it stand; its own are added to them.
void PlaceChunk(TextChunk *chunk, int counts[4])
{
    std::copy(counts, counts + 4, chunk->startCounts);
    int own[4];
    GetCounts(chunk->state, own);
    for (int k = 0; k < 4; ++k)
        counts[k] += own[k];
}

// Whether a relative field with the largest margin gives an index: the
// margin plus the count before the chunk plus zeroFix above 0.
bool MarginGivesIndex(long long margin, int countBefore, int zeroFix) { return margin + countBefore + zeroFix > 0; }

void ResetSummary(TextChunk *chunk)
{
    chunk->uses.clear();
    chunk->names.clear();
    chunk->namesLibrary = false;
    chunk->readError = 0;
}

// A chunk's state and summary as a pass over it begins: counts from 0.
void BeginChunkPass(TextChunk *chunk)
{
    chunk->state = ParseState();
    chunk->state.relativeDeferred = true;
    for (auto &slot : chunk->state.relativeMargin)
        slot[0] = slot[1] = LLONG_MIN / 4;
    ResetSummary(chunk);
}

// Each chunk's buffer, in chunk order, in the block of them all.
void PlaceChunkBuffers(ChunkedText *text)
{
    unsigned char *next = text->buffers.begin();
    for (TextChunk &chunk : text->chunks) {
        chunk.buffer = next;
        next += TextRangeBufferSize(static_cast<off_t>(chunk.begin), static_cast<off_t>(chunk.end));
    }
}

}  // namespace

void SettleChunkGroups(LoadState *load, const RecordArray<TextChunk> &chunks, Mesh *mesh, bool countedFromFileStart)
{
    int lastCoordCount = -1;
    for (const TextChunk &chunk : chunks) {
        for (const MaterialUse &use : chunk.uses)
            if (UseMaterialAt(load, use.coordCount + (countedFromFileStart ? 0 : chunk.startCounts[3]),
                              &chunk.names[use.nameAt], mesh, &lastCoordCount))
                SayIgnoredPart();
        if (chunk.namesLibrary)
            NameMaterialLibrary(load, chunk.library);
    }
    CloseLastGroup(*load, mesh, lastCoordCount);
}

bool PrepareChunks(const char *filename, int threads, ChunkedText *text)
{
    *text = ChunkedText();
    // Looked at before it is opened: a file left to one thread is opened once per pass.
    struct stat before;
    if (threads < 2 || stat(filename, &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    // Counts stay below the cap of one pass when every counted thing takes a byte.
    const size_t size = static_cast<size_t>(before.st_size);
    if ((gChunkBytes == 0 && size < kChunkedFileSize) || size >= static_cast<size_t>(INT_MAX / 3))
        return false;
    text->fd = OpenRegularFileDescriptor(filename, &text->info);
    if (text->fd < 0)
        return false;
    text->size = size;
    const size_t chunks = static_cast<size_t>(threads) * (ChunksAreReadOnce(threads) ? 1 : kChunksPerThread);
    const size_t chunkBytes = gChunkBytes > 0 ? gChunkBytes : std::max(kLeastChunkBytes, size / chunks + 1);
    FlatList<size_t> cuts, starts;
    // The file must end where its size says (files under /proc say 0 and go on).
    char past;
    bool ready = static_cast<size_t>(text->info.st_size) == size &&
                 pread(text->fd, &past, 1, static_cast<off_t>(size)) == 0 &&
                 NominalCuts(text->fd, size, chunkBytes, threads, &cuts) &&
                 FindChunkStarts(text->fd, size, cuts, &starts) && text->chunks.Make(starts.size());
    size_t bufferBytes = 0;
    for (size_t i = 0; ready && i < starts.size(); ++i) {
        TextChunk &chunk = text->chunks[i];
        chunk.begin = starts[i];
        chunk.end = i + 1 < starts.size() ? starts[i + 1] : size;
        bufferBytes += TextRangeBufferSize(static_cast<off_t>(chunk.begin), static_cast<off_t>(chunk.end));
    }
    ready = ready && text->buffers.Make(bufferBytes);
    if (ready)
        PlaceChunkBuffers(text);
    if (!ready)
        FreeChunkedText(text);
    return ready;
}

int ReopenChunkedText(const char *filename, ChunkedText *text)
{
    struct stat now;
    const int fd = OpenRegularFileDescriptor(filename, &now);
    if (fd < 0)
        return -1;
    const struct stat &then = text->info;
#ifdef _WIN32
    // Windows' stat has no file number and whole seconds only.
    const bool same = now.st_dev == then.st_dev && now.st_size == then.st_size && now.st_mtime == then.st_mtime;
#else
    const bool same = now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
                      now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
#endif
    if (!same) {
        close(fd);
        return 0;
    }
    close(text->fd);
    text->fd = fd;
    return 1;
}

void FreeChunkedText(ChunkedText *text)
{
    if (text->fd >= 0)
        close(text->fd);
    text->fd = -1;
    text->chunks.Make(0);
    text->buffers.Make(0);
}

bool CountOBJInChunks(LoadState *load, ChunkedText *text, int threads, Mesh *mesh)
{
    for (TextChunk &chunk : text->chunks)
        BeginChunkPass(&chunk);
    if (!RunChunks(text, threads, mesh, kCountingPass))
        return false;
    ParseState *parse = &load->parse;
    int counts[4] = {0, 0, 0, 0};
    int zeroFix = parse->zeroFix;
    for (TextChunk &chunk : text->chunks) {
        const ParseState &st = chunk.state;
        const long long(&margin)[2][2] = st.relativeMargin;
        parse->hasTexCoordIndices = parse->hasTexCoordIndices || st.hasTexCoordIndices ||
                                    MarginGivesIndex(margin[0][0], counts[1], zeroFix) ||
                                    MarginGivesIndex(margin[0][1], counts[1], 1);
        parse->hasNormalIndices = parse->hasNormalIndices || st.hasNormalIndices ||
                                  MarginGivesIndex(margin[1][0], counts[2], zeroFix) ||
                                  MarginGivesIndex(margin[1][1], counts[2], 1);
        zeroFix = zeroFix != 0 || chunk.zeroSeen ? 1 : 0;
        PlaceChunk(&chunk, counts);
    }
    parse->zeroFix = zeroFix;
    SetCounts(parse, counts);
    SettleChunkGroups(load, text->chunks, mesh, false);
    parse->atFileEnd = true;
    return true;
}

// The flags of the chunks' face lines added to the load's.
void AddChunkFlags(const RecordArray<TextChunk> &chunks, ParseState *parse)
{
    for (const TextChunk &chunk : chunks) {
        parse->hasTexCoordIndices = parse->hasTexCoordIndices || chunk.state.hasTexCoordIndices;
        parse->hasNormalIndices = parse->hasNormalIndices || chunk.state.hasNormalIndices;
    }
}

bool FillOBJInChunks(LoadState *load, ChunkedText *text, int threads, Mesh *mesh, FollowingLists *unwritten)
{
    for (TextChunk &chunk : text->chunks) {
        chunk.state = load->parse;
        SetCounts(&chunk.state, chunk.startCounts);
        ResetSummary(&chunk);
    }
    if (!RunChunks(text, threads, mesh, kFillingPass))
        return false;
    AddChunkFlags(text->chunks, &load->parse);
    int counts[4];
    GetCounts(text->chunks.back().state, counts);
    SetCounts(&load->parse, counts);
    SettleChunkGroups(load, text->chunks, mesh, true);
    load->parse.atFileEnd = true;
    const auto leftByAll = [&](int k) {
        return std::all_of(text->chunks.begin(), text->chunks.end(), [k](const TextChunk &c) { return c.follows[k]; });
    };
    *unwritten = {leftByAll(1), leftByAll(2)};
    return true;
}

void WriteFollowedEntries(const ChunkedText &text, int threads, Mesh *mesh)
{
    const RecordArray<TextChunk> &chunks = text.chunks;
    const int n = static_cast<int>(chunks.size());
    const int workers = std::min(threads, n);
    RunInParallel(workers, [&](int worker) {
        for (int c = worker; c < n; c += workers) {
            const TextChunk &chunk = chunks[static_cast<size_t>(c)];
            for (int k = 1; k < 3; ++k)
                if (chunk.follows[k] && *IndexList(mesh, k) != nullptr)
                    CopyPositions(mesh, chunk.state.coordSlots, *IndexList(mesh, k), chunk.startCounts[3],
                                  chunk.state.coordCount);
        }
    });
}

bool ReadChunksOnce(ChunkedText *text, int threads)
{
    for (TextChunk &chunk : text->chunks)
        BeginChunkPass(&chunk);
    Mesh none = Mesh();
    const bool read = RunChunks(text, threads, &none, kSinglePass);
    if (!read)
        FreeChunkArrays(&text->chunks);
    return read;
}

void CountChunksReadOnce(LoadState *load, ChunkedText *text, Mesh *mesh)
{
    AddChunkFlags(text->chunks, &load->parse);
    int counts[4] = {0, 0, 0, 0};
    for (TextChunk &chunk : text->chunks)
        PlaceChunk(&chunk, counts);
    SetCounts(&load->parse, counts);
    SettleChunkGroups(load, text->chunks, mesh, false);
    load->parse.atFileEnd = true;
}
