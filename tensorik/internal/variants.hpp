// Where the module variant (Tensorik.h) and the program variant
// (Tensorik.hpp) differ. Everything else is internal/formulas.hpp, shared.
//
//   names       module: CrossProduct, DotProduct, Normalize
//               program: cross, dot, normalize
//   overloads   program only: transpose(mat3), S(float), S(vec3),
//               lookAt(vec3, vec3, vec3), inverse(mat3), inverse(mat4),
//               the operators on vectors and matrices
//   records     program only: constructors (none of them sets anything
//               unless given values), vec3 from vec4, mat4 from mat3
//   uploads     program only: the uniform upload helpers and
//               bindTextureToTextureUnit (program/uniform_upload.cpp)
//   precision   the sine and cosine of Rx, Ry, Rz (and so of ArbRotate,
//               which is built from Rx and Rz): below
#ifndef TENSORIK_INTERNAL_VARIANTS_HPP
#define TENSORIK_INTERNAL_VARIANTS_HPP

#include <cmath>

namespace tensorik {

// Module variant: the angle widened to double, results rounded to float.
struct DoublePrecisionTrig {
    static void cosSin(float a, float *c, float *s)
    {
        *c = (float)std::cos((double)a);
        *s = (float)std::sin((double)a);
    }
};

// Program variant: cosf and sinf.
struct SinglePrecisionTrig {
    static void cosSin(float a, float *c, float *s)
    {
        *c = std::cos(a);
        *s = std::sin(a);
    }
};

}  // namespace tensorik

#endif
