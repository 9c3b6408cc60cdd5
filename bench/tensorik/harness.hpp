// What the Tensorik benchmark's translation units share: the pool of inputs
// as plain floats, the timing loop, and the results each side hands to the
// check that runs before any timing. cglm's rows live in a unit of their own
// (cglm_peer.cpp): its type names mat4, vec4 and vec3 are Tensorik's too.
#ifndef BENCH_TENSORIK_HARNESS_HPP
#define BENCH_TENSORIK_HARNESS_HPP

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

namespace harness {

constexpr size_t kPool = 256;  // a power of two, so wrapping is a mask

// Every side builds its own records from these, before any timing.
struct Pool {
    float rows[kPool][16];  // matrix entries row by row, A(r, c) at [r * 4 + c], diagonally dominant
    float vecs[kPool][4];   // w = 1
    float scalars[kPool];   // positive, in [0.5, 2)
    float fovyDegrees[kPool], fovyRadians[kPool];  // the same angles, 20 to 80 degrees

    Pool()
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> entry(-1, 1), positive(0.5f, 2), angle(20, 80);
        for (size_t i = 0; i < kPool; i++) {
            for (int k = 0; k < 16; k++)
                rows[i][k] = entry(random) + (k % 5 == 0 ? 3.0f : 0.0f);
            for (int k = 0; k < 3; k++)
                vecs[i][k] = entry(random);
            vecs[i][3] = 1;
            scalars[i] = positive(random);
            fovyDegrees[i] = angle(random);
            fovyRadians[i] = fovyDegrees[i] * 3.14159265f / 180;
        }
    }
};

// One instance for every unit, made before the inputs each unit builds from it.
inline const Pool thePool;
inline const Pool &pool() { return thePool; }

// The arguments the rows derive from the pool, the same on every side.
struct FrustumPlanes {
    float left, right, bottom, top, znear, zfar;
};

// Width and height differ: equal ones would let a compiler share a peer's
// scalar divisions (right - left == top - bottom) but not Tensorik's lanes.
inline FrustumPlanes frustumPlanes(size_t a, size_t b)
{
    const float x = pool().scalars[a], y = pool().scalars[b];
    return {-x, y, -0.75f * y, x, 0.5f * x, 50 * y};
}

struct Camera {
    float eye[3], target[3], up[3];
};

inline Camera camera(size_t a, size_t b)
{
    const float *p = pool().vecs[a], *l = pool().vecs[b];
    return {{p[0], p[1], p[2] + 5}, {l[0], l[1], l[2]}, {0, 1, 0}};
}

struct Projection {
    float fovyDegrees, fovyRadians, aspect, znear, zfar;
};

inline Projection projection(size_t a, size_t b)
{
    const Pool &p = pool();
    return {p.fovyDegrees[a], p.fovyRadians[a], p.scalars[b], 0.1f * p.scalars[a], 100 * p.scalars[b]};
}

// The operations the rows time are inlined into their timing loops on
// every side, so no side pays a call that another does not.
#define ROW_OPERATION inline __attribute__((always_inline))

// Repetitions report their minimum beside the median.
inline double minimumOf(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }
#define BENCH(name) BENCHMARK(name)->ComputeStatistics("min", harness::minimumOf)

// Both sides run through the same loop and the same DoNotOptimize of the
// result, with inputs and outputs in memory alike.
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

// The same with an operation named at compile time, called directly.
template <auto op>
void run(benchmark::State &state)
{
    run(state, [](size_t a, size_t b) { return op(a, b); });
}

// A result for the check: the mathematical entries row by row (4 of a
// vector, 9 of a mat3, 16 of a mat4), whatever the side stores.
struct Entries {
    int count;
    float e[16];
};

// One side of a row: its result for the pool's inputs a and b.
typedef Entries (*Side)(size_t a, size_t b);

// cglm's side of each row (cglm_peer.cpp); a null side: cglm has no such product.
struct CglmSides {
    Side Mult, MultVec4, InvertMat4, InvertMat3, InverseTranspose, frustum, lookAtv, perspective;
};
const CglmSides &cglmSides();

}  // namespace harness

#endif
