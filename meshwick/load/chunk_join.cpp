// The arrays of chunks read once joined into the mesh's: the first chunk's
// grown to hold them all, the others' copied in after it on the load's
// threads, and the lists a chunk did not make written as the two passes
// would have written them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "meshwick/load/chunked_parse.h"
#include "meshwick/load/one_pass.h"

void FreeChunkArrays(RecordArray<TextChunk> *chunks)
{
    for (TextChunk &chunk : *chunks) {
        FreeMeshArrays(&chunk.arrays);
        chunk.arrays = Mesh();
    }
}

namespace {

const bool kNoneTaken[3] = {false, false, false};

// Whether a chunk read once gives list k only the positions' entries: it
// made no such list, and followed them or has no references.
bool GaveOnlyPositions(const TextChunk &chunk, int k)
{
    return IndexListOf(chunk.arrays, k) == nullptr && (chunk.follows[k] || chunk.state.coordCount == 0);
}

// One stretch of the joined arrays: count elements of size bytes copied from
// from, or (terminators) -1 where the positions at from hold -1 and 0 elsewhere.
struct JoinStretch {
    char *to;
    const char *from;
    size_t count, size;
    bool terminators;
};
// A chunk's stretches: its three element arrays and three index lists.
const size_t kStretchesPerChunk = 6;

void CopyStretch(const JoinStretch &s, size_t first, size_t last)
{
    if (!s.terminators) {
        memcpy(s.to + first * s.size, s.from + first * s.size, (last - first) * s.size);
        return;
    }
    int *to = reinterpret_cast<int *>(s.to);
    const int *positions = reinterpret_cast<const int *>(s.from);
    for (size_t i = first; i < last; ++i)
        to[i] = positions[i] == -1 ? -1 : 0;
}

// The stretches shared out by their bytes, a run of them for each worker:
// the chunks differ in size, and the first has nearly nothing to copy.
void CopyStretches(const JoinStretch *stretches, size_t count, int workers)
{
    size_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += stretches[i].count * stretches[i].size;
    RunInParallel(workers, [&](int w) {
        const size_t from = total * static_cast<size_t>(w) / static_cast<size_t>(workers);
        const size_t to = total * static_cast<size_t>(w + 1) / static_cast<size_t>(workers);
        size_t at = 0;
        for (size_t i = 0; i < count; ++i) {
            const JoinStretch &s = stretches[i];
            const size_t bytes = s.count * s.size, begin = std::max(from, at), end = std::min(to, at + bytes);
            if (begin < end)
                CopyStretch(s, (begin - at) / s.size, (end - at) / s.size);
            at += bytes;
        }
    });
}

// A chunk's part of the mesh's arrays, at its starting counts, from its own
// arrays (the first chunk's are the mesh's already, and so are the lists
// taken from this one); a list it did not make holds the positions' entries
// where it followed them, and otherwise 0 at each reference and -1 at each
// polygon's end, as the two passes leave it. At most kStretchesPerChunk
// are added at stretches + *count.
void AddChunkStretches(const TextChunk &chunk, Mesh *mesh, bool isFirst, const bool taken[3], JoinStretch *stretches,
                       size_t *count)
{
    const Mesh &own = chunk.arrays;
    const int *start = chunk.startCounts;
    const auto add = [&](void *to, const void *from, int elements, size_t size, bool terminators) {
        if (elements > 0)
            stretches[(*count)++] = {static_cast<char *>(to), static_cast<const char *>(from),
                                     static_cast<size_t>(elements), size, terminators};
    };
    const ParseState &st = chunk.state;
    const int *positions = taken[0] ? mesh->coordIndex + start[3] : own.coordIndex;  // the chunk's entries
    if (!isFirst) {
        add(mesh->vertices + start[0], own.vertices, st.vertCount, sizeof(vec3), false);
        add(mesh->textureCoords + start[1], own.textureCoords, st.texCount, sizeof(vec2), false);
        add(mesh->vertexNormals + start[2], own.vertexNormals, st.normalsCount, sizeof(vec3), false);
        if (!taken[0])
            add(mesh->coordIndex + start[3], own.coordIndex, st.coordCount, sizeof(int), false);
    }
    for (int k = 1; k < 3; ++k) {
        int *list = *IndexList(mesh, k);
        const int *ownList = IndexListOf(own, k);
        if (list != nullptr && !taken[k] && !(isFirst && ownList != nullptr))
            add(list + start[3], ownList != nullptr ? ownList : positions, st.coordCount, sizeof(int),
                ownList == nullptr && !chunk.follows[k]);
    }
}

// The mesh's reference lists (those of lists) that the second of two chunks
// holds more of than the first: the second's grown in place (its pages are
// mapped already) and its entries moved up behind the first's, copied in
// front of them, which costs less than as many fresh pages. The first chunk
// takes each such list, and taken[k] says so. A list that cannot grow, or
// that the first chunk lacks while it has references, is joined as usual.
void GiveLongerListsToFirst(RecordArray<TextChunk> *chunks, const bool lists[3], bool taken[3])
{
    std::fill(taken, taken + 3, false);
    if (chunks->size() != 2)
        return;
    Mesh &first = (*chunks)[0].arrays, &second = (*chunks)[1].arrays;
    const size_t before = static_cast<size_t>((*chunks)[0].state.coordCount);
    const size_t own = static_cast<size_t>((*chunks)[1].state.coordCount);
    for (int k = 0; k < 3; ++k) {
        int **from = IndexList(&first, k), **to = IndexList(&second, k);
        if (!lists[k] || *to == nullptr || own <= before || (*from == nullptr && before > 0))
            continue;
        int *list = static_cast<int *>(realloc(*to, (before + own + 1) * sizeof(int)));
        if (list == nullptr)
            continue;
        memmove(list + before, list, own * sizeof(int));
        if (before > 0)
            memcpy(list, *from, before * sizeof(int));
        list[before + own] = 0;
        free(*from);
        *from = list;
        *to = nullptr;
        taken[k] = true;
    }
}

// The first chunk's arrays grown into the mesh's, and the lists the mesh
// needs that it did not make; false when memory runs out.
bool TakeFirstArrays(const ParseState &parse, Mesh *first, Mesh *mesh, const bool lists[3])
{
    const size_t references = static_cast<size_t>(parse.coordCount) + 1;
    bool taken = FitElementArrays(parse, first);
    mesh->vertices = first->vertices;
    mesh->textureCoords = first->textureCoords;
    mesh->vertexNormals = first->vertexNormals;
    for (int k = 0; k < 3; ++k) {
        int **list = IndexList(mesh, k), **own = IndexList(first, k);
        if (!lists[k]) {
            *list = nullptr;
            continue;
        }
        bool fitted = *own == nullptr || FitBlock(reinterpret_cast<void **>(own), references, sizeof(int));
        *list = *own != nullptr ? *own : static_cast<int *>(malloc(references * sizeof(int)));
        fitted = fitted && *list != nullptr;
        if (fitted)
            (*list)[references - 1] = 0;
        taken = taken && fitted;
    }
    return taken;
}

}  // namespace

bool JoinChunksReadOnce(LoadState *load, ChunkedText *text, int threads, Mesh *mesh, FollowingLists leavable,
                        FollowingLists *leftOut)
{
    RecordArray<TextChunk> &chunks = text->chunks;
    ParseState *parse = &load->parse;
    const auto leftOutOf = [&](int k, bool has, bool leave) {
        return has && leave &&
               std::all_of(chunks.begin(), chunks.end(), [k](const TextChunk &c) { return GaveOnlyPositions(c, k); });
    };
    *leftOut = {leftOutOf(1, parse->hasTexCoordIndices, leavable.texCoords),
                leftOutOf(2, parse->hasNormalIndices, leavable.normals)};
    const bool lists[3] = {true, parse->hasTexCoordIndices && !leftOut->texCoords,
                           parse->hasNormalIndices && !leftOut->normals};
    bool taken[3];
    GiveLongerListsToFirst(&chunks, lists, taken);
    if (!TakeFirstArrays(*parse, &chunks[0].arrays, mesh, lists)) {
        chunks[0].arrays = Mesh();  // what it held is the mesh's now
        FreeChunkArrays(&chunks);
        return false;
    }
    const std::unique_ptr<JoinStretch[]> stretches(new (std::nothrow) JoinStretch[chunks.size() * kStretchesPerChunk]);
    if (stretches != nullptr) {
        size_t count = 0;
        for (size_t c = 0; c < chunks.size(); ++c)
            AddChunkStretches(chunks[c], mesh, c == 0, c == 1 ? taken : kNoneTaken, stretches.get(), &count);
        CopyStretches(stretches.get(), count, threads);
    }
    chunks[0].arrays = Mesh();  // the mesh's now
    FreeChunkArrays(&chunks);
    if (stretches == nullptr)
        return false;
    load->mtlNames = static_cast<char **>(AllocateBlock(mesh->groupCount + 1, sizeof(char *), kZeroedBlock, "LoadOBJ"));
    mesh->coordStarts = static_cast<int *>(AllocateBlock(mesh->groupCount + 2, sizeof(int), kZeroedBlock, "LoadOBJ"));
    if (load->mtlNames == nullptr || mesh->coordStarts == nullptr)
        return false;
    SizeSlotsToCounts(parse, mesh->groupCount);
    mesh->groupCount = 0;
    SettleChunkGroups(load, chunks, mesh, false);
    return true;
}
