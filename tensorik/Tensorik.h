/* Tensorik, module variant: vectors and matrices for real-time 3D graphics.
   Valid C and C++; every function has one plain link name.

   The records and the operations both variants share, with their
   conventions, are in tensorik/internal/declarations.inc. Nothing here is
   thread-safe with respect to `transposed`. The program variant
   (Tensorik.hpp) offers the same formulas with C++ overloads; a program uses
   one variant or the other. */
#ifndef TENSORIK_TENSORIK_H
#define TENSORIK_TENSORIK_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vec2 {
    float x, y;
} vec2;
typedef struct vec3 {
    float x, y, z;
} vec3;
typedef struct vec4 {
    float x, y, z, w;
} vec4;
typedef struct mat3 {
    float m[9];
} mat3;
typedef struct mat4 {
    float m[16];
} mat4;

#include "tensorik/internal/declarations.inc"

/* The module variant's names for three vector operations. */
float DotProduct(vec3 a, vec3 b);
vec3 CrossProduct(vec3 a, vec3 b);
/* Zero vector gives three NaNs. */
vec3 Normalize(vec3 a);

#ifdef __cplusplus
}
#endif

#endif
