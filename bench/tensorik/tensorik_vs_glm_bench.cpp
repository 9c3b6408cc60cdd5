// Each operation of Tensorik next to GLM's equivalent. Inputs cycle through
// a pool of random values so neither side can fold a constant.
// Run (the command in docs/performance.md): build/bin/tensorik_bench with
// --benchmark_repetitions=21 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "tensorik/Tensorik.hpp"

namespace {

constexpr size_t kPool = 256;  // a power of two, so wrapping is a mask

struct Inputs {
  std::vector<mat4> mats;
  std::vector<glm::mat4> glmMats;
  std::vector<vec4> vecs;
  std::vector<glm::vec4> glmVecs;
  std::vector<float> scalars;  // positive, in [0.5, 2)

  Inputs() {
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
      const vec4 v = SetVec4(entry(random), entry(random), entry(random), 1);
      vecs.push_back(v);
      glmVecs.push_back(glm::vec4(v.x, v.y, v.z, v.w));
      scalars.push_back(positive(random));
    }
  }
};

const Inputs &inputs() {
  static const Inputs in;
  return in;
}

template <class Op>
void run(benchmark::State &state, Op op) {
  size_t i = 0;
  for (auto _ : state) {
    auto result = op(i & (kPool - 1), (i + 1) & (kPool - 1));
    benchmark::DoNotOptimize(result);
    i++;
  }
}

const Inputs &in = inputs();

void Tensorik_Mult(benchmark::State &s) { run(s, [](size_t a, size_t b) { return Mult(in.mats[a], in.mats[b]); }); }
void GLM_Mult(benchmark::State &s) { run(s, [](size_t a, size_t b) { return in.glmMats[a] * in.glmMats[b]; }); }

void Tensorik_MultVec4(benchmark::State &s) { run(s, [](size_t a, size_t b) { return MultVec4(in.mats[a], in.vecs[b]); }); }
void GLM_MultVec4(benchmark::State &s) { run(s, [](size_t a, size_t b) { return in.glmMats[a] * in.glmVecs[b]; }); }
// The same product in column-major mode, the storage order GLM keeps.
void Tensorik_MultVec4_columnMajor(benchmark::State &s) {
  SetTransposed(1);
  run(s, [](size_t a, size_t b) { return MultVec4(in.mats[a], in.vecs[b]); });
  SetTransposed(0);
}

void Tensorik_InvertMat4(benchmark::State &s) { run(s, [](size_t a, size_t) { return InvertMat4(in.mats[a]); }); }
void GLM_InvertMat4(benchmark::State &s) { run(s, [](size_t a, size_t) { return glm::inverse(in.glmMats[a]); }); }

void Tensorik_InvertMat3(benchmark::State &s) { run(s, [](size_t a, size_t) { return InvertMat3(mat4tomat3(in.mats[a])); }); }
void GLM_InvertMat3(benchmark::State &s) { run(s, [](size_t a, size_t) { return glm::inverse(glm::mat3(in.glmMats[a])); }); }

void Tensorik_InverseTranspose(benchmark::State &s) { run(s, [](size_t a, size_t) { return InverseTranspose(in.mats[a]); }); }
void GLM_InverseTranspose(benchmark::State &s) { run(s, [](size_t a, size_t) { return glm::inverseTranspose(glm::mat3(in.glmMats[a])); }); }

// Width and height differ: equal ones would let the compiler share GLM's
// scalar divisions (right - left == top - bottom) but not Tensorik's lanes.
void Tensorik_frustum(benchmark::State &s) {
  run(s, [](size_t a, size_t b) {
    const float x = in.scalars[a], y = in.scalars[b];
    return frustum(-x, y, -0.75f * y, x, 0.5f * x, 50 * y);
  });
}
void GLM_frustum(benchmark::State &s) {
  run(s, [](size_t a, size_t b) {
    const float x = in.scalars[a], y = in.scalars[b];
    return glm::frustum(-x, y, -0.75f * y, x, 0.5f * x, 50 * y);
  });
}

void Tensorik_lookAtv(benchmark::State &s) {
  run(s, [](size_t a, size_t b) {
    const vec4 &p = in.vecs[a], &l = in.vecs[b];
    return lookAtv(SetVector(p.x, p.y, p.z + 5), SetVector(l.x, l.y, l.z), SetVector(0, 1, 0));
  });
}
void GLM_lookAtv(benchmark::State &s) {
  run(s, [](size_t a, size_t b) {
    const glm::vec4 &p = in.glmVecs[a], &l = in.glmVecs[b];
    return glm::lookAt(glm::vec3(p.x, p.y, p.z + 5), glm::vec3(l), glm::vec3(0, 1, 0));
  });
}

BENCHMARK(Tensorik_Mult);
BENCHMARK(GLM_Mult);
BENCHMARK(Tensorik_MultVec4);
BENCHMARK(GLM_MultVec4);
BENCHMARK(Tensorik_MultVec4_columnMajor);
BENCHMARK(Tensorik_InvertMat4);
BENCHMARK(GLM_InvertMat4);
BENCHMARK(Tensorik_InvertMat3);
BENCHMARK(GLM_InvertMat3);
BENCHMARK(Tensorik_InverseTranspose);
BENCHMARK(GLM_InverseTranspose);
BENCHMARK(Tensorik_frustum);
BENCHMARK(GLM_frustum);
BENCHMARK(Tensorik_lookAtv);
BENCHMARK(GLM_lookAtv);

}  // namespace

BENCHMARK_MAIN();
