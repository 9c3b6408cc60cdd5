// Each operation of Tensorik next to GLM's equivalent, and each lane kernel
// next to its portable form. Inputs cycle through a pool of random values so
// neither side can fold a constant.
// Run (the command in docs/performance.md): build/bin/tensorik_bench with
// --benchmark_repetitions=21 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "tensorik/Tensorik.hpp"
#include "tensorik/internal/kernels.hpp"

namespace {

constexpr size_t kPool = 256;  // a power of two, so wrapping is a mask

struct Inputs {
    std::vector<mat4> mats;
    std::vector<glm::mat4> glmMats;
    // The same 16 floats as mats, in the same order: GLM's column c holds
    // Tensorik's stored row c.
    std::vector<glm::mat4> glmSameStorage;
    std::vector<vec4> vecs;
    std::vector<glm::vec4> glmVecs;
    std::vector<float> scalars;  // positive, in [0.5, 2)

    Inputs()
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> entry(-1, 1), positive(0.5f, 2);
        for (size_t i = 0; i < kPool; i++) {
            mat4 m;
            glm::mat4 g;
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 4; c++) {
                    const float e = entry(random) + (r == c ? 3.0f : 0.0f);
                    m.m[r * 4 + c] = e;
                    g[c][r] = e;
                }
            mats.push_back(m);
            glmMats.push_back(g);
            glmSameStorage.push_back(glm::transpose(g));
            const vec4 v = SetVec4(entry(random), entry(random), entry(random), 1);
            vecs.push_back(v);
            glmVecs.push_back(glm::vec4(v.x, v.y, v.z, v.w));
            scalars.push_back(positive(random));
        }
    }
};

const Inputs &inputs()
{
    static const Inputs in;
    return in;
}

// Repetitions report their minimum beside the median.
double minimumOf(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }
#define BENCH(name) BENCHMARK(name)->ComputeStatistics("min", minimumOf)

template <class Op>
void run(benchmark::State &state, Op op)
{
    size_t i = 0;
    for (auto _ : state) {
        auto result = op(i & (kPool - 1), (i + 1) & (kPool - 1));
        benchmark::DoNotOptimize(result);
        i++;
    }
}

const Inputs &in = inputs();

void Tensorik_Mult(benchmark::State &s)
{
    run(s, [](size_t a, size_t b) { return Mult(in.mats[a], in.mats[b]); });
}
void GLM_Mult(benchmark::State &s)
{
    run(s, [](size_t a, size_t b) { return in.glmMats[a] * in.glmMats[b]; });
}

void Tensorik_MultVec4(benchmark::State &s)
{
    run(s, [](size_t a, size_t b) { return MultVec4(in.mats[a], in.vecs[b]); });
}
void GLM_MultVec4(benchmark::State &s)
{
    run(s, [](size_t a, size_t b) { return in.glmMats[a] * in.glmVecs[b]; });
}
// GLM's m * v adds its four column products in pairs, (c0 x + c1 y) +
// (c2 z + c3 w), and rounds differently from the left-to-right sums of
// MultVec4. Its v * m on the same stored floats adds left to right, as
// MultVec4 in row-major mode does: the same sums, bit for bit (main checks).
void GLM_MultVec4_sameSums(benchmark::State &s)
{
    run(s, [](size_t a, size_t b) { return in.glmVecs[b] * in.glmSameStorage[a]; });
}
// The same product in column-major mode, the storage order GLM keeps.
void Tensorik_MultVec4_columnMajor(benchmark::State &s)
{
    SetTransposed(1);
    run(s, [](size_t a, size_t b) { return MultVec4(in.mats[a], in.vecs[b]); });
    SetTransposed(0);
}

void Tensorik_InvertMat4(benchmark::State &s)
{
    run(s, [](size_t a, size_t) { return InvertMat4(in.mats[a]); });
}
void GLM_InvertMat4(benchmark::State &s)
{
    run(s, [](size_t a, size_t) { return glm::inverse(in.glmMats[a]); });
}

void Tensorik_InvertMat3(benchmark::State &s)
{
    run(s, [](size_t a, size_t) { return InvertMat3(mat4tomat3(in.mats[a])); });
}
void GLM_InvertMat3(benchmark::State &s)
{
    run(s, [](size_t a, size_t) { return glm::inverse(glm::mat3(in.glmMats[a])); });
}

void Tensorik_InverseTranspose(benchmark::State &s)
{
    run(s, [](size_t a, size_t) { return InverseTranspose(in.mats[a]); });
}
void GLM_InverseTranspose(benchmark::State &s)
{
    run(s, [](size_t a, size_t) { return glm::inverseTranspose(glm::mat3(in.glmMats[a])); });
}

// Width and height differ: equal ones would let the compiler share GLM's
// scalar divisions (right - left == top - bottom) but not Tensorik's lanes.
void Tensorik_frustum(benchmark::State &s)
{
    run(s, [](size_t a, size_t b) {
        const float x = in.scalars[a], y = in.scalars[b];
        return frustum(-x, y, -0.75f * y, x, 0.5f * x, 50 * y);
    });
}
void GLM_frustum(benchmark::State &s)
{
    run(s, [](size_t a, size_t b) {
        const float x = in.scalars[a], y = in.scalars[b];
        return glm::frustum(-x, y, -0.75f * y, x, 0.5f * x, 50 * y);
    });
}

void Tensorik_lookAtv(benchmark::State &s)
{
    run(s, [](size_t a, size_t b) {
        const vec4 &p = in.vecs[a], &l = in.vecs[b];
        return lookAtv(SetVector(p.x, p.y, p.z + 5), SetVector(l.x, l.y, l.z), SetVector(0, 1, 0));
    });
}
void GLM_lookAtv(benchmark::State &s)
{
    run(s, [](size_t a, size_t b) {
        const glm::vec4 &p = in.glmVecs[a], &l = in.glmVecs[b];
        return glm::lookAt(glm::vec3(p.x, p.y, p.z + 5), glm::vec3(l), glm::vec3(0, 1, 0));
    });
}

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
KERNEL_PAIR(multiplyRows4, {
    Out16 r;
    form::multiplyRows4(mat4Of(a), mat4Of(b), false, r.m);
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
    form::dividedCofactors3(c, in.scalars[a], r.m);
    return r;
})
KERNEL_PAIR(cofactorsOfRows4, {
    (void)b;
    Out16 r;
    const form::Cofactors3 c = form::cofactorsOfRows4(mat4Of(a));
    form::dividedCofactors3(c, in.scalars[a], r.m);
    return r;
})
KERNEL_PAIR(invert4, {
    (void)b;
    Out16 r;
    form::invert4(mat4Of(a), r.m);
    return r;
})
#endif

}  // namespace

// A comparison with different results would measure different work.
bool SameSumsGiveTheSameBits()
{
    for (size_t a = 0; a < kPool; a++)
        for (size_t b = 0; b < kPool; b++) {
            const vec4 t = MultVec4(in.mats[a], in.vecs[b]);
            const glm::vec4 g = in.glmVecs[b] * in.glmSameStorage[a];
            if (std::memcmp(&t, &g, sizeof t) != 0)
                return false;
        }
    return true;
}

int main(int argc, char **argv)
{
    if (!SameSumsGiveTheSameBits()) {
        std::fprintf(stderr, "tensorik_bench: MultVec4 and GLM's v * m differ on the same inputs\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
