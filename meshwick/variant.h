// Everything in which Meshwick's two variants differ, in one place. The
// sources are compiled once per variant: MESHWICK_PROGRAM_VARIANT=1 for the
// program variant (target meshwick_program), unset or 0 for the module
// variant (static library meshwick).
#ifndef MESHWICK_VARIANT_H
#define MESHWICK_VARIANT_H

#if MESHWICK_PROGRAM_VARIANT

#include "meshwick/Meshwick.hpp"

// Square roots and arc cosines of GenerateNormals.
typedef float NormalReal;
inline float VariantDot(vec3 a, vec3 b) { return dot(a, b); }
inline vec3 VariantCross(vec3 a, vec3 b) { return cross(a, b); }

inline bool ModelArraysBelongToCaller(const Model *m) { return m->externalData != 0; }
inline void SetModelArraysOwner(Model *m, bool caller) { m->externalData = caller ? 1 : 0; }

#else

#include "meshwick/Meshwick.h"

typedef double NormalReal;
inline float VariantDot(vec3 a, vec3 b) { return DotProduct(a, b); }
inline vec3 VariantCross(vec3 a, vec3 b) { return CrossProduct(a, b); }

// No externalData: the model always owns its arrays.
inline bool ModelArraysBelongToCaller(const Model *) { return false; }
inline void SetModelArraysOwner(Model *, bool) {}

#endif

#endif
