// Polygons to triangles, and the range checks that keep every later step
// inside its arrays whatever the file held.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <vector>

#include "meshwick/internal.h"
#include "meshwick/messages.h"

namespace {

// Visits the fan triangles (first, k - 1, k) of every polygon that its
// terminator closes, as positions in the index lists.
template <class Visit>
void ForEachFanTriangle(const Mesh *mesh, Visit visit)
{
    int first = 0;
    for (int i = 0; i < mesh->coordCount; ++i) {
        if (mesh->coordIndex[i] != -1)
            continue;
        for (int k = first + 2; k < i; ++k)
            visit(first, k - 1, k);
        first = i + 1;
    }
}

bool PositionsInRange(const Mesh *mesh, int a, int b, int c)
{
    const int *p = mesh->coordIndex;
    return InRange(p[a], mesh->vertexCount) && InRange(p[b], mesh->vertexCount) && InRange(p[c], mesh->vertexCount);
}

// The triangle list of one index list; indices outside [0, count) become -1.
int *FanList(const Mesh *mesh, const int *list, int count, int triangles)
{
    int *fanned =
        static_cast<int *>(AllocateZeroed(static_cast<size_t>(triangles) * 3 + 1, sizeof(int), "DecomposeToTriangles"));
    if (fanned == nullptr)
        return nullptr;
    int *out = fanned;
    ForEachFanTriangle(mesh, [&](int a, int b, int c) {
        if (!PositionsInRange(mesh, a, b, c))
            return;
        for (int corner : {a, b, c})
            *out++ = InRange(list[corner], count) ? list[corner] : -1;
    });
    return fanned;
}

// Replaces *list by its triangle list, one list at a time to keep the peak low.
bool FanIntoNewList(Mesh *mesh, int **list, int count, int triangles)
{
    if (*list == nullptr)
        return true;
    int *fanned = FanList(mesh, *list, count, triangles);
    free(*list);
    *list = fanned;
    return fanned != nullptr;
}

// The triangles the lists will hold, and whether every one can be written
// over the polygon lists themselves: each ends at or before the place of its
// last corner, so no entry is overwritten before it is read. They fit for
// triangle meshes (three entries out for four in), not for lists that start
// with quads, nor when a polygon lacks its terminator (it makes no triangles).
struct FanPlan {
    long long triangles;
    bool fitsInPlace;
};

FanPlan PlanFan(const Mesh *mesh)
{
    FanPlan plan = {0, mesh->coordCount == 0 || mesh->coordIndex[mesh->coordCount - 1] == -1};
    ForEachFanTriangle(mesh, [&](int a, int b, int c) {
        if (PositionsInRange(mesh, a, b, c)) {
            ++plan.triangles;
            plan.fitsInPlace = plan.fitsInPlace && plan.triangles * 3 <= c + 1;
        }
    });
    return plan;
}

// FanList's triangles written over every list at once (the plan must fit in
// place), then the lists cut to their new length. All entries of a reference
// are read before any place is written; the position list chooses the
// triangles. Made once for each set of lists a mesh can have.
template <bool kNormals, bool kTexCoords>
void FanWithinLists(Mesh *mesh, int triangles)
{
    int *const positions = mesh->coordIndex, *const normals = mesh->normalsIndex, *const texCoords = mesh->textureIndex;
    const int vertexCount = mesh->vertexCount, normalsCount = mesh->normalsCount, texCount = mesh->texCount;
    struct Corner {
        int position, normal, texCoord;
    };
    int out = 0, first = 0;
    Corner firstCorner = {0, 0, 0}, previous = {0, 0, 0};
    for (int i = 0; i < mesh->coordCount; ++i) {
        const Corner corner = {positions[i], kNormals ? normals[i] : 0, kTexCoords ? texCoords[i] : 0};
        if (corner.position == -1) {
            first = i + 1;
            continue;
        }
        if (i >= first + 2 && InRange(firstCorner.position, vertexCount) && InRange(previous.position, vertexCount) &&
            InRange(corner.position, vertexCount)) {
            for (const Corner &c : {firstCorner, previous, corner}) {
                positions[out] = c.position;
                if (kNormals)
                    normals[out] = InRange(c.normal, normalsCount) ? c.normal : -1;
                if (kTexCoords)
                    texCoords[out] = InRange(c.texCoord, texCount) ? c.texCoord : -1;
                ++out;
            }
        }
        if (i == first)
            firstCorner = corner;
        previous = corner;
    }
    for (int **list : {&mesh->coordIndex, &mesh->normalsIndex, &mesh->textureIndex}) {
        if (*list == nullptr)
            continue;
        void *cut = realloc(*list, (static_cast<size_t>(triangles) * 3 + 1) * sizeof(int));
        if (cut != nullptr)  // else the longer block serves as it is
            *list = static_cast<int *>(cut);
    }
}

void FanWithinLists(Mesh *mesh, int triangles)
{
    if (mesh->normalsIndex != nullptr)
        mesh->textureIndex != nullptr ? FanWithinLists<true, true>(mesh, triangles)
                                      : FanWithinLists<true, false>(mesh, triangles);
    else
        mesh->textureIndex != nullptr ? FanWithinLists<false, true>(mesh, triangles)
                                      : FanWithinLists<false, false>(mesh, triangles);
}

// The three triangle lists being written by FanOnThreads.
struct FanLists {
    int *positions, *normals, *texCoords;
};

// Fans the polygons of [from, to), which begins just after a terminator (or
// at 0), as FanList does, into the lists from triangle out on. Returns the
// triangles, only counting them when out is null.
long long FanStretch(const Mesh *mesh, int from, int to, const FanLists *out, size_t firstTriangle)
{
    const int *const p = mesh->coordIndex, *const n = mesh->normalsIndex, *const t = mesh->textureIndex;
    long long triangles = 0;
    int first = from;
    for (int i = from; i < to; ++i) {
        if (p[i] != -1)
            continue;
        for (int k = first + 2; k < i; ++k) {
            if (!PositionsInRange(mesh, first, k - 1, k))
                continue;
            if (out != nullptr) {
                size_t at = 3 * (firstTriangle + static_cast<size_t>(triangles));
                for (int v : {first, k - 1, k}) {
                    out->positions[at] = p[v];
                    if (out->normals != nullptr)
                        out->normals[at] = InRange(n[v], mesh->normalsCount) ? n[v] : -1;
                    if (out->texCoords != nullptr)
                        out->texCoords[at] = InRange(t[v], mesh->texCount) ? t[v] : -1;
                    ++at;
                }
            }
            ++triangles;
        }
        first = i + 1;
    }
    return triangles;
}

// The triangle lists made on threads, each over a stretch of whole polygons,
// into new lists placed by the sums of the stretches' triangles. False when
// the triangles do not fit an int or memory runs out (nothing changed then).
bool FanOnThreads(Mesh *mesh, int threads)
{
    const int references = mesh->coordCount;
    std::vector<int> starts(static_cast<size_t>(threads) + 1, references);
    starts[0] = 0;
    for (int j = 1; j < threads; ++j) {
        int at = std::max(starts[static_cast<size_t>(j) - 1],
                          static_cast<int>(static_cast<long long>(references) * j / threads));
        while (at < references && (at == 0 || mesh->coordIndex[at - 1] != -1))
            ++at;
        starts[static_cast<size_t>(j)] = at;
    }
    std::vector<long long> triangles(static_cast<size_t>(threads) + 1, 0);
    RunInParallel(threads, [&](int j) {
        triangles[static_cast<size_t>(j) + 1] =
            FanStretch(mesh, starts[static_cast<size_t>(j)], starts[static_cast<size_t>(j) + 1], nullptr, 0);
    });
    for (int j = 0; j < threads; ++j)
        triangles[static_cast<size_t>(j) + 1] += triangles[static_cast<size_t>(j)];
    const long long total = triangles.back();
    if (total * 3 > INT_MAX)
        return false;
    const size_t entries = static_cast<size_t>(total) * 3 + 1;
    FanLists out = {
        static_cast<int *>(AllocateBlock(entries, sizeof(int), "DecomposeToTriangles")),
        mesh->normalsIndex != nullptr ? static_cast<int *>(AllocateBlock(entries, sizeof(int), "DecomposeToTriangles"))
                                      : nullptr,
        mesh->textureIndex != nullptr ? static_cast<int *>(AllocateBlock(entries, sizeof(int), "DecomposeToTriangles"))
                                      : nullptr};
    if (out.positions == nullptr || (mesh->normalsIndex != nullptr && out.normals == nullptr) ||
        (mesh->textureIndex != nullptr && out.texCoords == nullptr)) {
        free(out.positions);
        free(out.normals);
        free(out.texCoords);
        return false;
    }
    RunInParallel(threads, [&](int j) {
        FanStretch(mesh, starts[static_cast<size_t>(j)], starts[static_cast<size_t>(j) + 1], &out,
                   static_cast<size_t>(triangles[static_cast<size_t>(j)]));
    });
    for (int *list : {out.positions, out.normals, out.texCoords})
        if (list != nullptr)
            list[entries - 1] = 0;  // the spare entry every list keeps, zero as calloc leaves it
    free(mesh->coordIndex);
    free(mesh->normalsIndex);
    free(mesh->textureIndex);
    mesh->coordIndex = out.positions;
    mesh->normalsIndex = out.normals;
    mesh->textureIndex = out.texCoords;
    mesh->coordCount = static_cast<int>(total) * 3;
    return true;
}

}  // namespace

namespace {

int CountOutOfRangeIn(const Mesh *mesh, int from, int to)
{
    int outside = 0;
    for (int i = from; i < to; ++i) {
        if (mesh->coordIndex[i] == -1)
            continue;
        const bool inside = InRange(mesh->coordIndex[i], mesh->vertexCount) &&
                            (mesh->normalsIndex == nullptr || InRange(mesh->normalsIndex[i], mesh->normalsCount)) &&
                            (mesh->textureIndex == nullptr || InRange(mesh->textureIndex[i], mesh->texCount));
        if (!inside)
            ++outside;
    }
    return outside;
}

}  // namespace

int CountOutOfRangeReferences(const Mesh *mesh)
{
    const int threads = ThreadsForReferences(mesh->coordCount);
    int outside[kMaxLoadThreads] = {};
    RunInParallel(threads, [&](int k) {
        outside[k] = CountOutOfRangeIn(mesh, static_cast<int>(static_cast<long long>(mesh->coordCount) * k / threads),
                                       static_cast<int>(static_cast<long long>(mesh->coordCount) * (k + 1) / threads));
    });
    long long total = 0;
    for (int k = 0; k < threads; ++k)
        total += outside[k];
    return static_cast<int>(total);
}

void DecomposeToTriangles(Mesh *theMesh)
{
    if (theMesh == nullptr || theMesh->coordIndex == nullptr)
        return;
    const FanPlan plan = PlanFan(theMesh);
    const long long triangles = plan.triangles;
    const int kept = triangles * 3 > INT_MAX ? 0 : static_cast<int>(triangles);
    if (triangles * 3 <= INT_MAX && plan.fitsInPlace) {
        FanWithinLists(theMesh, kept);
        theMesh->coordCount = kept * 3;
        return;
    }
    // New lists: on threads where the mesh is large (in place, one thread is
    // faster than many filling fresh pages).
    const int threads = ThreadsForReferences(theMesh->coordCount);
    bool fannedOnThreads = false;
    try {
        fannedOnThreads = threads > 1 && FanOnThreads(theMesh, threads);
    } catch (const std::bad_alloc &) {
        fannedOnThreads = false;  // its lists are made before anything changes
    }
    if (fannedOnThreads)
        return;
    // The position list goes last: every list's triangles are chosen by it.
    const bool fanned = triangles * 3 <= INT_MAX &&
                        FanIntoNewList(theMesh, &theMesh->normalsIndex, theMesh->normalsCount, kept) &&
                        FanIntoNewList(theMesh, &theMesh->textureIndex, theMesh->texCount, kept) &&
                        FanIntoNewList(theMesh, &theMesh->coordIndex, theMesh->vertexCount, kept);
    if (!fanned) {
        // Lists of mixed forms are left; no triangle refers to them.
        theMesh->coordCount = 0;
        if (theMesh->coordIndex == nullptr)
            theMesh->coordIndex = static_cast<int *>(calloc(1, sizeof(int)));
        return;
    }
    theMesh->coordCount = kept * 3;
}
