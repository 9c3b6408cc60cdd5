// The module variant: every function under one plain C link name (the
// definitions take C linkage from their declarations in Tensorik.h).
#include "tensorik/Tensorik.h"

#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "tensorik/internal/formulas.hpp"
#include "tensorik/internal/variants.hpp"

namespace tensorik {
using ModuleFormulas =
    Formulas<vec2, vec3, vec4, mat3, mat4, DoublePrecisionTrig>;
}  // namespace tensorik

char transposed = 0;

#define TENSORIK_IMPL tensorik::ModuleFormulas
#define TENSORIK_FACE
#include "tensorik/internal/common_face.inc"

namespace {
// A vec3 comes back with x and y in one register. Left to itself, GCC
// gathers the operands of cross in pairs with 8-byte loads over two 4-byte
// stores, and each call waits for the stores; paired here from the three
// finished components, the same products run with no such load.
vec3 PairedForReturn(vec3 v) {
#if defined(__SSE__)
  const __m128 xy = _mm_unpacklo_ps(_mm_set_ss(v.x), _mm_set_ss(v.y));
  vec3 r;
  std::memcpy(&r, &xy, 2 * sizeof(float));
  r.z = v.z;
  return r;
#else
  return v;
#endif
}
}  // namespace

float DotProduct(vec3 a, vec3 b) { return TENSORIK_IMPL::dot(a, b); }
vec3 CrossProduct(vec3 a, vec3 b) { return PairedForReturn(TENSORIK_IMPL::cross(a, b)); }
vec3 Normalize(vec3 a) { return TENSORIK_IMPL::normalize(a); }
