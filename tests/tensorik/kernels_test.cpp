// The lane form of every kernel against its portable form, in one binary, on
// mixed values: a build that takes the lane form still runs the portable one
// here (and a build with GLOBESHINE_PORTABLE runs the whole suite on it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "face.hpp"
#include "tensorik/internal/cotangent.hpp"
#include "tensorik/internal/formulas.hpp"
#include "tensorik/internal/kernels.hpp"
#include "tensorik/internal/variants.hpp"

using face::sameValue;

namespace {

// perspective's f, (float)(1 / tan(fovy * pi / 360)) in double, on every
// float field of view from 0.5 to 180 degrees: the polynomial path covers
// about 0.9 to 171.9 and hands the quotients it cannot be sure of to libm.
TEST(Cotangent, EveryFieldOfViewGivesTheFloatOfLibmsTangent)
{
    const auto libm = [](double x) { return (float)(1.0 / std::tan(x)); };
    long differing = 0;
    float first = 0;
    for (float fovy = 0.5f; fovy < 180.0f; fovy = std::nextafter(fovy, 360.0f)) {
        const double x = (double)fovy * 3.141592653589793 / 360.0;
        const float got = tensorik::cotangent::reciprocalTangentAsFloat(x), want = libm(x);
        if (std::memcmp(&got, &want, sizeof got) != 0 && differing++ == 0)
            first = fovy;
    }
    EXPECT_EQ(differing, 0) << "the first at " << first << " degrees";
    // Outside the polynomial's range, libm's own: zero, negative and huge angles, NaN.
    for (double x : {0.0, -0.0, 1e-9, 0x1p-8, 1.50001, 1.5707963267948966, 2.0, 3.5, -0.7, 1e6, (double)NAN}) {
        const float got = tensorik::cotangent::reciprocalTangentAsFloat(x), want = libm(x);
        EXPECT_TRUE(face::sameValue(got, want)) << x << ": got " << got << ", want " << want;
    }
}

// The quotients near a float midpoint are the ones libm decides.
TEST(Cotangent, QuotientsNearAFloatMidpointAreTold)
{
    const double halfway = 1.0 + 0x1p-24;  // halfway between 1 and the next float
    EXPECT_TRUE(tensorik::cotangent::nearFloatMidpoint(halfway));
    EXPECT_TRUE(tensorik::cotangent::nearFloatMidpoint(halfway + 0x1p-52 * 4000));
    EXPECT_TRUE(tensorik::cotangent::nearFloatMidpoint(halfway - 0x1p-52 * 4000));
    EXPECT_FALSE(tensorik::cotangent::nearFloatMidpoint(halfway + 0x1p-52 * 4100));
    EXPECT_FALSE(tensorik::cotangent::nearFloatMidpoint(1.0));
    EXPECT_FALSE(tensorik::cotangent::nearFloatMidpoint(1.0 + 0x1p-23));
}

#ifdef TENSORIK_HAS_LANES
namespace lanes = tensorik::lanes;
namespace portable = tensorik::portable;

template <int N>
::testing::AssertionResult sameValues(const float (&got)[N], const float (&want)[N])
{
    for (int i = 0; i < N; i++)
        if (!sameValue(got[i], want[i]))
            return ::testing::AssertionFailure() << "[" << i << "]: lanes " << got[i] << ", portable " << want[i];
    return ::testing::AssertionSuccess();
}

template <int N>
void fill(float (&e)[N], face::MixedValues &value)
{
    for (float &x : e)
        x = value();
}

constexpr int kSamples = 200000;

TEST(Kernels, ProductsInLanesMatchThePortableForms)
{
    face::MixedValues value(23);
    for (int i = 0; i < kSamples; i++) {
        float a[16], b[16], v[4];
        fill(a, value);
        fill(b, value);
        fill(v, value);
        for (bool cm : {false, true}) {
            const std::string what = std::string(cm ? "column-major" : "row-major") + " sample " + std::to_string(i);
            float fast[16], slow[16];
            lanes::multiply4(a, b, cm, fast);
            portable::multiply4(a, b, cm, slow);
            ASSERT_TRUE(sameValues(fast, slow)) << "multiply4 " << what;
            lanes::storeRows(a, cm, fast);
            portable::storeRows(a, cm, slow);
            ASSERT_TRUE(sameValues(fast, slow)) << "storeRows " << what;
            float fastV[4], slowV[4];
            lanes::multiplyVec4(a, v, cm, fastV);
            portable::multiplyVec4(a, v, cm, slowV);
            ASSERT_TRUE(sameValues(fastV, slowV)) << "multiplyVec4 " << what;
        }
    }
}

// lookAt's lanes run the written steps four copies wide and add each row's
// fourth term early (kernels.hpp says why that keeps the bits); the mixed
// values' signed zeros make rows whose terms are all -0.
TEST(Kernels, CameraInLanesMatchesThePortableForm)
{
    using Vectors = tensorik::Formulas<vec2, vec3, vec4, mat3, mat4, tensorik::SinglePrecisionTrig>;
    face::MixedValues value(37);
    for (int i = 0; i < kSamples; i++) {
        const vec3 eye = face::v3(value(), value(), value()), target = face::v3(value(), value(), value());
        const vec3 up = face::v3(value(), value(), value());
        for (bool cm : {false, true}) {
            float fast[16], slow[16];
            lanes::lookAt<Vectors>(eye, target, up, cm, fast);
            portable::lookAt<Vectors>(eye, target, up, cm, slow);
            ASSERT_TRUE(sameValues(fast, slow)) << (cm ? "column-major" : "row-major") << " sample " << i;
        }
    }
}

// The cofactors of both readings (a mat3's stored columns, a mat4's stored
// rows), lane by lane, and their signed quotients.
TEST(Kernels, CofactorsInLanesMatchThePortableForms)
{
    face::MixedValues value(29);
    for (int i = 0; i < kSamples; i++) {
        float m[16];
        fill(m, value);
        const float det = value();
        const lanes::Cofactors3 fast[2] = {lanes::cofactorsOfColumns3(m), lanes::cofactorsOfRows4(m)};
        const portable::Cofactors3 slow[2] = {portable::cofactorsOfColumns3(m), portable::cofactorsOfRows4(m)};
        for (int reading = 0; reading < 2; reading++) {
            float fastC[9], slowC[9], fastQ[9], slowQ[9];
            for (int k = 0; k < 9; k++) {
                fastC[k] = lanes::cofactor(fast[reading], k / 3, k % 3);
                slowC[k] = portable::cofactor(slow[reading], k / 3, k % 3);
            }
            lanes::dividedCofactors3(fast[reading], det, fastQ);
            portable::dividedCofactors3(slow[reading], det, slowQ);
            ASSERT_TRUE(sameValues(fastC, slowC)) << "cofactors, reading " << reading << " sample " << i;
            ASSERT_TRUE(sameValues(fastQ, slowQ)) << "quotients, reading " << reading << " sample " << i;
        }
    }
}

// Three million, as the inverse's lanes mix all sixteen inputs through
// twelve minors: rare meetings of specials (an infinite minor times a zero
// element, a zero determinant with a NaN) need many draws.
TEST(Kernels, InverseInLanesMatchesThePortableForm)
{
    face::MixedValues value(41);
    for (int i = 0; i < 3000000; i++) {
        float a[16], fast[16], slow[16];
        fill(a, value);
        lanes::invert4(a, fast);
        portable::invert4(a, slow);
        ASSERT_TRUE(sameValues(fast, slow)) << "invert4 sample " << i;
    }
}

TEST(Kernels, PairingForReturnKeepsTheVector)
{
    face::MixedValues value(31);
    for (int i = 0; i < 1000; i++) {
        const vec3 v = face::v3(value(), value(), value());
        const vec3 r = lanes::pairedForReturn(v);
        ASSERT_TRUE(face::sameBits(r.x, v.x) && face::sameBits(r.y, v.y) && face::sameBits(r.z, v.z)) << i;
    }
}
#else
TEST(Kernels, ProductsInLanesMatchThePortableForms)
{
    GTEST_SKIP() << "this build has the portable forms only (GLOBESHINE_PORTABLE, or a compiler "
                    "without vector extensions)";
}
#endif

}  // namespace
