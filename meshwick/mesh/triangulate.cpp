// Polygons to triangles, and the range checks that keep every later step
// inside its arrays whatever the file held.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "common/lanes.h"
#include "meshwick/messages.h"

using namespace globeshine;  // the lanes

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

// The plan's margins after the polygon [first, end) of a stretch written
// from from on, its triangles one by one, some left out.
void PlanPolygonByTriangles(const Mesh *mesh, int from, int first, int end, FanPlan *plan)
{
    plan->lead = std::min(plan->lead, plan->triangles * 3 - (first - from));
    for (int k = first + 2; k < end; ++k) {
        if (PositionsInRange(mesh, first, k - 1, k)) {
            ++plan->triangles;
            plan->overrun = std::max(plan->overrun, plan->triangles * 3 - (k + 1 - from));
        } else {
            plan->allKept = false;
        }
    }
}

// The plan for the polygons of [from, to), written from from on. A polygon
// whose corners all lie in range keeps its every triangle, and its last ends
// furthest past its corner: one step per polygon, not per triangle.
FanPlan PlanPolygons(const Mesh *mesh, int from, int to)
{
    const int *p = mesh->coordIndex;
    FanPlan plan = {0, kNoOverrun, kNoLead, true};
    int first = from;
    bool inRange = true;
    for (int i = from; i < to; ++i) {
        if (p[i] != -1) {
            inRange &= InRange(p[i], mesh->vertexCount);
            continue;
        }
        if (i - first >= 3 && !inRange) {
            PlanPolygonByTriangles(mesh, from, first, i, &plan);
        } else if (i - first >= 3) {
            plan.lead = std::min(plan.lead, plan.triangles * 3 - (first - from));
            plan.triangles += i - first - 2;
            plan.overrun = std::max(plan.overrun, plan.triangles * 3 - (i - from));
        }
        first = i + 1;
        inRange = true;
    }
    return plan;
}

// Where the polygons of kCorners corners in range from from on end: the run
// a mesh of only triangles or only quads is, checked a polygon at a time.
template <int kCorners>
int EndOfPolygonsOf(const Mesh *mesh, int from, int to)
{
    const int *p = mesh->coordIndex;
    int at = from;
    for (; to - at > kCorners; at += kCorners + 1) {
        bool whole = p[at + kCorners] == -1;
        for (int c = 0; c < kCorners; ++c)
            whole &= InRange(p[at + c], mesh->vertexCount);
        if (!whole)
            break;
    }
    return at;
}

// The plan of count polygons of corners corners each, all in range: each
// polygon's triangles lie 2 * corners - 7 entries further past it than the
// one's before (quads), or short of it (triangles), so the least lead and
// the greatest overrun are the first polygon's or the last's.
FanPlan PlanOfPolygonsOf(int corners, long long count)
{
    if (count == 0)
        return {0, kNoOverrun, kNoLead, true};
    const long long growth = 2 * corners - 7;
    const long long last = count - 1;
    return {count * (corners - 2), (growth > 0 ? last * growth : 0) + 2 * corners - 6, growth < 0 ? last * growth : 0,
            true};
}

// plan followed by next, which begins nextStart past where plan does: next's
// margins move by where its triangles begin less where it begins.
void AppendPlan(FanPlan *plan, const FanPlan &next, long long nextStart)
{
    const long long shift = plan->triangles * 3 - nextStart;
    if (next.overrun != kNoOverrun)
        plan->overrun = std::max(plan->overrun, next.overrun + shift);
    if (next.lead != kNoLead)
        plan->lead = std::min(plan->lead, next.lead + shift);
    plan->allKept = plan->allKept && next.allKept;
    plan->triangles += next.triangles;
}

// PlanPolygons, where the first run of triangles or quads (most often all
// the polygons) is planned at once: its triangles and margins follow from its
// length.
FanPlan PlanFan(const Mesh *mesh, int from, int to)
{
    const int *p = mesh->coordIndex;
    int corners = 0;
    while (from + corners < to && p[from + corners] != -1)
        ++corners;
    const int runEnd = corners == 3   ? EndOfPolygonsOf<3>(mesh, from, to)
                       : corners == 4 ? EndOfPolygonsOf<4>(mesh, from, to)
                                      : from;
    FanPlan plan = PlanOfPolygonsOf(corners, (runEnd - from) / (corners + 1));
    AppendPlan(&plan, PlanPolygons(mesh, runEnd, to), runEnd - from);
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

// The plans of stretches of whole polygons, made on threads (one stretch on
// one thread), and the plan of all of them, written from 0: a stretch's
// margins move by where its triangles begin less where it begins. In arrays
// of the most threads a load has: nothing to allocate, nothing to run out of.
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
    for (size_t j = 0; j < static_cast<size_t>(s->parts); ++j)
        AppendPlan(&s->whole, s->plans[j], s->starts[j]);
}

// The one stretch of all the polygons, with the plan of them all.
StretchPlans OneStretch(const Mesh *mesh, const StretchPlans &stretches)
{
    StretchPlans one;
    one.parts = 1;
    one.starts[0] = 0;
    one.starts[1] = mesh->coordCount;
    one.plans[0] = one.whole = stretches.whole;
    return one;
}

// The triangles of the polygons of [from, to) written over every list at
// once from from on (their plan must fit in place): corners out of range are
// left out as the plan leaves them, and indices into the normals or texture
// coordinates outside their arrays become -1. All entries of a reference
// are read before any place is written; the position list chooses the
// triangles. Made once for each set of lists a mesh can have. Returns the
// entries written.
template <bool kNormals, bool kTexCoords>
int FanWithinLists(Mesh *mesh, int from, int to)
{
    int *const positions = mesh->coordIndex, *const normals = mesh->normalsIndex, *const texCoords = mesh->textureIndex;
    const int vertexCount = mesh->vertexCount, normalsCount = mesh->normalsCount, texCount = mesh->texCount;
    struct Corner {
        int position, normal, texCoord;
    };
    const auto put = [&](int at, const Corner &c) {
        positions[at] = c.position;
        if (kNormals)
            normals[at] = InRange(c.normal, normalsCount) ? c.normal : -1;
        if (kTexCoords)
            texCoords[at] = InRange(c.texCoord, texCount) ? c.texCoord : -1;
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
            put(out, firstCorner);
            put(out + 1, previous);
            put(out + 2, corner);
            out += 3;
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

// The fan written over the lists, a stretch of polygons on each thread, where
// every stretch fits in place: each stretch's triangles over its own start,
// then moved down behind the stretch before it, in order.
void FanOverTheLists(Mesh *mesh, const StretchPlans &stretches)
{
    const int *starts = stretches.starts;
    int written[kMaxLoadThreads];
    RunInParallel(stretches.parts, [&](int j) {
        written[static_cast<size_t>(j)] =
            FanWithinLists(mesh, starts[static_cast<size_t>(j)], starts[static_cast<size_t>(j) + 1]);
    });
    int out = written[0];
    for (int j = 1; j < stretches.parts; ++j) {
        const size_t from = static_cast<size_t>(starts[static_cast<size_t>(j)]);
        const size_t bytes = static_cast<size_t>(written[static_cast<size_t>(j)]) * sizeof(int);
        for (int *list : {mesh->coordIndex, mesh->normalsIndex, mesh->textureIndex})
            if (list != nullptr)
                memmove(list + out, list + from, bytes);
        out += written[static_cast<size_t>(j)];
    }
    CutLists(mesh, static_cast<int>(stretches.whole.triangles));
}

// Whether every stretch's plan fits in place.
bool StretchesFitInPlace(const Mesh *mesh, const StretchPlans &stretches)
{
    for (int j = 0; j < stretches.parts; ++j)
        if (!FitsInPlace(mesh, stretches.plans[j]))
            return false;
    return true;
}

// Three index lists being written: the entries a stretch spills.
struct FanLists {
    int *positions, *normals, *texCoords;
};

// FanWithinLists' triangles of the polygons of [from, to) written over every
// list from the back, down from entry outEnd, their plan fitting from there,
// into lists grown to hold them: each polygon's triangles go last first, each
// read before its place is written, and so its first corner and the corners
// of the triangles before are read before they are written over. Entries
// from spillFrom on go to spill instead, from its start: there the next
// stretch's polygons lie, still to be read.
template <bool kNormals, bool kTexCoords>
void FanFromTheBack(Mesh *mesh, int from, int to, size_t outEnd, size_t spillFrom, const FanLists &spill)
{
    int *const positions = mesh->coordIndex, *const normals = mesh->normalsIndex, *const texCoords = mesh->textureIndex;
    const int normalsCount = mesh->normalsCount, texCount = mesh->texCount;
    struct Corner {
        int position, normal, texCoord;
    };
    const auto cornerAt = [&](int i) {
        return Corner{positions[i], kNormals && InRange(normals[i], normalsCount) ? normals[i] : -1,
                      kTexCoords && InRange(texCoords[i], texCount) ? texCoords[i] : -1};
    };
    const auto put = [&](size_t at, const Corner &c) {
        const bool spilled = at >= spillFrom;
        const size_t place = spilled ? at - spillFrom : at;
        (spilled ? spill.positions : positions)[place] = c.position;
        if (kNormals)
            (spilled ? spill.normals : normals)[place] = c.normal;
        if (kTexCoords)
            (spilled ? spill.texCoords : texCoords)[place] = c.texCoord;
    };
    size_t out = outEnd;
    for (int end = to - 1; end >= from;) {
        int first = end;
        while (first > from && positions[first - 1] != -1)
            --first;
        const Corner firstCorner = cornerAt(first);
        for (int k = end - 1; k >= first + 2; --k) {
            const Corner previous = cornerAt(k - 1), corner = cornerAt(k);
            out -= 3;
            put(out, firstCorner);
            put(out + 1, previous);
            put(out + 2, corner);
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

// FanWithinLists' triangles of the polygons of [from, to), of one index list
// of count elements, into fanned from triangle firstTriangle on.
void FanStretchOfList(const Mesh *mesh, int from, int to, const int *list, int count, int *fanned, size_t firstTriangle)
{
    int *out = fanned + 3 * firstTriangle;
    ForEachFanTriangle(mesh, from, to, [&](int a, int b, int c) {
        if (!PositionsInRange(mesh, a, b, c))
            return;
        for (int corner : {a, b, c})
            *out++ = InRange(list[corner], count) ? list[corner] : -1;
    });
}

// Replaces *list (of count elements) by its triangle list, made on threads
// over the stretches; freed and null where memory runs out.
bool FanIntoNewList(Mesh *mesh, const StretchPlans &stretches, int **list, int count)
{
    if (*list == nullptr)
        return true;
    size_t firstTriangles[kMaxLoadThreads + 1] = {0};
    for (size_t j = 0; j < static_cast<size_t>(stretches.parts); ++j)
        firstTriangles[j + 1] = firstTriangles[j] + static_cast<size_t>(stretches.plans[j].triangles);
    const size_t entries = static_cast<size_t>(stretches.whole.triangles) * 3 + 1;
    int *fanned = static_cast<int *>(AllocateBlock(entries, sizeof(int), kUnsetBlock, "DecomposeToTriangles"));
    if (fanned != nullptr) {
        RunInParallel(stretches.parts, [&](int j) {
            const size_t k = static_cast<size_t>(j);
            FanStretchOfList(mesh, stretches.starts[k], stretches.starts[k + 1], *list, count, fanned,
                             firstTriangles[k]);
        });
        fanned[entries - 1] = 0;  // the spare entry every list keeps, zero as calloc leaves it
    }
    free(*list);
    *list = fanned;
    return fanned != nullptr;
}

// New triangle lists, one list at a time to keep the peak low; the position
// list goes last, as every list's triangles are chosen by it. Where memory
// runs out the mesh keeps no triangles, and lists of mixed forms are left.
void FanIntoNewLists(Mesh *mesh, const StretchPlans &stretches)
{
    const bool fanned = FanIntoNewList(mesh, stretches, &mesh->normalsIndex, mesh->normalsCount) &&
                        FanIntoNewList(mesh, stretches, &mesh->textureIndex, mesh->texCount) &&
                        FanIntoNewList(mesh, stretches, &mesh->coordIndex, mesh->vertexCount);
    if (!fanned) {
        mesh->coordCount = 0;
        if (mesh->coordIndex == nullptr)
            mesh->coordIndex = static_cast<int *>(calloc(1, sizeof(int)));
        return;
    }
    mesh->coordCount = static_cast<int>(stretches.whole.triangles) * 3;
}

}  // namespace

namespace {

bool IsOutOfRange(const Mesh *mesh, int i)
{
    return mesh->coordIndex[i] != -1 &&
           !(InRange(mesh->coordIndex[i], mesh->vertexCount) &&
             (mesh->normalsIndex == nullptr || InRange(mesh->normalsIndex[i], mesh->normalsCount)) &&
             (mesh->textureIndex == nullptr || InRange(mesh->textureIndex[i], mesh->texCount)));
}

typedef int Ints4 __attribute__((vector_size(16)));

// -1 in each lane whose index lies outside [0, count), else 0.
Ints4 OutsideLanes(const int *indices, int count)
{
    const Ints4 index = LoadLanes<Ints4>(indices);
    return (index < 0) | (index >= count);
}

// IsOutOfRange of four references at a time, lane by lane, made once for
// each set of lists a mesh can have: a branch per reference took four times
// as long. The last few go one by one.
template <bool kNormals, bool kTexCoords>
int CountOutOfRangeIn(const Mesh *mesh, int from, int to)
{
    const int *const positions = mesh->coordIndex;
    Ints4 outside = {};  // less one per reference out of range, lane by lane
    int i = from;
    for (; i + 4 <= to; i += 4) {
        Ints4 out = OutsideLanes(positions + i, mesh->vertexCount);
        if (kNormals)
            out |= OutsideLanes(mesh->normalsIndex + i, mesh->normalsCount);
        if (kTexCoords)
            out |= OutsideLanes(mesh->textureIndex + i, mesh->texCount);
        outside += out & (LoadLanes<Ints4>(positions + i) != -1);
    }
    int count = -(outside[0] + outside[1] + outside[2] + outside[3]);
    for (; i < to; ++i)
        count += IsOutOfRange(mesh, i);
    return count;
}

int CountOutOfRangeIn(const Mesh *mesh, int from, int to)
{
    if (mesh->normalsIndex != nullptr)
        return mesh->textureIndex != nullptr ? CountOutOfRangeIn<true, true>(mesh, from, to)
                                             : CountOutOfRangeIn<true, false>(mesh, from, to);
    return mesh->textureIndex != nullptr ? CountOutOfRangeIn<false, true>(mesh, from, to)
                                         : CountOutOfRangeIn<false, false>(mesh, from, to);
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

// The fan, on as many threads as the mesh's size takes: over the lists where
// they shrink, from the back where they grow, into new lists where neither
// fits (polygons of mixed sizes, triangles left out of growing lists). Fresh
// lists' pages cost more than writing over the old ones: new lists took 3 ms
// more of 106 on the triangles sphere on one core than over the lists, and 3
// to 4 ms more of 63 (and 3.7 MB more peak) on the quads sphere than from the
// back.
void DecomposeToTriangles(Mesh *theMesh)
{
    const std::lock_guard<std::recursive_mutex> oneAtATime(LoadLock());  // the load's threads are the process's
    if (theMesh == nullptr || theMesh->coordIndex == nullptr)
        return;
    StretchPlans stretches;
    PlanStretches(theMesh, ThreadsForReferences(theMesh->coordCount), &stretches);
    const FanPlan &plan = stretches.whole;
    if (plan.triangles * 3 > INT_MAX) {
        theMesh->coordCount = 0;  // lists left as they are; no triangle refers to them
        return;
    }
    if (StretchesFitInPlace(theMesh, stretches))
        FanOverTheLists(theMesh, stretches);
    else if (FitsInPlace(theMesh, plan))
        FanOverTheLists(theMesh, OneStretch(theMesh, stretches));
    else if (!FitsFromTheBack(theMesh, plan) || !FanFromTheBack(theMesh, stretches))
        FanIntoNewLists(theMesh, stretches);
}
