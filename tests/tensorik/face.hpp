// Lets one test source run against either variant: the module variant when
// TENSORIK_TEST_MODULE is defined, else the program variant. Only the three
// renamed vector operations and the trig precision of Rx/Ry/Rz differ.
#ifndef TENSORIK_TEST_FACE_HPP
#define TENSORIK_TEST_FACE_HPP

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#ifdef TENSORIK_TEST_MODULE
#include "tensorik/Tensorik.h"
namespace face {
inline vec3 crossOf(vec3 a, vec3 b) { return CrossProduct(a, b); }
inline float dotOf(vec3 a, vec3 b) { return DotProduct(a, b); }
inline vec3 normalized(vec3 a) { return Normalize(a); }
// The module variant takes sine and cosine in double.
inline float expectedCos(float a) { return (float)std::cos((double)a); }
inline float expectedSin(float a) { return (float)std::sin((double)a); }
}  // namespace face
#else
#include "tensorik/Tensorik.hpp"
namespace face {
inline vec3 crossOf(vec3 a, vec3 b) { return cross(a, b); }
inline float dotOf(vec3 a, vec3 b) { return dot(a, b); }
inline vec3 normalized(vec3 a) { return normalize(a); }
inline float expectedCos(float a) { return cosf(a); }
inline float expectedSin(float a) { return sinf(a); }
}  // namespace face
#endif

namespace face {

inline std::uint32_t bitsOf(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Bitwise equality: tells -0 from +0 and compares NaNs by payload.
inline bool sameBits(float a, float b) { return bitsOf(a) == bitsOf(b); }

// Equal bits, or NaN on both sides: which of two NaN operands an operation
// passes on (their sign and payload) is the processor's choice, not a formula's.
// The same goes for the sign a compiler gives a NaN it negates (-(a * b) or (-a) * b).
inline bool sameValue(float a, float b) { return sameBits(a, b) || (std::isnan(a) && std::isnan(b)); }

// Half ordinary values in [-4, 4), half zeros of both signs, a subnormal,
// huge values, infinities and NaN: inputs on which a reordered sum, a fused
// product or a lost signed zero shows up as a bit difference.
class MixedValues {
public:
    explicit MixedValues(unsigned seed) : random_(seed) {}
    float operator()()
    {
        static const float specials[] = {0.0f,
                                         -0.0f,
                                         1.0f,
                                         -1.0f,
                                         1e-40f,
                                         -3e38f,
                                         3e38f,
                                         std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity()};
        const int k = pick_(random_);
        return k < 10 ? specials[k] : ordinary_(random_);
    }

private:
    std::mt19937 random_;
    std::uniform_real_distribution<float> ordinary_{-4, 4};
    std::uniform_int_distribution<int> pick_{0, 19};
};

// Element (row, col) of the mathematical matrix for a storage mode.
inline float at(const mat4 &m, int row, int col, bool colMajor)
{
    return colMajor ? m.m[col * 4 + row] : m.m[row * 4 + col];
}

inline float at(const mat3 &m, int row, int col, bool colMajor)
{
    return colMajor ? m.m[col * 3 + row] : m.m[row * 3 + col];
}

// Stores the mathematical matrix given by rows for a storage mode.
inline mat4 fromRows(const float (&rows)[16], bool colMajor)
{
    mat4 m;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m.m[colMajor ? c * 4 + r : r * 4 + c] = rows[r * 4 + c];
    return m;
}

inline mat3 fromRows3(const float (&rows)[9], bool colMajor)
{
    mat3 m;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            m.m[colMajor ? c * 3 + r : r * 3 + c] = rows[r * 3 + c];
    return m;
}

inline vec3 v3(float x, float y, float z) { return SetVector(x, y, z); }

// Restores row-major mode when a test ends, so tests do not leak the mode.
struct ModeScope {
    explicit ModeScope(bool colMajor) { SetTransposed(colMajor ? 1 : 0); }
    ~ModeScope() { SetTransposed(0); }
};

}  // namespace face

#endif
