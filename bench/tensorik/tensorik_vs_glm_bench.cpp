// Each operation of Tensorik next to GLM's and cglm's equivalents (cglm's in
// cglm_peer.cpp), and each lane kernel next to its portable form. Inputs
// cycle through a pool of random values so no side can fold a constant.
// Before any timing every row checks that its sides give the same results.
// Run (the commands in docs/performance.md): bench/tensorik/interleaved.sh,
// or build/bin/tensorik_bench --benchmark_repetitions=21
// --benchmark_enable_random_interleaving=true
#include <cmath>
#include <cstdio>
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "harness.hpp"
#include "tensorik/Tensorik.hpp"
#include "tensorik/internal/kernels.hpp"

namespace {

using harness::Entries;
using harness::kPool;
using harness::run;

struct Inputs {
    std::vector<mat4> mats;
    std::vector<glm::mat4> glmMats;
    // The same 16 floats as mats, in the same order: GLM's column c holds
    // Tensorik's stored row c.
    std::vector<glm::mat4> glmSameStorage;
    std::vector<vec4> vecs;
    std::vector<glm::vec4> glmVecs;

    Inputs()
    {
        const harness::Pool &p = harness::pool();
        for (size_t i = 0; i < kPool; i++) {
            mat4 m;
            glm::mat4 g;
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 4; c++) {
                    m.m[r * 4 + c] = p.rows[i][r * 4 + c];
                    g[c][r] = p.rows[i][r * 4 + c];
                }
            mats.push_back(m);
            glmMats.push_back(g);
            glmSameStorage.push_back(glm::transpose(g));
            const float *v = p.vecs[i];
            vecs.push_back(SetVec4(v[0], v[1], v[2], v[3]));
            glmVecs.push_back(glm::vec4(v[0], v[1], v[2], v[3]));
        }
    }
};

// An object, as cglm's inputs are: a reference would cost every row a load.
const Inputs in;

// ---- the operations, each side as the rows time it ----
ROW_OPERATION mat4 tensorikMult(size_t a, size_t b) { return Mult(in.mats[a], in.mats[b]); }
ROW_OPERATION glm::mat4 glmMult(size_t a, size_t b) { return in.glmMats[a] * in.glmMats[b]; }

ROW_OPERATION vec4 tensorikMultVec4(size_t a, size_t b) { return MultVec4(in.mats[a], in.vecs[b]); }
ROW_OPERATION glm::vec4 glmMultVec4(size_t a, size_t b) { return in.glmMats[a] * in.glmVecs[b]; }
// GLM's m * v adds its four column products in pairs, (c0 x + c1 y) +
// (c2 z + c3 w), and rounds differently from the left-to-right sums of
// MultVec4. Its v * m on the same stored floats adds left to right, as
// MultVec4 in row-major mode does: the same sums, bit for bit (checked).
ROW_OPERATION glm::vec4 glmMultVec4SameSums(size_t a, size_t b) { return in.glmVecs[b] * in.glmSameStorage[a]; }

ROW_OPERATION mat4 tensorikInvertMat4(size_t a, size_t) { return InvertMat4(in.mats[a]); }
ROW_OPERATION glm::mat4 glmInvertMat4(size_t a, size_t) { return glm::inverse(in.glmMats[a]); }

ROW_OPERATION mat3 tensorikInvertMat3(size_t a, size_t) { return InvertMat3(mat4tomat3(in.mats[a])); }
ROW_OPERATION glm::mat3 glmInvertMat3(size_t a, size_t) { return glm::inverse(glm::mat3(in.glmMats[a])); }

ROW_OPERATION mat3 tensorikInverseTranspose(size_t a, size_t) { return InverseTranspose(in.mats[a]); }
ROW_OPERATION glm::mat3 glmInverseTranspose(size_t a, size_t)
{
    return glm::inverseTranspose(glm::mat3(in.glmMats[a]));
}

ROW_OPERATION mat4 tensorikFrustum(size_t a, size_t b)
{
    const harness::FrustumPlanes f = harness::frustumPlanes(a, b);
    return frustum(f.left, f.right, f.bottom, f.top, f.znear, f.zfar);
}
ROW_OPERATION glm::mat4 glmFrustum(size_t a, size_t b)
{
    const harness::FrustumPlanes f = harness::frustumPlanes(a, b);
    return glm::frustum(f.left, f.right, f.bottom, f.top, f.znear, f.zfar);
}

ROW_OPERATION mat4 tensorikLookAtv(size_t a, size_t b)
{
    const harness::Camera c = harness::camera(a, b);
    return lookAtv(SetVector(c.eye[0], c.eye[1], c.eye[2]), SetVector(c.target[0], c.target[1], c.target[2]),
                   SetVector(c.up[0], c.up[1], c.up[2]));
}
ROW_OPERATION glm::mat4 glmLookAtv(size_t a, size_t b)
{
    const harness::Camera c = harness::camera(a, b);
    return glm::lookAt(glm::vec3(c.eye[0], c.eye[1], c.eye[2]), glm::vec3(c.target[0], c.target[1], c.target[2]),
                       glm::vec3(c.up[0], c.up[1], c.up[2]));
}

ROW_OPERATION mat4 tensorikPerspective(size_t a, size_t b)
{
    const harness::Projection p = harness::projection(a, b);
    return perspective(p.fovyDegrees, p.aspect, p.znear, p.zfar);
}
ROW_OPERATION glm::mat4 glmPerspective(size_t a, size_t b)
{
    const harness::Projection p = harness::projection(a, b);
    return glm::perspective(p.fovyRadians, p.aspect, p.znear, p.zfar);
}

void Tensorik_Mult(benchmark::State &s) { run<tensorikMult>(s); }
void GLM_Mult(benchmark::State &s) { run<glmMult>(s); }
void Tensorik_MultVec4(benchmark::State &s) { run<tensorikMultVec4>(s); }
void GLM_MultVec4(benchmark::State &s) { run<glmMultVec4>(s); }
void GLM_MultVec4_sameSums(benchmark::State &s) { run<glmMultVec4SameSums>(s); }
// The same product in column-major mode, the storage order GLM and cglm keep.
void Tensorik_MultVec4_columnMajor(benchmark::State &s)
{
    SetTransposed(1);
    run<tensorikMultVec4>(s);
    SetTransposed(0);
}
void Tensorik_InvertMat4(benchmark::State &s) { run<tensorikInvertMat4>(s); }
void GLM_InvertMat4(benchmark::State &s) { run<glmInvertMat4>(s); }
void Tensorik_InvertMat3(benchmark::State &s) { run<tensorikInvertMat3>(s); }
void GLM_InvertMat3(benchmark::State &s) { run<glmInvertMat3>(s); }
void Tensorik_InverseTranspose(benchmark::State &s) { run<tensorikInverseTranspose>(s); }
void GLM_InverseTranspose(benchmark::State &s) { run<glmInverseTranspose>(s); }
void Tensorik_frustum(benchmark::State &s) { run<tensorikFrustum>(s); }
void GLM_frustum(benchmark::State &s) { run<glmFrustum>(s); }
void Tensorik_lookAtv(benchmark::State &s) { run<tensorikLookAtv>(s); }
void GLM_lookAtv(benchmark::State &s) { run<glmLookAtv>(s); }
void Tensorik_perspective(benchmark::State &s) { run<tensorikPerspective>(s); }
void GLM_perspective(benchmark::State &s) { run<glmPerspective>(s); }

BENCH(Tensorik_Mult);
BENCH(GLM_Mult);
BENCH(Tensorik_MultVec4);
BENCH(GLM_MultVec4);
BENCH(GLM_MultVec4_sameSums);
BENCH(Tensorik_MultVec4_columnMajor);
BENCH(Tensorik_InvertMat4);
BENCH(GLM_InvertMat4);
BENCH(Tensorik_InvertMat3);
BENCH(GLM_InvertMat3);
BENCH(Tensorik_InverseTranspose);
BENCH(GLM_InverseTranspose);
BENCH(Tensorik_frustum);
BENCH(GLM_frustum);
BENCH(Tensorik_lookAtv);
BENCH(GLM_lookAtv);
BENCH(Tensorik_perspective);
BENCH(GLM_perspective);

#ifdef TENSORIK_HAS_LANES
// Each kernel's lane form next to its portable form, called directly on the
// same inputs (the library calls the lane form in this build).
namespace lanes = tensorik::lanes;
namespace portable = tensorik::portable;

struct Out16 {
    float m[16];
};
struct Out4 {
    float e[4];
};

const float (&vec4Of(size_t i))[4] { return *reinterpret_cast<const float(*)[4]>(&in.vecs[i]); }
const float (&mat4Of(size_t i))[16] { return in.mats[i].m; }

#define KERNEL_PAIR(name, body)               \
    void Lanes_##name(benchmark::State &s)    \
    {                                         \
        namespace form = lanes;               \
        run(s, [](size_t a, size_t b) body);  \
    }                                         \
    void Portable_##name(benchmark::State &s) \
    {                                         \
        namespace form = portable;            \
        run(s, [](size_t a, size_t b) body);  \
    }                                         \
    BENCH(Lanes_##name);                      \
    BENCH(Portable_##name);

KERNEL_PAIR(multiply4, {
    Out16 r;
    form::multiply4(mat4Of(a), mat4Of(b), false, r.m);
    return r;
})
KERNEL_PAIR(multiply4_columnMajor, {
    Out16 r;
    form::multiply4(mat4Of(a), mat4Of(b), true, r.m);
    return r;
})
KERNEL_PAIR(lookAt, {
    const harness::Camera c = harness::camera(a, b);
    Out16 r;
    form::lookAt<tensorik::ProgramFormulas>(SetVector(c.eye[0], c.eye[1], c.eye[2]),
                                            SetVector(c.target[0], c.target[1], c.target[2]),
                                            SetVector(c.up[0], c.up[1], c.up[2]), false, r.m);
    return r;
})
KERNEL_PAIR(multiplyVec4, {
    Out4 r;
    form::multiplyVec4(mat4Of(a), vec4Of(b), false, r.e);
    return r;
})
KERNEL_PAIR(multiplyVec4_columnMajor, {
    Out4 r;
    form::multiplyVec4(mat4Of(a), vec4Of(b), true, r.e);
    return r;
})
KERNEL_PAIR(cofactorsOfColumns3, {
    (void)b;
    Out16 r;
    const form::Cofactors3 c = form::cofactorsOfColumns3(mat4Of(a));
    form::dividedCofactors3(c, harness::pool().scalars[a], r.m);
    return r;
})
KERNEL_PAIR(cofactorsOfRows4, {
    (void)b;
    Out16 r;
    const form::Cofactors3 c = form::cofactorsOfRows4(mat4Of(a));
    form::dividedCofactors3(c, harness::pool().scalars[a], r.m);
    return r;
})
KERNEL_PAIR(invert4, {
    (void)b;
    Out16 r;
    form::invert4(mat4Of(a), r.m);
    return r;
})
#endif

// ---- the check: every row's sides give the same results ----
Entries entriesOf(const mat4 &r)
{
    Entries e{16, {}};
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++)
            e.e[row * 4 + col] = r.m[transposed ? col * 4 + row : row * 4 + col];
    return e;
}

Entries entriesOf(const mat3 &r)
{
    Entries e{9, {}};
    std::memcpy(e.e, r.m, sizeof r.m);  // mat3 results are mode-free: their storage is row-major here
    return e;
}

Entries entriesOf(const vec4 &r) { return {4, {r.x, r.y, r.z, r.w}}; }

Entries entriesOf(const glm::mat4 &r)
{
    Entries e{16, {}};
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++)
            e.e[row * 4 + col] = r[col][row];
    return e;
}

Entries entriesOf(const glm::mat3 &r)
{
    Entries e{9, {}};
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            e.e[row * 3 + col] = r[col][row];
    return e;
}

Entries entriesOf(const glm::vec4 &r) { return {4, {r.x, r.y, r.z, r.w}}; }

template <auto op>
Entries side(size_t a, size_t b)
{
    return entriesOf(op(a, b));
}

Entries tensorikMultVec4ColumnMajor(size_t a, size_t b)
{
    SetTransposed(1);
    mat4 stored;  // the same mathematical matrix, stored column by column
    for (int k = 0; k < 16; k++)
        stored.m[k] = in.mats[a].m[(k % 4) * 4 + k / 4];
    const Entries e = entriesOf(MultVec4(stored, in.vecs[b]));
    SetTransposed(0);
    return e;
}

// A peer whose sums are ours gives the same bits; one that adds or divides
// in another order lies within rounding of our result: at most 1e-5 of its
// largest entry here, where the inputs are well conditioned.
struct Comparison {
    bool sameBits;
    double largestDifference;  // relative to the result's largest entry
};

Comparison compare(harness::Side ours, harness::Side peer)
{
    Comparison c{true, 0};
    for (size_t a = 0; a < kPool; a++)
        for (size_t b = 0; b < kPool; b++) {
            const Entries t = ours(a, b), p = peer(a, b);
            double largest = 0;
            for (int k = 0; k < t.count; k++)
                largest = std::max(largest, std::fabs((double)t.e[k]));
            for (int k = 0; k < t.count; k++) {
                if (std::memcmp(&t.e[k], &p.e[k], sizeof(float)) != 0)
                    c.sameBits = false;
                const double d = std::fabs((double)t.e[k] - p.e[k]) / largest;
                c.largestDifference = std::max(c.largestDifference, std::isnan(d) ? INFINITY : d);
            }
        }
    return c;
}

enum Agreement { kWithinRounding, kSameBits };

struct PeerSide {
    const char *peer;
    harness::Side side;
    Agreement agreement;
};

struct Row {
    const char *operation;
    harness::Side tensorik;
    PeerSide peers[2];
};

// Prints what each row's sides agree on; false if one breaks its promise.
bool SidesAgree()
{
    const harness::CglmSides &cglm = harness::cglmSides();
    const Row rows[] = {
        {"Mult", side<tensorikMult>, {{"GLM", side<glmMult>, kSameBits}, {"cglm", cglm.Mult, kSameBits}}},
        {"MultVec4",
         side<tensorikMultVec4>,
         {{"GLM m * v", side<glmMultVec4>, kWithinRounding}, {"cglm", cglm.MultVec4, kWithinRounding}}},
        {"MultVec4", side<tensorikMultVec4>, {{"GLM v * m", side<glmMultVec4SameSums>, kSameBits}, {}}},
        {"MultVec4, column-major",
         tensorikMultVec4ColumnMajor,
         {{"GLM m * v", side<glmMultVec4>, kWithinRounding}, {"cglm", cglm.MultVec4, kWithinRounding}}},
        {"InvertMat4",
         side<tensorikInvertMat4>,
         {{"GLM", side<glmInvertMat4>, kWithinRounding}, {"cglm", cglm.InvertMat4, kWithinRounding}}},
        {"InvertMat3",
         side<tensorikInvertMat3>,
         {{"GLM", side<glmInvertMat3>, kWithinRounding}, {"cglm", cglm.InvertMat3, kWithinRounding}}},
        {"InverseTranspose",
         side<tensorikInverseTranspose>,
         {{"GLM", side<glmInverseTranspose>, kSameBits}, {"cglm", cglm.InverseTranspose, kWithinRounding}}},
        {"frustum",
         side<tensorikFrustum>,
         {{"GLM", side<glmFrustum>, kSameBits}, {"cglm", cglm.frustum, kWithinRounding}}},
        {"lookAtv",
         side<tensorikLookAtv>,
         {{"GLM", side<glmLookAtv>, kWithinRounding}, {"cglm", cglm.lookAtv, kWithinRounding}}},
        {"perspective",
         side<tensorikPerspective>,
         {{"GLM", side<glmPerspective>, kWithinRounding}, {"cglm", cglm.perspective, kWithinRounding}}},
    };
    bool agree = true;
    for (const Row &row : rows)
        for (const PeerSide &peer : row.peers) {
            if (peer.side == nullptr)
                continue;
            const Comparison c = compare(row.tensorik, peer.side);
            const bool kept = peer.agreement == kSameBits ? c.sameBits : c.largestDifference <= 1e-5;
            std::fprintf(stderr, "tensorik_bench: %s against %s: %s%s\n", row.operation, peer.peer,
                         c.sameBits ? "the same bits" : "within rounding",
                         kept ? "" : (peer.agreement == kSameBits ? ", not the same bits" : ", beyond rounding"));
            if (!c.sameBits)
                std::fprintf(stderr, "  largest difference %.3g of the largest entry\n", c.largestDifference);
            agree = agree && kept;
        }
    return agree;
}

}  // namespace

int main(int argc, char **argv)
{
    // A comparison with different results would measure different work.
    if (!SidesAgree()) {
        std::fprintf(stderr, "tensorik_bench: a row's sides give different results; nothing timed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
