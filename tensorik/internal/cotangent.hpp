// The float of 1 / tan(x) in double precision, as perspective takes it for
// its angle x, with the tangent from libm only where a faster path cannot be
// sure of that float.
//
// For x in [2^-7, 1.5] (a field of view of about 0.9 to 171.9 degrees) the
// cotangent is cos / sin from Taylor polynomials on [0, pi/4] (beyond pi/4,
// sin / cos of pi/2 - x); over every float field of view in that range the
// quotient lies within 2^-51 of the true value, and libm's double tangent
// and reciprocal within about as much. Both round to the same float unless
// the true value lies within their errors of a point halfway between two
// floats: a quotient within 2^-41 of such a point goes to libm, which keeps
// the result libm's for a libm that rounds its last bits otherwise. The
// tests compare the two paths on every float field of view in the range.
#ifndef TENSORIK_INTERNAL_COTANGENT_HPP
#define TENSORIK_INTERNAL_COTANGENT_HPP

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tensorik {
namespace cotangent {

// The polynomials in y = x^2 are evaluated in pairs of terms (Estrin's
// scheme), so their steps overlap instead of waiting for each other.

// sin(x) for |x| <= pi/4: the Taylor terms to x^15 (the next is below 2^-54 of sin x).
inline double sinNear0(double x)
{
    const double y = x * x, y2 = y * y, y4 = y2 * y2;
    const double p = (-1.0 / 6.0 + y * (1.0 / 120.0)) + y2 * (-1.0 / 5040.0 + y * (1.0 / 362880.0)) +
                     y4 * ((-1.0 / 39916800.0 + y * (1.0 / 6227020800.0)) + y2 * (-1.0 / 1307674368000.0));
    return x + x * (y * p);
}

// cos(x) for |x| <= pi/4: the Taylor terms to x^16.
inline double cosNear0(double x)
{
    const double y = x * x, y2 = y * y, y4 = y2 * y2;
    const double p = (-0.5 + y * (1.0 / 24.0)) + y2 * (-1.0 / 720.0 + y * (1.0 / 40320.0)) +
                     y4 * ((-1.0 / 3628800.0 + y * (1.0 / 479001600.0)) +
                           y2 * (-1.0 / 87178291200.0 + y * (1.0 / 20922789888000.0)));
    return 1.0 + y * p;
}

// Whether a double lies within 2^-41 of halfway between two floats: the 29
// significand bits a float drops are then within 2^12 of 2^28.
inline bool nearFloatMidpoint(double q)
{
    std::uint64_t bits;
    std::memcpy(&bits, &q, sizeof bits);
    const std::int64_t dropped = (std::int64_t)(bits & 0x1FFFFFFFu) - 0x10000000;
    return dropped > -4096 && dropped < 4096;
}

inline float libmReciprocalTangent(double x) { return (float)(1.0 / std::tan(x)); }

inline float reciprocalTangentAsFloat(double x)
{
    if (!(x >= 0x1p-7 && x <= 1.5))  // NaN too
        return libmReciprocalTangent(x);
    const double quarterPi = 0.785398163397448309616;
    // pi/2 in two parts: pi/2 - x is exact in the first (x lies within a
    // factor two of it), the second adds the rest of pi/2.
    const double halfPiHigh = 1.57079632679489655800, halfPiLow = 6.12323399573676603587e-17;
    double q;
    if (x <= quarterPi) {
        q = cosNear0(x) / sinNear0(x);
    } else {
        const double r = (halfPiHigh - x) + halfPiLow;
        q = sinNear0(r) / cosNear0(r);
    }
    return nearFloatMidpoint(q) ? libmReciprocalTangent(x) : (float)q;
}

}  // namespace cotangent
}  // namespace tensorik

#endif
