// Vertex normals for meshes without them: the face normals around a
// position, weighted by triangle area and by the corner angle there.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <memory>

// The lanes' functions are all inlined: no vector crosses a call, whatever
// the note on AVX vectors' calling convention says (in lanes.h's loads too).
#pragma GCC diagnostic ignored "-Wpsabi"

#include "meshwick/mesh/mesh.h"
#include "meshwick/runtime/runtime.h"
#include "common/lanes.h"
#include "meshwick/mesh/partition.h"

using namespace globeshine;  // the lanes

namespace {

// The triangles normals are summed over: three corners each, naming positions.
struct TriangleSet {
    const vec3 *positions;
    int positionCount;
    const int *corners;
    size_t triangles;
};

// A reference's share of the normals (an arc cosine and more) is some sixteen
// times its work in the other steps: meshes that much smaller pay for threads.
const long long kNormalWorkPerReference = 16;

// The least float at or above 1e-6 in double: a float compares with it as
// with 1e-6.
float LeastFloatFrom(double bound)
{
    const float f = static_cast<float>(bound);
    return static_cast<double>(f) < bound ? std::nextafter(f, 1.0f) : f;
}

const float kShortestSquaredEdge = LeastFloatFrom(1e-6);

#if GLOBESHINE_SSE2_ROOTS && defined(__x86_64__)
// Eight lanes at a time where the processor has AVX2, in a function built for it.
#define MESHWICK_AVX2_SHAPES 1
#include <immintrin.h>
typedef float Floats8 __attribute__((vector_size(32)));

// The whole register's root, built for AVX2 alone and so inlined only into
// the function built for it; through pointers, as no vector of AVX's width
// may cross into or out of a function built for less.
__attribute__((target("avx2"))) inline void TakeRoots(const Floats8 *v, Floats8 *roots)
{
    *roots = reinterpret_cast<Floats8>(_mm256_sqrt_ps(reinterpret_cast<__m256>(*v)));
}
#endif

inline void TakeRoots(const Floats4 *v, Floats4 *roots) { *roots = SquareRoots(*v); }

// Edges shorter than 0.001 count as 0.001 long, so degenerate triangles
// divide by something finite. A float's root in double, rounded to float, is
// its root in float: 53 bits hold the float's 24 twice over.
template <class Floats>
GLOBESHINE_LANES_INLINE Floats EdgeLengths(const Floats &squaredLengths)
{
    Floats roots;
    TakeRoots(&squaredLengths, &roots);
    return squaredLengths >= kShortestSquaredEdge ? roots : Floats{} + 0.001f;
}

template <class Floats>
GLOBESHINE_LANES_INLINE Floats Dots(const Floats (&a)[3], const Floats (&b)[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void AddWeighted(vec3 *normal, vec3 faceNormal, float weight)
{
    *normal = VectorAdd(*normal, ScalarMult(faceNormal, weight));
}

// Triangles are summed kBatch at a time: their corners gathered side by side,
// then their edges, cosines and face normals eight (or four) at a time and
// their angles several at a time, then the weighted normals added to the
// corners in order.
const int kBatch = 64;

struct TriangleBatch {
    int count = 0;
    int corners[3][kBatch];         // -1 for a corner outside the stretch summed
    float positions[3][3][kBatch];  // corner, axis, triangle
    float cosines[3][kBatch], angles[3][kBatch];
    float faceNormals[3][kBatch];  // axis, triangle
};

// Takes a triangle into the batch: its corners, each to be summed or (-1) not.
void Gather(const TriangleSet &set, const int (&corners)[3], const bool (&summed)[3], TriangleBatch *batch)
{
    const int t = batch->count++;
    const auto take = [&](int corner) {
        const vec3 p = set.positions[corners[corner]];
        batch->corners[corner][t] = summed[corner] ? corners[corner] : -1;
        batch->positions[corner][0][t] = p.x;
        batch->positions[corner][1][t] = p.y;
        batch->positions[corner][2][t] = p.z;
    };
    take(0);
    take(1);
    take(2);
}

// Lanes past the last triangle to a whole group of eight, with zero positions.
int PadToLanes(TriangleBatch *batch)
{
    const int lanes = (batch->count + 7) & ~7;
    for (int t = batch->count; t < lanes; ++t)
        for (auto &corner : batch->positions)
            for (auto &axis : corner)
                axis[t] = 0;
    return lanes;
}

// Every triangle's cosines at its corners and its face normal, twice the
// triangle's area long (larger faces weigh more), positions times scale.
template <class Floats>
GLOBESHINE_LANES_INLINE void ShapeTrianglesIn(TriangleBatch *batch, int lanes, float scale)
{
    const int width = sizeof(Floats) / sizeof(float);
    for (int t = 0; t < lanes; t += width) {
        Floats v0[3], v1[3], v2[3];  // the edges from corner 0 to 1, from 0 to 2 and from 1 to 2
        const auto edgesAlong = [&](int axis) {
            const Floats p0 = LoadLanes<Floats>(&batch->positions[0][axis][t]) * scale,
                         p1 = LoadLanes<Floats>(&batch->positions[1][axis][t]) * scale,
                         p2 = LoadLanes<Floats>(&batch->positions[2][axis][t]) * scale;
            v0[axis] = p1 - p0;
            v1[axis] = p2 - p0;
            v2[axis] = p2 - p1;
        };
        edgesAlong(0);
        edgesAlong(1);
        edgesAlong(2);
        const Floats len0 = EdgeLengths(Dots(v0, v0)), len1 = EdgeLengths(Dots(v1, v1)),
                     len2 = EdgeLengths(Dots(v2, v2));
        StoreLanes(&batch->cosines[0][t], Dots(v0, v1) / (len0 * len1));
        StoreLanes(&batch->cosines[1][t], -Dots(v0, v2) / (len0 * len2));
        StoreLanes(&batch->cosines[2][t], Dots(v1, v2) / (len1 * len2));
        StoreLanes(&batch->faceNormals[0][t], v0[1] * v1[2] - v0[2] * v1[1]);
        StoreLanes(&batch->faceNormals[1][t], v0[2] * v1[0] - v0[0] * v1[2]);
        StoreLanes(&batch->faceNormals[2][t], v0[0] * v1[1] - v0[1] * v1[0]);
    }
}

#if MESHWICK_AVX2_SHAPES
__attribute__((target("avx2"))) void ShapeTrianglesWithAVX2(TriangleBatch *batch, int lanes, float scale)
{
    ShapeTrianglesIn<Floats8>(batch, lanes, scale);
}
#endif

void ShapeTriangles(TriangleBatch *batch, int lanes, float scale)
{
#if MESHWICK_AVX2_SHAPES
    static const bool hasAVX2 = __builtin_cpu_supports("avx2");
    if (hasAVX2) {
        ShapeTrianglesWithAVX2(batch, lanes, scale);
        return;
    }
#endif
    ShapeTrianglesIn<Floats4>(batch, lanes, scale);
}

// Adds the batch's weighted face normals to the sums of its corners, in
// triangle order and corner by corner, then empties it.
void SumBatch(TriangleBatch *batch, vec3 *sums, float scale)
{
    const int lanes = PadToLanes(batch);
    ShapeTriangles(batch, lanes, scale);
    for (int corner = 0; corner < 3; ++corner)
        CornerAngles(batch->cosines[corner], batch->angles[corner], lanes);
    for (int t = 0; t < batch->count; ++t) {
        const vec3 faceNormal = {batch->faceNormals[0][t], batch->faceNormals[1][t], batch->faceNormals[2][t]};
        const auto add = [&](int corner) {
            if (batch->corners[corner][t] >= 0)
                AddWeighted(&sums[batch->corners[corner][t]], faceNormal, batch->angles[corner][t]);
        };
        add(0);
        add(1);
        add(2);
    }
    batch->count = 0;
}

// Adds the weighted face normals of the triangles listed (all of them when
// the list is null), in triangle order, to the sums of their corners in
// [from, to): the sums a pass over all triangles makes there, bit for bit, so
// that stretches of the vertices can be summed on threads. Positions count
// times scale.
void SumTriangles(const TriangleSet &set, vec3 *sums, const int *triangles, size_t count, int from, int to,
                  float scale = 1)
{
    const int *c = set.corners;
    TriangleBatch batch;
    for (size_t k = 0; k < count; ++k) {
        const size_t i = triangles != nullptr ? static_cast<size_t>(triangles[k]) : k;
        const int corners[3] = {c[3 * i], c[3 * i + 1], c[3 * i + 2]};
        const bool summed[3] = {corners[0] >= from && corners[0] < to, corners[1] >= from && corners[1] < to,
                                corners[2] >= from && corners[2] < to};
        if (!(summed[0] || summed[1] || summed[2]))
            continue;  // before its positions are read: many lie in other threads' stretches
        Gather(set, corners, summed, &batch);
        if (batch.count == kBatch)
            SumBatch(&batch, sums, scale);
    }
    if (batch.count > 0)
        SumBatch(&batch, sums, scale);
}

bool IsFinite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Coordinates up to this size keep every difference, square and cross
// product of a triangle, and sums of millions of them, within the float range.
const float kSafeCoordinate = 0x1p50f;

// A power of two that brings every coordinate of the positions within
// kSafeCoordinate; being a power of two, it changes no direction.
float SafeScale(const vec3 *positions, int count)
{
    float largest = 0;
    for (int i = 0; i < count; ++i)
        for (float c : {positions[i].x, positions[i].y, positions[i].z})
            largest = std::fmax(largest, std::fabs(c));
    int exponent = 0;
    std::frexp(largest / kSafeCoordinate, &exponent);
    return exponent > 0 ? std::ldexp(1.0f, -exponent) : 1.0f;
}

// Normals 0.01 long or shorter (a position of degenerate faces only) stay as summed.
void Normalize(vec3 *normal)
{
    const float length = Norm(*normal);
    if (length > 0.01)
        *normal = ScalarMult(*normal, 1 / length);
}

// Normalises the finite sums of [first, last) in the pass that looks for
// overflowed ones, which stay as they are for ResumOverflowedNormals; false
// where there is one.
bool NormalizeFinite(vec3 *first, vec3 *last)
{
    bool allFinite = true;
    for (vec3 *normal = first; normal < last; ++normal) {
        if (IsFinite(*normal))
            Normalize(normal);
        else
            allFinite = false;
    }
    return allFinite;
}

// The vector times the power of two that brings its largest component to
// [0.5, 1): long enough to be normalised, pointing the same way.
vec3 BroughtNearOne(vec3 v)
{
    const float largest = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
    if (largest == 0)
        return v;
    int exponent = 0;
    std::frexp(largest, &exponent);
    const double scale = std::ldexp(1.0, -exponent);  // beyond float's range for tiny vectors
    return {static_cast<float>(v.x * scale), static_cast<float>(v.y * scale), static_cast<float>(v.z * scale)};
}

// The sums that overflowed (products of coordinates above about 1e19) made
// again from the triangles on positions times scale, then normalised; every
// other normal keeps its bits.
void ResumOverflowedNormals(const TriangleSet &set, float scale, vec3 *normals)
{
    const int count = set.positionCount;
    vec3 *sums = static_cast<vec3 *>(AllocateBlock(count, sizeof(vec3), kZeroedBlock, "GenerateNormals"));
    if (sums == nullptr)
        return;
    SumTriangles(set, sums, nullptr, set.triangles, 0, count, scale);
    for (int i = 0; i < count; ++i)
        if (!IsFinite(normals[i])) {
            normals[i] = IsFinite(sums[i]) ? BroughtNearOne(sums[i]) : vec3{0, 0, 0};
            Normalize(&normals[i]);
        }
    free(sums);
}

// The sums of the set's positions into zeroed normals, each normalised
// where finite; *overflowed tells whether one is not.
bool SumOnThreads(const TriangleSet &set, vec3 *normals, int threads, bool *overflowed);

// The normals of the set's positions into zeroed normals, scaled down where
// a sum overflowed by what brings every one of scaleFrom's count positions
// into range (the mesh's, of which the set's may be some), then normalised.
void MakeNormals(const TriangleSet &set, const vec3 *scaleFrom, int scaleCount, vec3 *normals)
{
    const int threads = ThreadsForReferences(static_cast<long long>(set.triangles) * 3 * kNormalWorkPerReference);
    bool overflowed = false;
    if (!SumOnThreads(set, normals, threads, &overflowed)) {
        // Out of memory for the threads' lists (before any sum): one thread needs none.
        SumTriangles(set, normals, nullptr, set.triangles, 0, set.positionCount);
        overflowed = !NormalizeFinite(normals, normals + set.positionCount);
    }
    if (overflowed)
        ResumOverflowedNormals(set, SafeScale(scaleFrom, scaleCount), normals);
}

// The normals into the mesh, one per position, leaving the normal list out
// where following is given (every reference takes its position's normal;
// following->normals is set).
void GenerateNormalsFollowing(Mesh *mesh, FollowingLists *following)
{
    if (mesh == nullptr || mesh->vertices == nullptr || mesh->vertexNormals != nullptr)
        return;
    vec3 *normals =
        static_cast<vec3 *>(AllocateBlock(mesh->vertexCount, sizeof(vec3), kZeroedKeptBlock, "GenerateNormals"));
    int *normalsIndex = following != nullptr
                            ? nullptr
                            : static_cast<int *>(AllocateBlock(static_cast<size_t>(mesh->coordCount) + 1, sizeof(int),
                                                               kZeroedBlock, "GenerateNormals"));
    if (normals == nullptr || (normalsIndex == nullptr && following == nullptr)) {
        free(normals);
        free(normalsIndex);
        return;
    }
    // Every reference takes the normal of its position: a list that follows the positions.
    if (normalsIndex != nullptr) {
        const size_t references = static_cast<size_t>(mesh->coordCount);
        const int threads = ThreadsForReferences(mesh->coordCount);
        RunOverShares(references, threads, [&](int, size_t from, size_t to) {
            memcpy(normalsIndex + from, mesh->coordIndex + from, (to - from) * sizeof(int));
        });
    } else
        following->normals = true;
    free(mesh->normalsIndex);
    mesh->normalsIndex = normalsIndex;
    mesh->vertexNormals = normals;
    mesh->normalsCount = mesh->vertexCount;
    const TriangleSet set = {mesh->vertices, mesh->vertexCount, mesh->coordIndex,
                             static_cast<size_t>(mesh->coordCount / 3)};
    MakeNormals(set, mesh->vertices, mesh->vertexCount, normals);
}

// The normals into a model whose every vertex is one position of the mesh it
// was made of, in vertex order: the same sums from the same triangles in the
// same order as in the mesh. Where every position is a vertex, the model's
// vertices are the mesh's positions in another order, which give the same
// scale: the mesh's array, read no more, then serves the normals, its pages
// mapped already (the quads sphere on one core: 2 ms of 58 and 6 MB of 35
// MB peak less).
void GenerateModelNormals(Model *model, Mesh *mesh)
{
    if (model == nullptr || model->vertexArray == nullptr || model->normalArray != nullptr)
        return;
    const int vertices = model->numVertices;
    const bool everyPositionUsed = vertices == mesh->vertexCount;
    if (everyPositionUsed) {
        ReleaseForReuse(mesh->vertices, static_cast<size_t>(mesh->vertexCount) * sizeof(vec3));
        mesh->vertices = nullptr;
    }
    vec3 *normals = static_cast<vec3 *>(
        AllocateBlock(static_cast<size_t>(vertices) + 1, sizeof(vec3), kZeroedKeptBlock, "GenerateNormals"));
    if (normals == nullptr)
        return;
    const TriangleSet set = {model->vertexArray, vertices, reinterpret_cast<const int *>(model->indexArray),
                             static_cast<size_t>(model->numIndices / 3)};
    if (everyPositionUsed)
        MakeNormals(set, model->vertexArray, vertices, normals);
    else
        MakeNormals(set, mesh->vertices, mesh->vertexCount, normals);
    model->normalArray = normals;
}

// A mesh without normals, and without normal and texture lists of its own:
// each position used is one vertex of its model.
bool NormalsAreMadeInTheModel(const Mesh *mesh)
{
    return mesh != nullptr && mesh->vertexNormals == nullptr && mesh->normalsIndex == nullptr &&
           mesh->textureIndex == nullptr;
}

}  // namespace

void GenerateNormals(Mesh *mesh) { GenerateNormalsFollowing(mesh, nullptr); }

// Made in the model where each position used is one vertex: the mesh then
// needs no normal array, nor the model a copy of it. On the quads sphere on
// one core, made in the mesh they took 3 ms more of 59 and 6 MB more of 35 MB
// peak.
Model *GenerateModelWithNormals(Mesh *mesh, const Mtl *material, FollowingLists following)
{
    if (!NormalsAreMadeInTheModel(mesh)) {
        GenerateNormalsFollowing(mesh, &following);
        return GenerateModelOf(mesh, material, following);
    }
    Model *model = GenerateModelOf(mesh, material, following);
    GenerateModelNormals(model, mesh);
    return model;
}

namespace {

// False, before any sum, when memory for the threads' lists runs out.
bool SumOnThreads(const TriangleSet &set, vec3 *normals, int threads, bool *overflowed)
{
    const Stretches stretches(set.positionCount, threads);
    const int parts = stretches.parts, triangles = static_cast<int>(set.triangles);
    // Each stretch's triangles: those with a corner in it, in order. A few
    // threads rather each pass over all triangles: the lists cost them more.
    std::unique_ptr<int[]> listed;
    size_t starts[kMaxLoadThreads + 1];
    const bool listing = parts > kThreadsThatPassOverAll;
    if (listing && !PartitionItems(
                       triangles, parts, threads,
                       [&](int t, int *owners) {
                           const int *corners = set.corners + 3 * static_cast<size_t>(t);
                           const int a = stretches.PartOf(corners[0]), b = stretches.PartOf(corners[1]),
                                     c = stretches.PartOf(corners[2]);
                           int n = 1;
                           owners[0] = a;
                           if (b != a)
                               owners[n++] = b;
                           if (c != a && c != b)
                               owners[n++] = c;
                           return n;
                       },
                       &listed, starts))
        return false;
    bool partOverflowed[kMaxLoadThreads] = {};
    RunInParallel(parts, [&](int k) {
        const int from = stretches.firsts[static_cast<size_t>(k)], to = stretches.firsts[static_cast<size_t>(k) + 1];
        if (listing)
            SumTriangles(set, normals, listed.get() + starts[static_cast<size_t>(k)],
                         starts[static_cast<size_t>(k) + 1] - starts[static_cast<size_t>(k)], from, to);
        else
            SumTriangles(set, normals, nullptr, set.triangles, from, to);
        partOverflowed[static_cast<size_t>(k)] = !NormalizeFinite(normals + from, normals + to);
    });
    *overflowed = std::find(partOverflowed, partOverflowed + parts, true) != partOverflowed + parts;
    return true;
}

}  // namespace
