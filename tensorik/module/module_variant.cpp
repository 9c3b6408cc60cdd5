// The module variant: every function under one plain C link name (the
// definitions take C linkage from their declarations in Tensorik.h).
#include "tensorik/Tensorik.h"

#include "tensorik/internal/formulas.hpp"
#include "tensorik/internal/variants.hpp"

namespace tensorik {
using ModuleFormulas = Formulas<vec2, vec3, vec4, mat3, mat4, DoublePrecisionTrig>;
}  // namespace tensorik

char transposed = 0;

#define TENSORIK_IMPL tensorik::ModuleFormulas
#define TENSORIK_FACE
#define TENSORIK_INLINED_FACE
#include "tensorik/internal/common_face.inc"

float DotProduct(vec3 a, vec3 b) { return TENSORIK_IMPL::dot(a, b); }
vec3 CrossProduct(vec3 a, vec3 b) { return tensorik::kernels::pairedForReturn(TENSORIK_IMPL::cross(a, b)); }
vec3 Normalize(vec3 a) { return TENSORIK_IMPL::normalize(a); }
