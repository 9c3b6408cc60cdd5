// The library's process-wide state and the release of its records.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/page_hints.h"
#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "meshwick/messages.h"

Mtl **gMaterials = nullptr;
char **gMtlNameList = nullptr;
char *gMtlLibName = nullptr;
ParseState gParse;

namespace {

// Blocks of these sizes are mapped whole when allocated. Threads that fill a
// small block share its one or two page tables, and their faults there wait
// for each other: on 15 threads such a step took four times its time in a
// fresh process. Larger blocks spread over many tables, and mapping them on
// one thread would hold up the threads that fill them; smaller ones are a
// few pages, not worth a system call.
const size_t kLeastMappedBytes = 64u << 10, kMostMappedBytes = 8u << 20;

// A block is mapped by the load's threads where it has them, a share of at
// least this many bytes each: mapping the blocks on the loading thread alone
// took 6 ms of the quads' 35 ms load on 15 cores while the others waited.
const size_t kLeastMappedShare = 256u << 10;

// work(start, length) over shares of the block's bytes, on the load's threads.
void OnSharesOfBlock(void *block, size_t bytes, void (*work)(char *, size_t))
{
    const size_t shares = std::min(static_cast<size_t>(ThreadsOfTheLoad()), bytes / kLeastMappedShare);
    const int threads = static_cast<int>(std::max<size_t>(shares, 1));
    RunOverShares(bytes, threads,
                  [&](int, size_t from, size_t to) { work(static_cast<char *>(block) + from, to - from); });
}

void MapBlock(void *block, size_t bytes)
{
    OnSharesOfBlock(block, bytes, [](char *start, size_t length) { globeshine::MapForWriting(start, length); });
}

}  // namespace

// Blocks get no huge-page hint: after other programs' loads (as in any
// interleaved benchmark) the kernel first compacted memory for hinted blocks,
// and the v/vt/vn sphere's median load took 290 ms with the hint and 216
// without on one core, 90 and 72 on fifteen; it was faster only right after a
// load of the same file.
void *AllocateBlock(size_t count, size_t size, BlockKind kind, const char *operation)
{
    const bool fits = size == 0 || count <= SIZE_MAX / size;
    const size_t bytes = fits ? count * size : 0;
    void *kept = kind.fromKept && bytes > 0 ? ReuseBlock(bytes) : nullptr;
    if (kept != nullptr) {
        OnSharesOfBlock(kept, bytes, [](char *start, size_t length) { memset(start, 0, length); });
        return kept;
    }
    void *block = kind.zeroed ? calloc(count, size) : fits ? malloc(bytes) : nullptr;
    if (block == nullptr) {
        if (count > 0 && size > 0)
            SayOutOfMemory(operation);
        return nullptr;
    }
    if (!kind.mappedLazily && bytes >= kLeastMappedBytes && bytes <= kMostMappedBytes)
        MapBlock(block, bytes);
    return block;
}

bool FitBlock(void **block, size_t count, size_t size)
{
    if (count == 0) {
        free(*block);
        *block = nullptr;
        return true;
    }
    void *fitted = realloc(*block, count * size);
    if (fitted != nullptr)
        *block = fitted;
    return fitted != nullptr;
}

void FreeMeshArrays(Mesh *mesh)
{
    free(mesh->vertices);
    free(mesh->vertexNormals);
    free(mesh->textureCoords);
    free(mesh->coordIndex);
    free(mesh->normalsIndex);
    free(mesh->textureIndex);
    free(mesh->coordStarts);
    free(mesh->materialName);
}

void ReleaseMtlNameList()
{
    if (gMtlNameList == nullptr)
        return;
    // Every slot, also one named by a "usemtl" that opened no group.
    for (int i = 0; i < gParse.mtlNameSlots; ++i)
        free(gMtlNameList[i]);
    free(gMtlNameList);
    gMtlNameList = nullptr;
    gParse.mtlNameSlots = 0;
}

void DisposeMesh(Mesh *mesh)
{
    if (mesh == nullptr)
        return;
    FreeMeshArrays(mesh);
    ReleaseMtlNameList();
    free(mesh);
}

void DisposeModel(Model *m)
{
    if (m != nullptr) {
        if (!ModelArraysBelongToCaller(m)) {
            free(m->vertexArray);
            free(m->normalArray);
            free(m->texCoordArray);
            free(m->colorArray);
            free(m->indexArray);
        }
        glDeleteBuffers(1, &m->vb);
        glDeleteBuffers(1, &m->ib);
        glDeleteBuffers(1, &m->nb);
        glDeleteBuffers(1, &m->tb);
        glDeleteVertexArrays(1, &m->vao);
        free(m->material);
    }
    free(m);
}

void DisposeMtlList(Mtl **list)
{
    if (list == nullptr)
        return;
    for (Mtl **entry = list; *entry != nullptr; ++entry)
        free(*entry);
    free(list);
}
