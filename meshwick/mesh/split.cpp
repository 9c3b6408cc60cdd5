// One mesh per material group, each with its own numbering of the elements
// its faces use.
#include <cstdlib>
#include <cstring>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "meshwick/messages.h"

namespace {

const char *kOperation = "SplitToMeshes";

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Work space: the sub-mesh index of each element of the whole mesh, or -1.
struct ElementMap {
    int *entries;
    int count;
};

void ResetMap(ElementMap map)
{
    if (map.count > 0)
        memset(map.entries, 0xFF, static_cast<size_t>(map.count) * sizeof(int));
}

// Distinct in-range indices of list[from, to); marks them in the map.
int CountDistinct(const int *list, int from, int to, ElementMap map)
{
    int distinct = 0;
    if (list == nullptr)
        return 0;
    for (int j = from; j < to; ++j)
        if (InRange(list[j], map.count) && map.entries[list[j]] == -1) {
            map.entries[list[j]] = 0;
            ++distinct;
        }
    return distinct;
}

// Renumbers list[from, to) into sub, copying each element at its first use.
// Terminators stay -1; an index outside the whole mesh's elements becomes
// subCount, one past the sub-mesh's, so it stays out of range.
template <class Vector>
void Renumber(const int *list, int from, int to, ElementMap map, const Vector *elements, int *subList,
              Vector *subElements, int subCount)
{
    if (list == nullptr || subList == nullptr)
        return;
    int next = 0;
    for (int j = from; j < to; ++j) {
        const int index = list[j];
        int mapped;
        if (index < 0) {
            mapped = -1;
        } else if (index >= map.count) {
            mapped = subCount;
        } else {
            if (map.entries[index] == -1) {
                map.entries[index] = next++;
                subElements[map.entries[index]] = elements[index];
            }
            mapped = map.entries[index];
        }
        subList[j - from] = mapped;
    }
}

// Without DisposeMesh's release of gMtlNameList, which the split still reads.
void DisposeGroupMesh(Mesh *sub)
{
    if (sub != nullptr)
        FreeMeshArrays(sub);
    free(sub);
}

template <class T>
T *AllocateOptional(bool wanted, int count)
{
    if (!wanted)
        return nullptr;
    return static_cast<T *>(AllocateBlock(static_cast<size_t>(count) + 1, sizeof(T), kZeroedBlock, kOperation));
}

// The sub-mesh of the group [from, to), or null when out of memory.
Mesh *MakeGroupMesh(const Mesh *m, int from, int to, ElementMap mapc, ElementMap mapt, ElementMap mapn)
{
    Mesh *sub = static_cast<Mesh *>(AllocateBlock(1, sizeof(Mesh), kZeroedBlock, kOperation));
    if (sub == nullptr)
        return nullptr;
    ResetMap(mapc);
    ResetMap(mapt);
    ResetMap(mapn);
    sub->vertexCount = CountDistinct(m->coordIndex, from, to, mapc);
    sub->texCount = CountDistinct(m->textureIndex, from, to, mapt);
    sub->normalsCount = CountDistinct(m->normalsIndex, from, to, mapn);
    sub->coordCount = to - from;
    sub->coordIndex = AllocateOptional<int>(true, sub->coordCount);
    sub->textureIndex = AllocateOptional<int>(m->textureIndex != nullptr, sub->coordCount);
    sub->normalsIndex = AllocateOptional<int>(m->normalsIndex != nullptr, sub->coordCount);
    sub->vertices = AllocateOptional<vec3>(sub->vertexCount > 0, sub->vertexCount);
    sub->textureCoords = AllocateOptional<vec2>(sub->texCount > 0, sub->texCount);
    sub->vertexNormals = AllocateOptional<vec3>(sub->normalsCount > 0, sub->normalsCount);
    if (sub->coordIndex == nullptr || (m->textureIndex != nullptr && sub->textureIndex == nullptr) ||
        (m->normalsIndex != nullptr && sub->normalsIndex == nullptr) ||
        (sub->vertexCount > 0 && sub->vertices == nullptr) || (sub->texCount > 0 && sub->textureCoords == nullptr) ||
        (sub->normalsCount > 0 && sub->vertexNormals == nullptr)) {
        DisposeGroupMesh(sub);
        return nullptr;
    }
    ResetMap(mapc);
    ResetMap(mapt);
    ResetMap(mapn);
    Renumber(m->coordIndex, from, to, mapc, m->vertices, sub->coordIndex, sub->vertices, sub->vertexCount);
    Renumber(m->textureIndex, from, to, mapt, m->textureCoords, sub->textureIndex, sub->textureCoords, sub->texCount);
    Renumber(m->normalsIndex, from, to, mapn, m->vertexNormals, sub->normalsIndex, sub->vertexNormals,
             sub->normalsCount);
    return sub;
}

}  // namespace

Mesh **SplitToMeshes(Mesh *m)
{
    const std::lock_guard<std::recursive_mutex> oneAtATime(LoadLock());  // it takes the names of gMtlNameList
    if (m == nullptr || m->vertices == nullptr || m->vertexCount == 0) {
        SayLoadLine(stdout, MESHWICK_MSG_ILLEGAL_MESH);
        return nullptr;
    }
    const int groups = m->coordStarts != nullptr && m->groupCount > 0 ? m->groupCount : 0;
    const ElementMap mapc = {AllocateOptional<int>(true, m->vertexCount), m->vertexCount};
    const ElementMap mapt = {AllocateOptional<int>(true, m->texCount), m->texCount};
    const ElementMap mapn = {AllocateOptional<int>(true, m->normalsCount), m->normalsCount};
    Mesh **list = AllocateOptional<Mesh *>(true, groups + 1);
    bool complete = mapc.entries != nullptr && mapt.entries != nullptr && mapn.entries != nullptr && list != nullptr;
    for (int mi = 0; complete && mi < groups; ++mi) {
        const int from = Clamp(m->coordStarts[mi], 0, m->coordCount);
        const int to = Clamp(m->coordStarts[mi + 1], from, m->coordCount);
        list[mi] = MakeGroupMesh(m, from, to, mapc, mapt, mapn);
        complete = list[mi] != nullptr;
        // The name moves into the sub-mesh; the list keeps a null.
        if (complete && gMtlNameList != nullptr && mi < gParse.mtlNameSlots) {
            list[mi]->materialName = gMtlNameList[mi];
            gMtlNameList[mi] = nullptr;
        }
    }
    free(mapc.entries);
    free(mapt.entries);
    free(mapn.entries);
    if (!complete && list != nullptr) {
        for (int mi = 0; mi < groups; ++mi)
            DisposeGroupMesh(list[mi]);
        free(list);
        list = nullptr;
    }
    return list;
}
