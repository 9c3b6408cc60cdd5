// Vertex normals for meshes without them: the face normals around a
// position, weighted by triangle area and by the corner angle there.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

#include "meshwick/internal.h"
#include "meshwick/partition.h"

namespace {

const float kPi = static_cast<float>(3.141592653589793);

// A reference's share of the normals (an arc cosine and more) is some sixteen
// times its work in the other steps: meshes that much smaller pay for threads.
const long long kNormalWorkPerReference = 16;

// Edges shorter than 0.001 count as 0.001 long, so degenerate triangles
// divide by something finite.
float EdgeLength(float squaredLength)
{
    if (!(squaredLength >= 1e-6))
        return 0.001f;
    return static_cast<float>(std::sqrt(static_cast<NormalReal>(squaredLength)));
}

// The corner angle of a cosine; rounding can push the cosine past +-1.
float CornerAngle(float cosine)
{
    if (cosine >= 1)
        return 0.0f;
    if (cosine <= -1)
        return kPi;
    return static_cast<float>(std::acos(static_cast<NormalReal>(cosine)));
}

void AddWeighted(vec3 *normal, vec3 faceNormal, float weight)
{
    *normal = VectorAdd(*normal, ScalarMult(faceNormal, weight));
}

void AddTriangle(vec3 p0, vec3 p1, vec3 p2, vec3 *n0, vec3 *n1, vec3 *n2)
{
    const vec3 v0 = VectorSub(p1, p0), v1 = VectorSub(p2, p0), v2 = VectorSub(p2, p1);
    const float len0 = EdgeLength(VariantDot(v0, v0));
    const float len1 = EdgeLength(VariantDot(v1, v1));
    const float len2 = EdgeLength(VariantDot(v2, v2));
    const float influence0 = VariantDot(v0, v1) / (len0 * len1);
    const float influence1 = -VariantDot(v0, v2) / (len0 * len2);
    const float influence2 = VariantDot(v1, v2) / (len1 * len2);
    // Twice the triangle's area long: larger faces weigh more.
    const vec3 normal = VariantCross(v0, v1);
    AddWeighted(n0, normal, CornerAngle(influence0));
    AddWeighted(n1, normal, CornerAngle(influence1));
    AddWeighted(n2, normal, CornerAngle(influence2));
}

// Adds the weighted face normals of the triangles listed (all of them when
// the list is null), in triangle order, to the normals of their corners in
// [from, to): the sums a pass over all triangles makes there, bit for bit, so
// that stretches of the vertices can be summed on threads.
void SumTriangles(const Mesh *mesh, vec3 *normals, const int *triangles, size_t count, int from, int to)
{
    const int *c = mesh->coordIndex;
    const vec3 *p = mesh->vertices;
    vec3 elsewhere;  // takes the corners outside the stretch
    for (size_t k = 0; k < count; ++k) {
        const size_t i = 3 * static_cast<size_t>(triangles != nullptr ? triangles[k] : static_cast<int>(k));
        const int a = c[i], b = c[i + 1], d = c[i + 2];
        const bool inA = a >= from && a < to, inB = b >= from && b < to, inD = d >= from && d < to;
        if (!(inA || inB || inD))
            continue;
        elsewhere = vec3{0, 0, 0};
        AddTriangle(p[a], p[b], p[d], inA ? &normals[a] : &elsewhere, inB ? &normals[b] : &elsewhere,
                    inD ? &normals[d] : &elsewhere);
    }
}

bool IsFinite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Coordinates up to this size keep every difference, square and cross
// product of a triangle, and sums of millions of them, within the float range.
const float kSafeCoordinate = 0x1p50f;

// A power of two that brings every coordinate within kSafeCoordinate; being
// a power of two, it changes no direction.
float SafeScale(const Mesh *mesh)
{
    float largest = 0;
    for (int i = 0; i < mesh->vertexCount; ++i)
        for (float c : {mesh->vertices[i].x, mesh->vertices[i].y, mesh->vertices[i].z})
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

vec3 Scaled(vec3 v, float scale) { return {v.x * scale, v.y * scale, v.z * scale}; }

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
// again from the triangles on scaled positions; every other sum keeps its bits.
void ResumOverflowedNormals(const Mesh *mesh, vec3 *normals)
{
    const float scale = SafeScale(mesh);
    vec3 *sums = static_cast<vec3 *>(AllocateZeroed(mesh->vertexCount, sizeof(vec3), "GenerateNormals"));
    if (sums == nullptr)
        return;
    const int *c = mesh->coordIndex;
    const vec3 *p = mesh->vertices;
    for (int i = 0; i + 2 < mesh->coordCount; i += 3)
        AddTriangle(Scaled(p[c[i]], scale), Scaled(p[c[i + 1]], scale), Scaled(p[c[i + 2]], scale), &sums[c[i]],
                    &sums[c[i + 1]], &sums[c[i + 2]]);
    for (int i = 0; i < mesh->vertexCount; ++i)
        if (!IsFinite(normals[i]))
            normals[i] = IsFinite(sums[i]) ? BroughtNearOne(sums[i]) : vec3{0, 0, 0};
    free(sums);
}

void SumOnThreads(Mesh *mesh, vec3 *normals, int threads);

}  // namespace

void GenerateNormals(Mesh *mesh) { GenerateNormalsFollowing(mesh, nullptr); }

void GenerateNormalsFollowing(Mesh *mesh, FollowingLists *following)
{
    if (mesh == nullptr || mesh->vertices == nullptr || mesh->vertexNormals != nullptr)
        return;
    vec3 *normals = static_cast<vec3 *>(AllocateZeroedReusing(mesh->vertexCount, sizeof(vec3), "GenerateNormals"));
    int *normalsIndex = following != nullptr
                            ? nullptr
                            : static_cast<int *>(AllocateZeroed(static_cast<size_t>(mesh->coordCount) + 1, sizeof(int),
                                                                "GenerateNormals"));
    if (normals == nullptr || (normalsIndex == nullptr && following == nullptr)) {
        free(normals);
        free(normalsIndex);
        return;
    }
    // Every reference takes the normal of its position: a list that follows the positions.
    const int threads = ThreadsForReferences(static_cast<long long>(mesh->coordCount) * kNormalWorkPerReference);
    if (normalsIndex != nullptr)
        RunInParallel(threads, [&](int k) {
            const size_t from =
                static_cast<size_t>(mesh->coordCount) * static_cast<size_t>(k) / static_cast<size_t>(threads);
            const size_t to =
                static_cast<size_t>(mesh->coordCount) * static_cast<size_t>(k + 1) / static_cast<size_t>(threads);
            memcpy(normalsIndex + from, mesh->coordIndex + from, (to - from) * sizeof(int));
        });
    else
        following->normals = true;
    free(mesh->normalsIndex);
    mesh->normalsIndex = normalsIndex;
    mesh->vertexNormals = normals;
    mesh->normalsCount = mesh->vertexCount;

    try {
        SumOnThreads(mesh, normals, threads);
    } catch (const std::bad_alloc &) {
        // Out of memory for the threads' lists (before any sum): one thread needs none.
        SumTriangles(mesh, normals, nullptr, static_cast<size_t>(mesh->coordCount / 3), 0, mesh->vertexCount);
        if (!std::all_of(normals, normals + mesh->vertexCount, IsFinite))
            ResumOverflowedNormals(mesh, normals);
        for (int i = 0; i < mesh->vertexCount; ++i)
            Normalize(&normals[i]);
    }
}

namespace {

void SumOnThreads(Mesh *mesh, vec3 *normals, int threads)
{
    const Stretches stretches(mesh->vertexCount, threads);
    const int parts = stretches.parts, triangles = mesh->coordCount / 3;
    // Each stretch's triangles: those with a corner in it, in order. A few
    // threads rather each pass over all triangles: the lists cost them more.
    std::unique_ptr<int[]> listed;
    std::vector<size_t> starts;
    const bool listing = parts > kThreadsThatPassOverAll;
    if (listing)
        PartitionItems(
            triangles, parts, threads,
            [&](int t, int *owners) {
                const int *corners = mesh->coordIndex + 3 * static_cast<size_t>(t);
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
            &listed, &starts);
    std::vector<char> overflowed(static_cast<size_t>(parts), 0);
    RunInParallel(parts, [&](int k) {
        const int from = stretches.firsts[static_cast<size_t>(k)], to = stretches.firsts[static_cast<size_t>(k) + 1];
        if (listing)
            SumTriangles(mesh, normals, listed.get() + starts[static_cast<size_t>(k)],
                         starts[static_cast<size_t>(k) + 1] - starts[static_cast<size_t>(k)], from, to);
        else
            SumTriangles(mesh, normals, nullptr, static_cast<size_t>(triangles), from, to);
        for (int i = from; i < to && overflowed[static_cast<size_t>(k)] == 0; ++i)
            overflowed[static_cast<size_t>(k)] = !IsFinite(normals[i]);
    });
    if (std::find(overflowed.begin(), overflowed.end(), 1) != overflowed.end())
        ResumOverflowedNormals(mesh, normals);
    RunInParallel(parts, [&](int k) {
        for (int i = stretches.firsts[static_cast<size_t>(k)]; i < stretches.firsts[static_cast<size_t>(k) + 1]; ++i)
            Normalize(&normals[i]);
    });
}

}  // namespace
