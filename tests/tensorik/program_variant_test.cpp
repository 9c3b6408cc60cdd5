// What only the program variant has: constructors, overloads, operator*.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "face.hpp"

using face::sameBits;
using face::v3;

namespace {

// Stops at the first differing element. n must not exceed either array: callers pass 9 for a mat3
// and 16 for a mat4.
bool sameStorage(const float *a, const float *b, int n)
{
    for (int i = 0; i < n; i++)
        if (!sameBits(a[i], b[i]))
            return false;
    return true;
}

static_assert(std::is_trivially_copyable<mat4>::value && std::is_standard_layout<vec3>::value,
              "records stay plain values");
// Three floats of 4 bytes make 12 and sixteen make 64, so there is no padding, and an array of
// vec3 is one unbroken run of floats.
static_assert(sizeof(vec3) == 12 && sizeof(mat4) == 64, "records hold their floats only");

mat4 staticMatrix;  // a record with static storage starts as all zeros
vec3 staticVector;

TEST(ProgramVariant, DefaultConstructorsLeaveStaticRecordsZero)
{
    for (float e : staticMatrix.m)
        EXPECT_EQ(e, 0.0f);
    EXPECT_EQ(staticVector.x + staticVector.y + staticVector.z, 0.0f);
}

TEST(ProgramVariant, ConvertingConstructors)
{
    // The = form compiles only if the conversion is implicit. A w of 2 tells dropping it from
    // dividing by it: a division would give x = 1 and z = 3.
    const vec3 fromVec4 = vec4(2, 4, 6, 2);
    EXPECT_EQ(fromVec4.x, 2.0f);
    EXPECT_EQ(fromVec4.z, 6.0f);
    const mat3 m3 = SetMat3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const mat4 converted(m3), reference = mat3tomat4(m3);
    EXPECT_TRUE(sameStorage(converted.m, reference.m, 16));
    // Index 15 lies on the diagonal, so it is the same element in row and column order.
    EXPECT_EQ(converted.m[15], 1.0f);
    const vec2 t(0.5f, 0.25f);
    EXPECT_EQ(t.y, 0.25f);
}

class ProgramOverloads : public ::testing::TestWithParam<bool> {
protected:
    face::ModeScope mode_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(BothModes, ProgramOverloads, ::testing::Values(false, true));

TEST_P(ProgramOverloads, EachOverloadIsItsNamedFunction)
{
    const mat4 a = Mult(T(1, 2, 3), Rx(0.4f)), b = ArbRotate(v3(1, 2, 3), 0.8f);
    EXPECT_TRUE(sameStorage((a * b).m, Mult(a, b).m, 16)) << "operator*";
    // The determinant is -24 + 40 - 15 = 1, so the inverse taken below exists.
    const mat3 m3 = SetMat3(1, 2, 3, 0, 1, 4, 5, 6, 0);
    EXPECT_TRUE(sameStorage(transpose(m3).m, TransposeMat3(m3).m, 9)) << "transpose(mat3)";
    EXPECT_TRUE(sameStorage(inverse(m3).m, InvertMat3(m3).m, 9)) << "inverse(mat3)";
    EXPECT_TRUE(sameStorage(inverse(a).m, InvertMat4(a).m, 16)) << "inverse(mat4)";
    EXPECT_TRUE(sameStorage(S(2.5f).m, S(2.5f, 2.5f, 2.5f).m, 16)) << "S(float)";
    EXPECT_TRUE(sameStorage(S(v3(1, 2, 3)).m, S(1, 2, 3).m, 16)) << "S(vec3)";
    const vec3 p = v3(1, 2, 3), l = v3(0, -1, 0.5f), up = v3(0, 1, 0);
    EXPECT_TRUE(sameStorage(lookAt(p, l, up).m, lookAtv(p, l, up).m, 16)) << "lookAt(vec3...)";
    // 4 + 10 + 18 = 32, exact in float, so plain equality is fine.
    EXPECT_EQ(dot(v3(1, 2, 3), v3(4, 5, 6)), 32.0f);
}

}  // namespace
