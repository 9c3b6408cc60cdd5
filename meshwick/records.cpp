// The library's process-wide state and the release of its records.
#include <cstdlib>

#include "common/huge_pages.h"
#include "meshwick/internal.h"
#include "meshwick/messages.h"

Mtl **gMaterials = nullptr;
char **gMtlNameList = nullptr;
char *gMtlLibName = nullptr;
ParseState gParse;

namespace {

// Reports a failed allocation and gives large blocks the huge-page hint.
void *Allocated(void *block, size_t count, size_t size, const char *operation)
{
    if (block == nullptr && count > 0 && size > 0)
        fprintf(stderr, MESHWICK_MSG_OUT_OF_MEMORY, operation);
    else if (block != nullptr)  // count x size fits: it was allocated
        globeshine::AdviseHugePages(block, count * size);
    return block;
}

}  // namespace

void *AllocateZeroed(size_t count, size_t size, const char *operation)
{
    return Allocated(calloc(count, size), count, size, operation);
}

void *AllocateBlock(size_t count, size_t size, const char *operation)
{
    const bool fits = size == 0 || count <= SIZE_MAX / size;
    return Allocated(fits ? malloc(count * size) : nullptr, count, size, operation);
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
