// The lane form of every kernel against its portable form, in one binary, on
// mixed values: a build that takes the lane form still runs the portable one
// here (and a build with GLOBESHINE_PORTABLE runs the whole suite on it).
#include <gtest/gtest.h>

#include <string>

#include "face.hpp"
#include "tensorik/internal/kernels.hpp"

using face::sameValue;

namespace {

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
            lanes::multiplyRows4(a, b, cm, fast);
            portable::multiplyRows4(a, b, cm, slow);
            ASSERT_TRUE(sameValues(fast, slow)) << "multiplyRows4 " << what;
            float fastV[4], slowV[4];
            lanes::multiplyVec4(a, v, cm, fastV);
            portable::multiplyVec4(a, v, cm, slowV);
            ASSERT_TRUE(sameValues(fastV, slowV)) << "multiplyVec4 " << what;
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
