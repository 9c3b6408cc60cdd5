// Polygons to triangles, and the range checks that keep every later step
// inside its arrays whatever the file held.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "meshwick/messages.h"

namespace {

// Visits the fan triangles (first, k - 1, k) of every polygon of [from, to)
// that its terminator closes, as positions in the index lists; from begins
// a polygon.
template <class Visit>
void ForEachFanTriangle(const Mesh *mesh, int from, int to, Visit visit)
{
    int first = from;
    for (int i = from; i < to; ++i) {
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
    int *fanned = static_cast<int *>(
        AllocateBlock(static_cast<size_t>(triangles) * 3 + 1, sizeof(int), kZeroedBlock, "DecomposeToTriangles"));
    if (fanned == nullptr)
        return nullptr;
    int *out = fanned;
    ForEachFanTriangle(mesh, 0, mesh->coordCount, [&](int a, int b, int c) {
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
// Lists that grow (quads: six entries out for five in) fit from the back
// instead, grown first, where every polygon's triangles begin at or after
// its first corner and no triangle is left out.
// Kept as margins, in entries, so that the plans of stretches add up to the
// plan of them all: the most a triangle's end lies past the place after its
// last corner, and the least a polygon's first triangle begins past its first
// corner, each counted from the place the stretch is written from.
struct FanPlan {
    long long triangles;
    long long overrun, lead;
    bool allKept;  // no triangle is left out for a corner out of range
};

// Margins of a plan without triangles or polygons.
const long long kNoOverrun = LLONG_MIN / 4, kNoLead = LLONG_MAX / 4;

bool EndsWithTerminator(const Mesh *mesh)
{
    return mesh->coordCount == 0 || mesh->coordIndex[mesh->coordCount - 1] == -1;
}

bool FitsInPlace(const Mesh *mesh, const FanPlan &plan) { return EndsWithTerminator(mesh) && plan.overrun <= 0; }

bool FitsFromTheBack(const Mesh *mesh, const FanPlan &plan)
{
    return EndsWithTerminator(mesh) && plan.allKept && plan.lead >= 0;
}

// The plan for the polygons of [from, to), written from from on.
FanPlan PlanFan(const Mesh *mesh, int from, int to)
{
    FanPlan plan = {0, kNoOverrun, kNoLead, true};
    ForEachFanTriangle(mesh, from, to, [&](int a, int b, int c) {
        if (b == a + 1)
            plan.lead = std::min(plan.lead, plan.triangles * 3 - (a - from));
        if (PositionsInRange(mesh, a, b, c)) {
            ++plan.triangles;
            plan.overrun = std::max(plan.overrun, plan.triangles * 3 - (c + 1 - from));
        } else {
            plan.allKept = false;
        }
    });
    return plan;
}

// Where each of threads stretches of whole polygons begins, then the end.
void PolygonStretches(const Mesh *mesh, int threads, int *starts)
{
    const int references = mesh->coordCount;
    std::fill(starts, starts + threads + 1, references);
    starts[0] = 0;
    for (int j = 1; j < threads; ++j) {
        int at = std::max(starts[static_cast<size_t>(j) - 1],
                          static_cast<int>(ShareStart(static_cast<size_t>(references), threads, j)));
        while (at < references && (at == 0 || mesh->coordIndex[at - 1] != -1))
            ++at;
        starts[static_cast<size_t>(j)] = at;
    }
}

// The plans of stretches of whole polygons, made on threads, and the plan of
// all of them, written from 0: a stretch's margins move by where its
// triangles begin less where it begins. In arrays of the most threads a load
// has: nothing to allocate, nothing to run out of.
struct StretchPlans {
    int parts;
    int starts[kMaxLoadThreads + 1];
    FanPlan plans[kMaxLoadThreads];
    FanPlan whole;
};

void PlanStretches(const Mesh *mesh, int threads, StretchPlans *s)
{
    s->parts = threads;
    PolygonStretches(mesh, threads, s->starts);
    s->whole = {0, kNoOverrun, kNoLead, true};
    RunInParallel(threads, [&](int j) {
        s->plans[static_cast<size_t>(j)] =
            PlanFan(mesh, s->starts[static_cast<size_t>(j)], s->starts[static_cast<size_t>(j) + 1]);
    });
    for (size_t j = 0; j < static_cast<size_t>(s->parts); ++j) {
        const FanPlan &plan = s->plans[j];
        const long long shift = s->whole.triangles * 3 - s->starts[j];
        if (plan.overrun != kNoOverrun)
            s->whole.overrun = std::max(s->whole.overrun, plan.overrun + shift);
        if (plan.lead != kNoLead)
            s->whole.lead = std::min(s->whole.lead, plan.lead + shift);
        s->whole.allKept = s->whole.allKept && plan.allKept;
        s->whole.triangles += plan.triangles;
    }
}

// FanList's triangles of the polygons of [from, to) written over every list
// at once from from on (their plan must fit in place). All entries of a
// reference are read before any place is written; the position list chooses
// the triangles. Made once for each set of lists a mesh can have. Returns the
// entries written.
template <bool kNormals, bool kTexCoords>
int FanWithinLists(Mesh *mesh, int from, int to)
{
    int *const positions = mesh->coordIndex, *const normals = mesh->normalsIndex, *const texCoords = mesh->textureIndex;
    const int vertexCount = mesh->vertexCount, normalsCount = mesh->normalsCount, texCount = mesh->texCount;
    struct Corner {
        int position, normal, texCoord;
    };
    int out = from, first = from;
    Corner firstCorner = {0, 0, 0}, previous = {0, 0, 0};
    for (int i = from; i < to; ++i) {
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
    return out - from;
}

int FanWithinLists(Mesh *mesh, int from, int to)
{
    if (mesh->normalsIndex != nullptr)
        return mesh->textureIndex != nullptr ? FanWithinLists<true, true>(mesh, from, to)
                                             : FanWithinLists<true, false>(mesh, from, to);
    return mesh->textureIndex != nullptr ? FanWithinLists<false, true>(mesh, from, to)
                                         : FanWithinLists<false, false>(mesh, from, to);
}

// The lists cut to the triangles they now hold.
void CutLists(Mesh *mesh, int triangles)
{
    for (int **list : {&mesh->coordIndex, &mesh->normalsIndex, &mesh->textureIndex}) {
        if (*list == nullptr)
            continue;
        void *cut = realloc(*list, (static_cast<size_t>(triangles) * 3 + 1) * sizeof(int));
        if (cut != nullptr)  // else the longer block serves as it is
            *list = static_cast<int *>(cut);
    }
    mesh->coordCount = triangles * 3;
}

// Three index lists being written: fresh triangle lists, or the entries a
// stretch spills.
struct FanLists {
    int *positions, *normals, *texCoords;
};

// FanList's triangles of the polygons of [from, to) written over every list
// from the back, down from entry outEnd, their plan fitting from there, into
// lists grown to hold them: each polygon's triangles go last first, each read
// before its place is written, and so its first corner and the corners of
// the triangles before are read before they are written over. Entries from
// spillFrom on go to spill instead, from its start: there the next stretch's
// polygons lie, still to be read.
template <bool kNormals, bool kTexCoords>
void FanFromTheBack(Mesh *mesh, int from, int to, size_t outEnd, size_t spillFrom, const FanLists &spill)
{
    int *const positions = mesh->coordIndex, *const normals = mesh->normalsIndex, *const texCoords = mesh->textureIndex;
    const int normalsCount = mesh->normalsCount, texCount = mesh->texCount;
    size_t out = outEnd;
    for (int end = to - 1; end >= from;) {
        int first = end;
        while (first > from && positions[first - 1] != -1)
            --first;
        for (int k = end - 1; k >= first + 2; --k) {
            const int corners[3] = {first, k - 1, k};
            int p[3], n[3], t[3];
            for (int c = 0; c < 3; ++c) {
                p[c] = positions[corners[c]];
                n[c] = kNormals && InRange(normals[corners[c]], normalsCount) ? normals[corners[c]] : -1;
                t[c] = kTexCoords && InRange(texCoords[corners[c]], texCount) ? texCoords[corners[c]] : -1;
            }
            out -= 3;
            for (int c = 0; c < 3; ++c) {
                const size_t at = out + static_cast<size_t>(c);
                const bool spilled = at >= spillFrom;
                const size_t place = spilled ? at - spillFrom : at;
                (spilled ? spill.positions : positions)[place] = p[c];
                if (kNormals)
                    (spilled ? spill.normals : normals)[place] = n[c];
                if (kTexCoords)
                    (spilled ? spill.texCoords : texCoords)[place] = t[c];
            }
        }
        end = first - 1;
    }
}

void FanStretchFromTheBack(Mesh *mesh, int from, int to, size_t outEnd, size_t spillFrom, const FanLists &spill)
{
    if (mesh->normalsIndex != nullptr)
        mesh->textureIndex != nullptr ? FanFromTheBack<true, true>(mesh, from, to, outEnd, spillFrom, spill)
                                      : FanFromTheBack<true, false>(mesh, from, to, outEnd, spillFrom, spill);
    else
        mesh->textureIndex != nullptr ? FanFromTheBack<false, true>(mesh, from, to, outEnd, spillFrom, spill)
                                      : FanFromTheBack<false, false>(mesh, from, to, outEnd, spillFrom, spill);
}

// The lists grown to the plan's triangles and its fan written over them from
// the back, a stretch of polygons on each thread. A stretch's triangles
// begin at or after its start, and end past the next stretch's start by what
// the stretches before it grew: its entries there are spilled, and copied in
// once every stretch is read. False, with nothing but the lists' room
// changed, where memory runs out.
bool FanFromTheBack(Mesh *mesh, const StretchPlans &stretches)
{
    const int *starts = stretches.starts;
    const size_t parts = static_cast<size_t>(stretches.parts);
    size_t outEnds[kMaxLoadThreads], spills[kMaxLoadThreads];  // where each stretch's triangles end, and how many spill
    size_t out = 0, spilled = 0;
    for (size_t j = 0; j < parts; ++j) {
        // Past the next stretch's start, or past the stretch's first triangle if that lies beyond.
        const size_t next = j + 1 < parts ? std::max(static_cast<size_t>(starts[j + 1]), out) : SIZE_MAX;
        out += static_cast<size_t>(stretches.plans[j].triangles) * 3;
        outEnds[j] = out;
        spills[j] = out > next ? out - next : 0;
        spilled += spills[j];
    }
    const size_t entries = out + 1;
    for (int **list : {&mesh->coordIndex, &mesh->normalsIndex, &mesh->textureIndex}) {
        if (*list == nullptr || entries <= static_cast<size_t>(mesh->coordCount) + 1)
            continue;
        int *grown = static_cast<int *>(realloc(*list, entries * sizeof(int)));
        if (grown == nullptr)
            return false;
        *list = grown;
    }
    int *const spill = static_cast<int *>(malloc(std::max<size_t>(spilled, 1) * 3 * sizeof(int)));
    if (spill == nullptr)
        return false;
    FanLists spillLists[kMaxLoadThreads];
    for (size_t j = 0, at = 0; j < parts; at += spills[j++])
        spillLists[j] = {spill + at, spill + spilled + at, spill + 2 * spilled + at};
    RunInParallel(static_cast<int>(parts), [&](int j) {
        const size_t k = static_cast<size_t>(j);
        FanStretchFromTheBack(mesh, starts[k], starts[k + 1], outEnds[k], outEnds[k] - spills[k], spillLists[k]);
    });
    int *const lists[3] = {mesh->coordIndex, mesh->normalsIndex, mesh->textureIndex};
    for (size_t j = 0; j < parts; ++j) {
        const int *const kept[3] = {spillLists[j].positions, spillLists[j].normals, spillLists[j].texCoords};
        for (int l = 0; l < 3; ++l)
            if (lists[l] != nullptr && spills[j] > 0)
                memcpy(lists[l] + outEnds[j] - spills[j], kept[l], spills[j] * sizeof(int));
    }
    free(spill);
    for (int *list : {mesh->coordIndex, mesh->normalsIndex, mesh->textureIndex})
        if (list != nullptr)
            list[entries - 1] = 0;  // the spare entry every list keeps, zero as calloc leaves it
    CutLists(mesh, static_cast<int>(out / 3));
    return true;
}

// The fan written over the lists on threads, where every stretch of polygons
// fits in place: each stretch's triangles over its own start, then moved
// down behind the stretch before it, in order. False, with nothing changed,
// where a stretch does not fit or the triangles do not fit an int.
bool FanWithinListsOnThreads(Mesh *mesh, int threads, const StretchPlans &stretches)
{
    const int *starts = stretches.starts;
    const long long triangles = stretches.whole.triangles;
    for (int j = 0; j < stretches.parts; ++j)
        if (!FitsInPlace(mesh, stretches.plans[j]))
            return false;
    if (triangles * 3 > INT_MAX)
        return false;
    int written[kMaxLoadThreads];
    RunInParallel(threads, [&](int j) {
        written[static_cast<size_t>(j)] =
            FanWithinLists(mesh, starts[static_cast<size_t>(j)], starts[static_cast<size_t>(j) + 1]);
    });
    int out = written[0];
    for (int j = 1; j < threads; ++j) {
        const size_t from = static_cast<size_t>(starts[static_cast<size_t>(j)]);
        const size_t bytes = static_cast<size_t>(written[static_cast<size_t>(j)]) * sizeof(int);
        for (int *list : {mesh->coordIndex, mesh->normalsIndex, mesh->textureIndex})
            if (list != nullptr)
                memmove(list + out, list + from, bytes);
        out += written[static_cast<size_t>(j)];
    }
    CutLists(mesh, static_cast<int>(triangles));
    return true;
}

// Fans the polygons of [from, to), which begins just after a terminator (or
// at 0), as FanList does, into the lists from triangle firstTriangle on.
void FanStretch(const Mesh *mesh, int from, int to, const FanLists &out, size_t firstTriangle)
{
    const int *const p = mesh->coordIndex, *const n = mesh->normalsIndex, *const t = mesh->textureIndex;
    size_t at = 3 * firstTriangle;
    int first = from;
    for (int i = from; i < to; ++i) {
        if (p[i] != -1)
            continue;
        for (int k = first + 2; k < i; ++k) {
            if (!PositionsInRange(mesh, first, k - 1, k))
                continue;
            for (int v : {first, k - 1, k}) {
                out.positions[at] = p[v];
                if (out.normals != nullptr)
                    out.normals[at] = InRange(n[v], mesh->normalsCount) ? n[v] : -1;
                if (out.texCoords != nullptr)
                    out.texCoords[at] = InRange(t[v], mesh->texCount) ? t[v] : -1;
                ++at;
            }
        }
        first = i + 1;
    }
}

// The triangle lists made on threads, each over a stretch of whole polygons,
// into new lists placed by the sums of the stretches' triangles. False when
// the triangles do not fit an int or memory runs out (nothing changed then).
bool FanOnThreads(Mesh *mesh, int threads, const StretchPlans &stretches)
{
    const int *starts = stretches.starts;
    long long triangles[kMaxLoadThreads + 1];
    triangles[0] = 0;
    for (int j = 0; j < threads; ++j)
        triangles[static_cast<size_t>(j) + 1] =
            triangles[static_cast<size_t>(j)] + stretches.plans[static_cast<size_t>(j)].triangles;
    const long long total = triangles[threads];
    if (total * 3 > INT_MAX)
        return false;
    const size_t entries = static_cast<size_t>(total) * 3 + 1;
    FanLists out = {static_cast<int *>(AllocateBlock(entries, sizeof(int), kUnsetBlock, "DecomposeToTriangles")),
                    mesh->normalsIndex != nullptr
                        ? static_cast<int *>(AllocateBlock(entries, sizeof(int), kUnsetBlock, "DecomposeToTriangles"))
                        : nullptr,
                    mesh->textureIndex != nullptr
                        ? static_cast<int *>(AllocateBlock(entries, sizeof(int), kUnsetBlock, "DecomposeToTriangles"))
                        : nullptr};
    if (out.positions == nullptr || (mesh->normalsIndex != nullptr && out.normals == nullptr) ||
        (mesh->textureIndex != nullptr && out.texCoords == nullptr)) {
        free(out.positions);
        free(out.normals);
        free(out.texCoords);
        return false;
    }
    RunInParallel(threads, [&](int j) {
        FanStretch(mesh, starts[static_cast<size_t>(j)], starts[static_cast<size_t>(j) + 1], out,
                   static_cast<size_t>(triangles[static_cast<size_t>(j)]));
    });
    for (int *list : {out.positions, out.normals, out.texCoords})
        if (list != nullptr)
            list[entries - 1] = 0;  // the spare entry every list keeps, zero as calloc leaves it
    // The position list's pages serve the load again: the generated normals
    // come next, and unmapping a block stops every thread of the load.
    ReleaseForReuse(mesh->coordIndex, (static_cast<size_t>(mesh->coordCount) + 1) * sizeof(int));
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
    RunOverShares(mesh->coordCount, threads,
                  [&](int k, int from, int to) { outside[k] = CountOutOfRangeIn(mesh, from, to); });
    long long total = 0;
    for (int k = 0; k < threads; ++k)
        total += outside[k];
    return static_cast<int>(total);
}

void DecomposeToTriangles(Mesh *theMesh)
{
    const std::lock_guard<std::recursive_mutex> oneAtATime(LoadLock());  // the load's threads are the process's
    if (theMesh == nullptr || theMesh->coordIndex == nullptr)
        return;
    const int threads = ThreadsForReferences(theMesh->coordCount);
    StretchPlans stretches;
    PlanStretches(theMesh, threads, &stretches);
    if (threads >= 2 && FanWithinListsOnThreads(theMesh, threads, stretches))
        return;
    const FanPlan &plan = stretches.whole;
    const long long triangles = plan.triangles;
    const int kept = triangles * 3 > INT_MAX ? 0 : static_cast<int>(triangles);
    if (triangles * 3 <= INT_MAX && FitsInPlace(theMesh, plan)) {
        FanWithinLists(theMesh, 0, theMesh->coordCount);
        CutLists(theMesh, kept);
        return;
    }
    // Over the lists, grown: fresh lists' pages cost more, on any number of threads.
    if (triangles * 3 <= INT_MAX && FitsFromTheBack(theMesh, plan) && FanFromTheBack(theMesh, stretches))
        return;
    // New lists, for polygons that fit neither in place nor from the back: on
    // threads where the mesh is large.
    if (threads > 1 && FanOnThreads(theMesh, threads, stretches))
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
