// Edge cases of the elementary operations, builders and inversions, run in
// both storage modes (and, through face.hpp, against both variants).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "face.hpp"

using face::at;
using face::fromRows;
using face::fromRows3;
using face::sameBits;
using face::sameValue;
using face::v3;

namespace {

// Serves as an input that exposes which path ran, and as the expected bit pattern where a zero
// determinant must yield one particular NaN.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Compares bits rather than values, so a +0 where -0 is wanted fails even though the two are equal
// under ==. All three components go into one check, so a failure prints both vectors whole.
void expectVec3(vec3 got, vec3 want, const std::string &what)
{
    EXPECT_TRUE(sameBits(got.x, want.x) && sameBits(got.y, want.y) && sameBits(got.z, want.z))
        << what << ": got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x << ", " << want.y
        << ", " << want.z << ")";
}

// Accepts a NaN of any sign or payload. It suits NaNs that come out of arithmetic, such as 0 *
// inf; tests that need one fixed NaN compare bitsOf or sameBits instead.
void expectAllNaN(const float *m, int n, const std::string &what)
{
    for (int i = 0; i < n; i++)
        EXPECT_TRUE(std::isnan(m[i])) << what << " [" << i << "]";
}

// Compares slot by slot without knowing the storage mode, so both matrices must have been built in
// the same mode or already transposed to match.
void expectSameStorage(const mat4 &got, const mat4 &want, const std::string &what)
{
    for (int i = 0; i < 16; i++)
        EXPECT_TRUE(sameBits(got.m[i], want.m[i]))
            << what << " m[" << i << "]: got " << got.m[i] << ", want " << want.m[i];
}

// Mathematical rows of a 4x4 matrix compared with ==, so -0 equals +0.
void expectRows(const mat4 &got, const float (&rows)[16], bool cm, float tol, const std::string &what)
{
    // The literal in rows is written row by row in both modes, and at() alone maps (r, c) to a
    // slot. A tolerance of 0 demands equal values, and a NaN in got fails because its difference
    // is not within any tolerance.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(at(got, r, c, cm), rows[r * 4 + c], tol) << what << " (" << r << ", " << c << ")";
}

// Moves slot r * 4 + c to slot c * 4 + r, for example slot 7 (row 1, column 3) to slot 13. This
// turns row-major storage into the column-major storage of the same mathematical matrix, and back
// again.
mat4 transposeStorage(const mat4 &a)
{
    mat4 t;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            t.m[c * 4 + r] = a.m[r * 4 + c];
    return t;
}

// Runs every TEST_P twice, once for each mode. Library calls take no mode argument while at() and
// fromRows() do, so the library's setting and cm() must agree for the whole test body.
class StorageMode : public ::testing::TestWithParam<bool> {
protected:
    bool cm() const { return GetParam(); }
    // Built from the same parameter that cm() returns, before the test body starts, and destroyed
    // with the fixture after it ends.
    face::ModeScope mode_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(BothModes, StorageMode, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("ColumnMajor") : std::string("RowMajor");
                         });

TEST_P(StorageMode, IdentityHasOnesOnTheDiagonalOnly)
{
    const mat4 id = IdentityMatrix();
    // The slots 0, 5, 10 and 15 are the multiples of 5. The matrix is symmetric, so raw slots can
    // be checked without regard to the mode.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(id.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST_P(StorageMode, VectorOperations)
{
    expectVec3(face::crossOf(v3(1, 0, 0), v3(0, 1, 0)), v3(0, 0, 1), "cross x,y");
    // The length is exactly 5, so the components must be the floats nearest to 3/5 and 4/5, bit
    // for bit.
    expectVec3(face::normalized(v3(3, 0, 4)), v3(0.6f, 0, 0.8f), "normalize (3,0,4)");
    // The length is 0 and each component becomes 0 / 0. Callers get NaN here, not a zero vector.
    const vec3 zero = face::normalized(v3(0, 0, 0));
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
    EXPECT_EQ(Norm(v3(2, 3, 6)), 7.0f);
    // The edges are taken as a - b = (-1, 0, 0) and a - c = (0, -1, 0). Both are reversed, so the
    // signs cancel and the cross product is still (0, 0, 1).
    expectVec3(CalcNormalVector(v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)), v3(0, 0, 1),
               "normal of counter-clockwise triangle");
    // The edges are parallel, so their cross product is exactly 0. Scaling it by 1 / 0 = inf gives
    // 0 * inf, which is NaN.
    const vec3 collinear = CalcNormalVector(v3(0, 0, 0), v3(1, 1, 1), v3(2, 2, 2));
    EXPECT_TRUE(std::isnan(collinear.x) && std::isnan(collinear.y) && std::isnan(collinear.z));
    // There is no perspective division: dividing by w = 2 would give (1, 2, 3) instead.
    expectVec3(vec4tovec3(SetVec4(2, 4, 6, 2)), v3(2, 4, 6), "vec4tovec3 drops w");
    const vec4 widened = vec3tovec4(v3(1, 2, 3));
    EXPECT_EQ(widened.w, 1.0f);
}

// One row of the SplitVector table: v is split into a part along n and the rest. With sameTarget
// set, wantVn holds what the shared vector must contain at the end, and wantVp is not checked.
struct SplitCase {
    const char *name;
    vec3 v, n, wantVn, wantVp;
    bool sameTarget;  // vn and vp point to one vector
};

TEST_P(StorageMode, SplitVectorTable)
{
    // In the first row the part along n is (6 / 4) * (0, 0, 2) = (0, 0, 3), which leaves (1, 2,
    // 0). A zero n gives a zero vn and vp = v, with no NaN. With one target, the zero-n case must
    // end with vn and the ordinary case with vp, so the order of the two writes differs between
    // those paths and is part of the contract.
    const SplitCase cases[] = {
        {"along z", v3(1, 2, 3), v3(0, 0, 2), v3(0, 0, 3), v3(1, 2, 0), false},
        {"zero n", v3(1, 2, 3), v3(0, 0, 0), v3(0, 0, 0), v3(1, 2, 3), false},
        {"zero n, one target", v3(1, 2, 3), v3(0, 0, 0), v3(0, 0, 0), v3(0, 0, 0), true},
        {"along z, one target", v3(1, 2, 3), v3(0, 0, 2), v3(1, 2, 0), v3(1, 2, 0), true},
    };
    for (const SplitCase &c : cases) {
        // The 9s match no expected component, so an output that SplitVector fails to write is
        // noticed.
        vec3 vn = v3(9, 9, 9), vp = v3(9, 9, 9);
        SplitVector(c.v, c.n, &vn, c.sameTarget ? &vn : &vp);
        expectVec3(vn, c.wantVn, std::string(c.name) + " vn");
        if (!c.sameTarget)
            expectVec3(vp, c.wantVp, std::string(c.name) + " vp");
    }
}

// Each sum must run left to right: 1e8 + 1 rounds back to 1e8 in float, so
// ((1e8 + 1) - 1e8) + 1 and ((1 + 1e8) - 1e8) + 1 are 1 and (1 + 1e8) - 1e8
// is 0, while regrouped or reversed sums give 0 or 2. The (b, a) rows catch a fused multiply-add:
// -(1 + 2^-11) + (1 + 2^-12)^2 is 0 only when the product is rounded first.
TEST_P(StorageMode, ProductsSumInTheWrittenOrder)
{
    // The exact square of a is 1 + 2^-11 + 2^-24. The last term is half a unit in the last place
    // and rounds away to even, so b + a * a is 0, whereas a fused operation would keep 2^-24.
    const float big = 1e8f, a = 1.0f + 0x1p-12f, b = -(1.0f + 0x1p-11f);
    const mat4 A = fromRows({big, 1, -big, 1, b, a, 0, 0, 1, big, -big, 1, 0, 0, 0, 1}, cm());
    const mat4 ones = fromRows({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, cm());
    // Column 0 is (1, a, 0, 0), so row 1 of A times this column is b * 1 + a * a, the sum that a
    // fused multiply-add would change.
    const mat4 C = fromRows({1, 0, 0, 0, a, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, cm());
    // Every row of P and Q sums to 1 only in the written order.
    const mat4 P = fromRows({big, 1, -big, 1, big, 1, -big, 1, big, 1, -big, 1, big, 1, -big, 1}, cm());
    const mat4 Q = fromRows({1, big, -big, 1, 1, big, -big, 1, 1, big, -big, 1, 1, big, -big, 1}, cm());
    // Multiplying by all ones makes each output a plain row sum of m. The expected value is
    // therefore 1 in every slot, and no index mapping is needed in either mode.
    for (const mat4 &m : {P, Q}) {
        const mat4 product = Mult(m, ones);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(product.m[i], 1.0f) << "Mult " << i;
        const vec4 q = MultVec4(m, SetVec4(1, 1, 1, 1));
        EXPECT_TRUE(q.x == 1.0f && q.y == 1.0f && q.z == 1.0f && q.w == 1.0f) << "MultVec4";
        // For MultVec3 the fourth term is the translation entry 1, added last, so the same rows
        // still sum to 1.
        expectVec3(MultVec3(m, v3(1, 1, 1)), v3(1, 1, 1), "MultVec3");
    }
    EXPECT_EQ(at(Mult(A, C), 1, 0, cm()), 0.0f);
    EXPECT_EQ(MultVec4(A, SetVec4(1, a, 0, 0)).y, 0.0f);
    EXPECT_EQ(MultVec3(A, v3(1, a, 0)).y, 0.0f);

    // Left to right this is (1 + 1e8) - 1e8 = 0. Adding the last two terms first would cancel them
    // and leave 1.
    EXPECT_EQ(face::dotOf(v3(1, big, -big), v3(1, 1, 1)), 0.0f);
    EXPECT_EQ(face::dotOf(v3(b, a, 0), v3(1, a, 0)), 0.0f);
    const mat3 A3 = fromRows3({1, big, -big, b, a, 0, 0, 0, 1}, cm());
    // The 3x3 products have no fourth term, so each row must sum to 0 in the written order and
    // would give 1 if the two large terms were combined first.
    const mat3 P3 = fromRows3({1, big, -big, 1, big, -big, 1, big, -big}, cm());
    const mat3 ones3 = fromRows3({1, 1, 1, 1, 1, 1, 1, 1, 1}, cm());
    const mat3 C3 = fromRows3({1, 0, 0, a, 1, 0, 0, 0, 1}, cm());
    expectVec3(MultMat3Vec3(P3, v3(1, 1, 1)), v3(0, 0, 0), "MultMat3Vec3");
    EXPECT_EQ(MultMat3Vec3(A3, v3(1, a, 0)).y, 0.0f);
    const mat3 product3 = MultMat3(P3, ones3);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(product3.m[i], 0.0f) << "MultMat3 " << i;
    EXPECT_EQ(at(MultMat3(A3, C3), 1, 0, cm()), 0.0f);
}

TEST_P(StorageMode, MultVec3IgnoresTheFourthRow)
{
    // The fourth row is deliberately not 0, 0, 0, 1. The affine result is (1 + 10, 2 + 20, 3 +
    // 30), while the full product has w = 5 + 6 + 7 + 8 = 26, so dividing by w or adding in that
    // row would show.
    const mat4 m = fromRows({1, 0, 0, 10, 0, 2, 0, 20, 0, 0, 3, 30, 5, 6, 7, 8}, cm());
    expectVec3(MultVec3(m, v3(1, 1, 1)), v3(11, 22, 33), "affine part only");
    const vec4 full = MultVec4(m, SetVec4(1, 1, 1, 1));
    EXPECT_EQ(full.w, 26.0f);
}

TEST_P(StorageMode, ConversionsKeepTheUpperLeft3x3)
{
    const float rows[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Going through a mat3 loses the entries 4, 8 and 12 and the whole fourth row. The way back
    // must fill them with 0 and put 1 in the corner.
    const mat4 back = mat3tomat4(mat4tomat3(fromRows(rows, cm())));
    expectRows(back, {1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 0, 0, 0, 1}, cm(), 0, "mat3tomat4(mat4tomat3(M))");
}

TEST_P(StorageMode, AxisRotationsAndTheirPrecision)
{
    // The angle 1e4 is about 1591 full turns, so an error in reducing the argument to one period
    // would show there. Zero and negative angles cover the signs of the sine terms.
    for (float a : {0.0f, 0.5f, -1.25f, 3.0f, 1e4f}) {
        const float c = face::expectedCos(a), s = face::expectedSin(a);
        expectRows(Rx(a), {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1}, cm(), 0, "Rx");
        expectRows(Ry(a), {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1}, cm(), 0, "Ry");
        expectRows(Rz(a), {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, cm(), 0, "Rz");
        // The row checks above treat -0 and +0 as equal. This one compares the bits of the first
        // column of Rz as well.
        EXPECT_TRUE(sameBits(at(Rz(a), 0, 0, cm()), c) && sameBits(at(Rz(a), 1, 0, cm()), s))
            << "Rz sine and cosine bits at " << a;
    }
    // Fixes the direction of rotation: a positive angle about z turns the x axis towards +y.
    const vec3 turned = MultVec3(Rz(0.5f), v3(1, 0, 0));
    EXPECT_NEAR(turned.x, std::cos(0.5f), 1e-7f);
    EXPECT_NEAR(turned.y, std::sin(0.5f), 1e-7f);
}

TEST_P(StorageMode, TranslationAndScale)
{
    const mat4 t = T(1, 2, 3);
    // The translation is column 3 of rows 0 to 2: slots r * 4 + 3 in row-major mode and 12 + r in
    // column-major mode. Raw slots are used here, so the storage layout itself is checked and not
    // just its agreement with at().
    const int tx = cm() ? 12 : 3, ty = cm() ? 13 : 7, tz = cm() ? 14 : 11;
    EXPECT_EQ(t.m[tx], 1.0f);
    EXPECT_EQ(t.m[ty], 2.0f);
    EXPECT_EQ(t.m[tz], 3.0f);
    const mat4 s = S(2, 3, 4);
    expectRows(s, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, cm(), 0, "S");
}

// Expected fallback for an axis whose x and y are both smaller than 1e-7 in magnitude.
struct ArbCase {
    const char *name;
    vec3 axis;
    float sign;  // ArbRotate(axis, a) == Rz(sign * a)
};

TEST_P(StorageMode, ArbRotateNearZAxisFallsBackToRz)
{
    // The largest float below 1e-7f. Together with the axes at exactly 1e-7f further down, it pins
    // the threshold as a strict comparison on the magnitudes of x and y.
    const float below = std::nextafter(1e-7f, 0.0f);
    // The sign is +1 only where z > 0. A zero z and a NaN z both fail that comparison and so turn
    // the other way, and a NaN z must still give a finite matrix because the fallback does not
    // normalise the axis.
    const ArbCase cases[] = {
        {"zero axis", v3(0, 0, 0), -1},
        {"negative z", v3(0, 0, -2), -1},
        {"tiny x, y, positive z", v3(1e-8f, -1e-8f, 2), 1},
        {"tiny diagonal", v3(1e-8f, 1e-8f, 1e-8f), 1},
        {"NaN z", v3(0, 0, kNaN), -1},
        {"just below 1e-7", v3(below, -below, 1), 1},
        {"just below 1e-7, NaN z", v3(-below, below, kNaN), -1},
    };
    const float a = 0.7f;
    for (const ArbCase &c : cases)
        expectSameStorage(ArbRotate(c.axis, a), Rz(c.sign * a), c.name);
    // At +-1e-7 the general path runs, and normalising a NaN axis shows it.
    for (vec3 axis : {v3(1e-7f, 0, kNaN), v3(-1e-7f, 0, kNaN), v3(0, 1e-7f, kNaN), v3(0, -1e-7f, kNaN)})
        EXPECT_TRUE(std::isnan(ArbRotate(axis, a).m[0])) << axis.x << ", " << axis.y;
}

TEST_P(StorageMode, ArbRotateAboutCoordinateAxes)
{
    const float a = 0.9f;
    const mat4 aboutX = ArbRotate(v3(1, 0, 0), a), rx = Rx(a);
    // The axis has length 3 and must give the same rotation as a unit axis, since the general path
    // normalises it first.
    const mat4 aboutY = ArbRotate(v3(0, 3, 0), a), ry = Ry(a);
    // 1e-7 sits exactly on the boundary, so the general path runs.
    const mat4 nearZ = ArbRotate(v3(1e-7f, 0, 1), a), rz = Rz(a);
    // The general path multiplies three matrices, so rounding allows closeness but not equal bits.
    // The tilt of nearZ is about 1e-7 radians, which is also well within the tolerance.
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(aboutX.m[i], rx.m[i], 1e-6f) << i;
        EXPECT_NEAR(aboutY.m[i], ry.m[i], 1e-6f) << i;
        EXPECT_NEAR(nearZ.m[i], rz.m[i], 1e-6f) << i;
    }
}

TEST_P(StorageMode, CrossMatrixFormsTheCrossProduct)
{
    const vec3 a = v3(1, -2, 3), v = v3(-4, 5, 6);
    // For these vectors the product is (-12 - 15, -12 - 6, 5 - 8) = (-27, -18, -3).
    const mat4 m = CrossMatrix(a);
    // The corner is 0, unlike in the rotation builders, so the matrix turns any vector into one
    // with w = 0, whatever its own w was.
    EXPECT_EQ(at(m, 3, 3, cm()), 0.0f);
    const vec4 r = MultVec4(m, SetVec4(v.x, v.y, v.z, 0));
    expectVec3(v3(r.x, r.y, r.z), face::crossOf(a, v), "CrossMatrix * v");
    EXPECT_EQ(r.w, 0.0f);
}

TEST_P(StorageMode, LookAtDegenerateAndSimple)
{
    // The backward axis is (0, 0, 5) / 5 = (0, 0, 1), and up crossed with it is (1, 0, 0). The
    // rotation part is therefore the identity and only the -5 translation remains.
    expectRows(lookAtv(v3(0, 0, 5), v3(0, 0, 0), v3(0, 1, 0)), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -5, 0, 0, 0, 1}, cm(),
               0, "lookAtv");
    expectSameStorage(lookAt(0, 0, 5, 0, 0, 0, 0, 1, 0), lookAtv(v3(0, 0, 5), v3(0, 0, 0), v3(0, 1, 0)),
                      "lookAt floats");
    // With eye equal to target the backward axis is 0 / 0. The NaN reaches both cross products
    // and, through the product with the translation, column 3 as well.
    const mat4 same = lookAtv(v3(1, 2, 3), v3(1, 2, 3), v3(0, 1, 0));
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_TRUE(std::isnan(at(same, r, c, cm()))) << r << c;
    // The bottom row takes nothing from the axes, so it must stay 0, 0, 0, 1 even when the other
    // rows are NaN.
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(at(same, 3, c, cm()), c == 3 ? 1.0f : 0.0f);
    // Up parallel to the view direction: rows 0 and 1 NaN, row 2 holds n.
    const mat4 parallel = lookAtv(v3(0, 0, 5), v3(0, 0, 0), v3(0, 0, 1));
    // Here up crossed with the backward axis is zero. Normalising it makes row 0 NaN, and row 1 is
    // a cross product with that row, while row 2 was computed before either and stays finite.
    for (int c = 0; c < 4; c++) {
        EXPECT_TRUE(std::isnan(at(parallel, 0, c, cm())) && std::isnan(at(parallel, 1, c, cm())));
    }
    EXPECT_EQ(at(parallel, 2, 2, cm()), 1.0f);
    EXPECT_EQ(at(parallel, 2, 3, cm()), -5.0f);
}

TEST_P(StorageMode, Projections)
{
    // With n = 1 and f = 30, the scale is 2n / (r - l) = 2 / 1, the depth scale is -(f + n) / (f -
    // n) = -31 / 29 and the depth offset is -2fn / (f - n) = -60 / 29.
    expectRows(frustum(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 30.0f),
               {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -31.0f / 29.0f, -60.0f / 29.0f, 0, 0, -1, 0}, cm(), 0,
               "the demo's frustum");
    const mat4 o = ortho(-1, 1, -1, 1, 1, 10);
    // The comparison by value cannot tell -0 from +0, which is why the two translation signs get a
    // separate check below.
    expectRows(o, {1, 0, 0, -0.0f, 0, 1, 0, -0.0f, 0, 0, -2.0f / 9.0f, -11.0f / 9.0f, 0, 0, 0, 1}, cm(), 0, "ortho");
    EXPECT_TRUE(std::signbit(at(o, 0, 3, cm())) && std::signbit(at(o, 1, 3, cm())))
        << "a symmetric box gives -0 translations";
    // perspective(fovy, aspect, n, f) is frustum(-w, w, -h, h, n, f).
    const float n = 0.5f, h = n * std::tan(0.5f * 60.0f * 3.14159265f / 180.0f), w = h * 1.5f;
    // Only closeness can be asked for: perspective takes its scale from one tangent in double,
    // while the frustum arguments w and h have already been rounded to float.
    const mat4 p = perspective(60, 1.5f, n, 40), fr = frustum(-w, w, -h, h, n, 40);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(p.m[i], fr.m[i], 1e-5f) << i;
    // A zero aspect divides the horizontal scale by 0, and below a zero angle has tangent 0 and so
    // an infinite vertical scale. Neither input is rejected.
    EXPECT_TRUE(std::isinf(at(perspective(60, 0, 1, 10), 0, 0, cm())));
    EXPECT_TRUE(std::isinf(at(perspective(0, 1, 1, 10), 1, 1, cm())));
    // Equal left and right give a division by zero, which is passed on as a non-finite entry.
    EXPECT_FALSE(std::isfinite(at(frustum(1, 1, -1, 1, 1, 10), 0, 0, cm())));
    // (-zfar - znear) / (zfar - znear) with zfar = -znear is +0 / -2 = -0.
    EXPECT_TRUE(std::signbit(at(frustum(-1, 1, -1, 1, 1, -1), 2, 2, cm())));
    // This entry is (right + left) / (right - left) = +0 / 2, so it must keep the positive sign.
    EXPECT_FALSE(std::signbit(at(frustum(-1, 1, -1, 1, 1, -1), 0, 2, cm())));
    // Equal near and far planes make the depth divisor 0.
    EXPECT_FALSE(std::isfinite(at(ortho(-1, 1, -1, 1, 2, 2), 2, 2, cm())));
}

TEST_P(StorageMode, InvertMat3Table)
{
    // The determinant is -24 + 40 - 15 = 1, so the inverse consists of small integers and can be
    // compared exactly.
    const mat3 inv = InvertMat3(fromRows3({1, 2, 3, 0, 1, 4, 5, 6, 0}, cm()));
    const float want[9] = {-24, 18, 5, 20, -15, -4, -5, 4, 1};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(at(inv, r, c, cm()), want[r * 3 + c]);

    // The negated cofactors of a zero minor are -0: -(0) / DET.
    const mat3 id3 = InvertMat3(fromRows3({1, 0, 0, 0, 1, 0, 0, 0, 1}, cm()));
    const mat3 idT = InverseTranspose(IdentityMatrix());
    // The sign pattern is symmetric, so one array serves both functions and both storage modes,
    // although InverseTranspose swaps rows and columns.
    const float signedZeros[9] = {1, -0.0f, 0, -0.0f, 1, -0.0f, 0, -0.0f, 1};
    for (int i = 0; i < 9; i++) {
        EXPECT_TRUE(sameBits(id3.m[i], signedZeros[i])) << "InvertMat3(I) " << i;
        EXPECT_TRUE(sameBits(idT.m[i], signedZeros[i])) << "InverseTranspose(I) " << i;
    }

    // The second row is twice the first, and with small integers the determinant is exactly 0.
    // That case is handled apart from the division and must fill every slot with the same quiet
    // NaN.
    const mat3 singular = InvertMat3(fromRows3({1, 2, 3, 2, 4, 6, 1, 1, 1}, cm()));
    for (float e : singular.m)
        EXPECT_EQ(face::bitsOf(e), 0x7FC00000u);
    // A NaN determinant is not 0: the division runs and gives NaNs too.
    expectAllNaN(InvertMat3(fromRows3({kNaN, 0, 0, 0, 1, 0, 0, 0, 1}, cm())).m, 9, "NaN input");
}

TEST_P(StorageMode, InverseTransposeTable)
{
    // The translation 7, 8, 9 and the bottom row 3, 3, 3 must have no influence. The diagonal
    // holds powers of two, so the reciprocals 1/2, 1/4 and 1/8 are exact.
    const mat4 scale = fromRows({2, 0, 0, 7, 0, 4, 0, 8, 0, 0, 8, 9, 3, 3, 3, 1}, cm());
    const mat3 it = InverseTranspose(scale);
    const float want[9] = {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(it.m[i], want[i]) << i;

    // The inverse of a rotation is its transpose, so the inverse transpose must give back the
    // rotation itself, up to rounding.
    const mat4 rot = Mult(Rx(0.3f), Rz(1.1f));
    const mat3 itRot = InverseTranspose(rot), rot3 = mat4tomat3(rot);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(itRot.m[i], rot3.m[i], 1e-6f) << i;

    // Off-diagonal entries land transposed: the inverse of a shear.
    const mat3 shear = InverseTranspose(fromRows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, cm()));
    // The inverse of this shear has -2 at (0, 1). Transposing moves it to (1, 0), so a plain
    // inverse would fail both checks.
    EXPECT_EQ(at(shear, 1, 0, cm()), -2.0f);
    EXPECT_EQ(at(shear, 0, 1, cm()), 0.0f);

    const mat3 singular = InverseTranspose(fromRows({1, 2, 3, 5, 2, 4, 6, 5, 1, 1, 1, 5, 0, 0, 0, 1}, cm()));
    for (float e : singular.m)
        EXPECT_EQ(face::bitsOf(e), 0x7FC00000u);
}

TEST_P(StorageMode, InvertMat4Table)
{
    // Compared by bits, so the zeros must carry the same signs as those that T stores.
    expectSameStorage(InvertMat4(T(1, 2, 3)), T(-1, -2, -3), "inverse translation");
    // Translation, rotation and unequal scales together give a matrix whose inverse is not just a
    // transpose or a negated offset. The round trip is checked against the identity.
    const mat4 m = Mult(T(1, -2, 3), Mult(Ry(0.4f), S(2, 3, 4)));
    const mat4 back = Mult(m, InvertMat4(m));
    const mat4 id = IdentityMatrix();
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(back.m[i], id.m[i], 1e-6f) << i;
    mat4 zero;
    for (float &e : zero.m)
        e = 0;
    // The determinant is 0 and its reciprocal infinite, so every entry is 0 * inf. Unlike the 3x3
    // inversion, no particular NaN bits are required.
    expectAllNaN(InvertMat4(zero).m, 16, "zero matrix");
}

TEST_P(StorageMode, OrthoNormalizeMatrix)
{
    const float rows[16] = {2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7, 1, 1, 1, 9};
    mat4 m = fromRows(rows, cm());
    // Works in place. Besides normalising the columns, it replaces the translation 5, 6, 7 and the
    // bottom row 1, 1, 1, 9 by those of the identity.
    OrthoNormalizeMatrix(&m);
    expectRows(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, cm(), 0, "identity");

    // Column 2 is never read.
    mat4 a = fromRows({1, 2, 3, 4, 0.5f, 1, 5, 6, 0.25f, 3, 7, 8, 0, 0, 0, 1}, cm());
    // Differs from a only in column 2 of the upper three rows, including one huge value, so any
    // use of that column would change the result.
    mat4 b = fromRows({1, 2, -9, 4, 0.5f, 1, 0, 6, 0.25f, 3, 1e6f, 8, 0, 0, 0, 1}, cm());
    OrthoNormalizeMatrix(&a);
    OrthoNormalizeMatrix(&b);
    expectSameStorage(a, b, "column 2 ignored");
    // First column keeps its direction; the result is a right-handed rotation.
    EXPECT_NEAR(at(a, 0, 0, cm()) / at(a, 1, 0, cm()), 2.0f, 1e-5f);
    const mat3 r3 = mat4tomat3(a);
    // A determinant is the same for a matrix and its transpose, so raw slots serve in both modes.
    // The value must be +1; a reflection would give -1.
    const float det = r3.m[0] * (r3.m[4] * r3.m[8] - r3.m[5] * r3.m[7]) -
                      r3.m[1] * (r3.m[3] * r3.m[8] - r3.m[5] * r3.m[6]) +
                      r3.m[2] * (r3.m[3] * r3.m[7] - r3.m[4] * r3.m[6]);
    EXPECT_NEAR(det, 1.0f, 1e-5f);

    // Parallel first columns: column 0 is still the normalised input, the
    // other two are NaN; a zero first column makes all three NaN.
    mat4 parallel = fromRows({1, 2, 0, 5, 1, 2, 0, 6, 1, 2, 0, 7, 1, 1, 1, 9}, cm());
    OrthoNormalizeMatrix(&parallel);
    mat4 zeroFirst = fromRows({0, 2, 0, 5, 0, 2, 0, 6, 0, 2, 0, 7, 1, 1, 1, 9}, cm());
    OrthoNormalizeMatrix(&zeroFirst);
    // Column 0 of the first matrix is (1, 1, 1) divided by its length sqrt(3). Column 1 is a
    // multiple of it, so their cross product is zero and normalising that spreads NaN over the
    // other two columns.
    for (int r = 0; r < 3; r++) {
        EXPECT_NEAR(at(parallel, r, 0, cm()), 1.0f / std::sqrt(3.0f), 1e-6f);
        for (int c = 0; c < 3; c++) {
            EXPECT_TRUE(c == 0 || std::isnan(at(parallel, r, c, cm()))) << r << c;
            EXPECT_TRUE(std::isnan(at(zeroFirst, r, c, cm()))) << r << c;
        }
    }
    // The fourth row and column are written as constants, so they stay finite even when the
    // rotation part is NaN. Swapping the index arguments checks both with one loop.
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(at(parallel, 3, c, cm()), c == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(at(parallel, c, 3, cm()), c == 3 ? 1.0f : 0.0f);
    }
}

// The composite builders, bit for bit on random inputs, against their
// definitions written out from the library's own vector operations and products.
TEST_P(StorageMode, CompositesAreBitExact)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-5, 5);
    // The order in which the three arguments are drawn is unspecified in C++, so components may
    // differ between compilers. Nothing depends on it, because each expected value is computed
    // from the same vectors as the actual one.
    const auto randomVec3 = [&] { return v3(coordinate(random), coordinate(random), coordinate(random)); };
    for (int i = 0; i < 200; i++) {
        const vec3 a = randomVec3(), b = randomVec3(), c = randomVec3();
        const vec3 n = face::crossOf(VectorSub(a, b), VectorSub(a, c));
        // The normal is scaled by the reciprocal of its length, whereas face::normalized divides
        // by the length. The two can differ in the last bit, so they are not interchangeable here.
        expectVec3(CalcNormalVector(a, b, c), ScalarMult(n, 1.0f / Norm(n)), "CalcNormalVector");

        const vec3 eye = randomVec3(), target = randomVec3(), up = randomVec3();
        // The axes must be built in this order: back from eye and target, side from up and back,
        // upright from both. The last is already of unit length up to rounding, and normalising it
        // again could change bits.
        const vec3 back = face::normalized(VectorSub(eye, target));
        const vec3 side = face::normalized(face::crossOf(up, back));
        const vec3 upright = face::crossOf(back, side);
        const mat4 rot = fromRows(
            {side.x, side.y, side.z, 0, upright.x, upright.y, upright.z, 0, back.x, back.y, back.z, 0, 0, 0, 0, 1},
            cm());
        // The translation column is the rounded result of the matrix product, so any shortcut for
        // it has to follow the same order of additions to match.
        expectSameStorage(lookAtv(eye, target, up), Mult(rot, T(-eye.x, -eye.y, -eye.z)), "lookAtv");

        // These ranges keep the input regular: fovy lies between 10 and 90 degrees, aspect is at
        // least 0.5, and zf exceeds zn by about 1 or more, so no divisor comes near zero.
        const float fovy = 10 + 16 * std::fabs(coordinate(random)), aspect = 0.5f + std::fabs(a.x);
        const float zn = 0.1f + std::fabs(a.y), zf = zn + 1 + 20 * std::fabs(a.z);
        // Dividing by 360 converts degrees to radians and halves the angle in one step. The work
        // is done in double and rounded to float once; computing in float could change the last
        // bit.
        const float f = (float)(1.0 / std::tan((double)fovy * 3.141592653589793 / 360.0));
        expectSameStorage(perspective(fovy, aspect, zn, zf),
                          fromRows({f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (zf + zn) / (zn - zf),
                                    2 * zf * zn / (zn - zf), 0, 0, -1, 0},
                                   cm()),
                          "perspective");

        const vec3 axis = randomVec3();
        const vec3 x = face::normalized(axis);
        // This cross product vanishes when the axis is parallel to z, which is the case the Rz
        // fallback of ArbRotate takes care of.
        const vec3 y = face::normalized(face::crossOf(v3(0, 0, 1), x));
        const vec3 z = face::crossOf(x, y);
        const mat4 R = fromRows({x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1}, cm());
        // R carries the axis onto x, Rx turns about it, and the transpose carries the result back.
        // The left product is formed first, since another grouping would round differently.
        expectSameStorage(ArbRotate(axis, b.x), Mult(Mult(transpose(R), Rx(b.x)), R), "ArbRotate");
        // The helpers use EXPECT and do not stop the test, so this ends it after the first bad
        // sample instead of reporting up to 200.
        if (HasFailure())
            return;
    }
}

// The pointers carry no length, so n must not exceed the size of either array.
void expectSameValues(const float *got, const float *want, int n, const std::string &what)
{
    for (int i = 0; i < n; i++)
        EXPECT_TRUE(sameValue(got[i], want[i])) << what << " [" << i << "]: got " << got[i] << ", want " << want[i];
}

// The kernels (in lanes or in their portable form, whichever the build has)
// against the formulas written out element by element, on mixed values.
TEST_P(StorageMode, KernelsMatchTheScalarFormulasBitForBit)
{
    face::MixedValues value(11);
    const bool colMajor = cm();
    const auto A = [colMajor](const mat4 &m, int r, int c) { return at(m, r, c, colMajor); };
    for (int i = 0; i < 4000; i++) {
        mat4 a, b;
        for (int k = 0; k < 16; k++) {
            a.m[k] = value();
            b.m[k] = value();
        }
        const vec4 p = SetVec4(value(), value(), value(), value());

        const mat4 product = Mult(a, b);
        const vec4 q = MultVec4(a, p);
        const float qs[4] = {q.x, q.y, q.z, q.w};
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 4; c++) {
                // This reference is itself evaluated left to right with each product rounded.
                // Regrouping it or contracting it into fused operations would change its last bits
                // and break the comparison.
                const float want = A(a, r, 0) * A(b, 0, c) + A(a, r, 1) * A(b, 1, c) + A(a, r, 2) * A(b, 2, c) +
                                   A(a, r, 3) * A(b, 3, c);
                // ASSERT leaves the test at the first mismatch, which keeps one broken kernel from
                // printing thousands of lines.
                ASSERT_TRUE(sameValue(A(product, r, c), want)) << "Mult (" << r << ", " << c << ") sample " << i;
            }
            const float want = A(a, r, 0) * p.x + A(a, r, 1) * p.y + A(a, r, 2) * p.z + A(a, r, 3) * p.w;
            ASSERT_TRUE(sameValue(qs[r], want)) << "MultVec4 " << r << " sample " << i;
        }
        const vec3 t = MultVec3(a, v3(p.x, p.y, p.z));
        const float ts[3] = {t.x, t.y, t.z};
        for (int r = 0; r < 3; r++) {
            const float want = A(a, r, 0) * p.x + A(a, r, 1) * p.y + A(a, r, 2) * p.z + A(a, r, 3);
            ASSERT_TRUE(sameValue(ts[r], want)) << "MultVec3 " << r << " sample " << i;
        }

        // The vector operations, each component from its own terms in order.
        const vec3 u = v3(value(), value(), value()), w = v3(p.x, p.y, p.z);
        const vec3 sum = VectorAdd(u, w), difference = VectorSub(u, w), scaled = ScalarMult(u, p.w);
        const vec3 crossed = face::crossOf(u, w);
        // Got and want are paired by index: three components each for sum, difference, scaled and
        // cross product, then the dot product and the norm, 14 in all.
        const float vectorGot[14] = {
            sum.x,    sum.y,    sum.z,     difference.x, difference.y, difference.z,      scaled.x,
            scaled.y, scaled.z, crossed.x, crossed.y,    crossed.z,    face::dotOf(u, w), Norm(u)};
        const float vectorWant[14] = {u.x + w.x,
                                      u.y + w.y,
                                      u.z + w.z,
                                      u.x - w.x,
                                      u.y - w.y,
                                      u.z - w.z,
                                      u.x * p.w,
                                      u.y * p.w,
                                      u.z * p.w,
                                      u.y * w.z - u.z * w.y,
                                      u.z * w.x - u.x * w.z,
                                      u.x * w.y - u.y * w.x,
                                      u.x * w.x + u.y * w.y + u.z * w.z,
                                      std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z)};
        expectSameValues(vectorGot, vectorWant, 14, "vector operations");

        const vec3 nw = face::normalized(w);
        // Each component is divided by the length, not multiplied by a reciprocal. A zero length
        // needs no special case, since both sides then divide by 0 alike.
        const float len = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        const float nws[3] = {nw.x, nw.y, nw.z}, wantN[3] = {w.x / len, w.y / len, w.z / len};
        expectSameValues(nws, wantN, 3, "normalize");

        // In the order of the frustum arguments: left, right, bottom, top, near, far. They are
        // arbitrary and may coincide, in which case both sides must give the same infinities or
        // NaNs.
        const float f[6] = {value(), value(), value(), value(), value(), value()};
        // Doubling comes before the multiplication by the far value, so rounding and overflow
        // happen at the same step as in the function.
        const float zn2 = 2 * f[4];
        const float fr[16] = {zn2 / (f[1] - f[0]),
                              0,
                              (f[1] + f[0]) / (f[1] - f[0]),
                              0,
                              0,
                              zn2 / (f[3] - f[2]),
                              (f[3] + f[2]) / (f[3] - f[2]),
                              0,
                              0,
                              0,
                              (-f[5] - f[4]) / (f[5] - f[4]),
                              (-zn2 * f[5]) / (f[5] - f[4]),
                              0,
                              0,
                              -1,
                              0};
        expectSameValues(frustum(f[0], f[1], f[2], f[3], f[4], f[5]).m, fromRows(fr, colMajor).m, 16, "frustum");

        // Inversions read storage indices only, in either mode.
        const float *e = a.m;
        // The s values are the 2x2 minors of the first two storage rows, for the column pairs 01,
        // 02, 03, 12, 13 and 23.
        const float s0 = e[0] * e[5] - e[1] * e[4], s1 = e[0] * e[6] - e[2] * e[4];
        const float s2 = e[0] * e[7] - e[3] * e[4], s3 = e[1] * e[6] - e[2] * e[5];
        const float s4 = e[1] * e[7] - e[3] * e[5], s5 = e[2] * e[7] - e[3] * e[6];
        // The same six column pairs taken from the last two storage rows.
        const float c0 = e[8] * e[13] - e[9] * e[12], c1 = e[8] * e[14] - e[10] * e[12];
        const float c2 = e[8] * e[15] - e[11] * e[12], c3 = e[9] * e[14] - e[10] * e[13];
        const float c4 = e[9] * e[15] - e[11] * e[13], c5 = e[10] * e[15] - e[11] * e[14];
        // Each minor is paired with the one for the two remaining columns, so the indices add up
        // to 5, as in s0 * c5. The reciprocal is taken once and multiplied in, without a test for
        // zero, so a singular matrix gives non-finite entries.
        const float qd = 1.0f / (s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
        const float inv4[16] = {
            (e[5] * c5 - e[6] * c4 + e[7] * c3) * qd,     (-e[1] * c5 + e[2] * c4 - e[3] * c3) * qd,
            (e[13] * s5 - e[14] * s4 + e[15] * s3) * qd,  (-e[9] * s5 + e[10] * s4 - e[11] * s3) * qd,
            (-e[4] * c5 + e[6] * c2 - e[7] * c1) * qd,    (e[0] * c5 - e[2] * c2 + e[3] * c1) * qd,
            (-e[12] * s5 + e[14] * s2 - e[15] * s1) * qd, (e[8] * s5 - e[10] * s2 + e[11] * s1) * qd,
            (e[4] * c4 - e[5] * c2 + e[7] * c0) * qd,     (-e[0] * c4 + e[1] * c2 - e[3] * c0) * qd,
            (e[12] * s4 - e[13] * s2 + e[15] * s0) * qd,  (-e[8] * s4 + e[9] * s2 - e[11] * s0) * qd,
            (-e[4] * c3 + e[5] * c1 - e[6] * c0) * qd,    (e[0] * c3 - e[1] * c1 + e[2] * c0) * qd,
            (-e[12] * s3 + e[13] * s1 - e[14] * s0) * qd, (e[8] * s3 - e[9] * s1 + e[10] * s0) * qd};
        const mat4 inverted = InvertMat4(a);
        for (int k = 0; k < 16; k++)
            ASSERT_TRUE(sameValue(inverted.m[k], inv4[k])) << "InvertMat4 " << k << " sample " << i;

        // The upper left 3x3 block: slots 3, 7 and 11 and everything from 12 on are skipped. Those
        // are the fourth row and column in either mode.
        const float g[9] = {e[0], e[1], e[2], e[4], e[5], e[6], e[8], e[9], e[10]};
        const float det = g[0] * (g[8] * g[4] - g[7] * g[5]) - g[3] * (g[8] * g[1] - g[7] * g[2]) +
                          g[6] * (g[5] * g[1] - g[4] * g[2]);
        // Each minor is negated before it is divided, and every entry has its own division.
        // Multiplying by 1 / det, as the 4x4 inversion does, would round differently.
        const float inv3[9] = {
            (g[8] * g[4] - g[7] * g[5]) / det,  -(g[8] * g[1] - g[7] * g[2]) / det, (g[5] * g[1] - g[4] * g[2]) / det,
            -(g[8] * g[3] - g[6] * g[5]) / det, (g[8] * g[0] - g[6] * g[2]) / det,  -(g[5] * g[0] - g[3] * g[2]) / det,
            (g[7] * g[3] - g[6] * g[4]) / det,  -(g[7] * g[0] - g[6] * g[1]) / det, (g[4] * g[0] - g[3] * g[1]) / det};
        const mat3 i3 = InvertMat3(mat4tomat3(a)), it = InverseTranspose(a);
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) {
                // A zero determinant gives the one NaN, 0x7FC00000, bit for bit.
                const auto same = det == 0 ? sameBits : sameValue;
                const float want = det == 0 ? kNaN : inv3[r * 3 + c];
                ASSERT_TRUE(same(i3.m[r * 3 + c], want)) << "InvertMat3 " << r << c << " sample " << i;
                // The swapped index is the transposition: InverseTranspose must hold the same
                // values as InvertMat3, with rows and columns exchanged.
                ASSERT_TRUE(same(it.m[c * 3 + r], want)) << "InverseTranspose " << r << c << " sample " << i;
            }
    }
}

// Every builder and product means the same matrix in both modes: what it
// stores in column-major mode is exactly the storage transpose of row-major.
TEST(StorageModes, ColumnMajorIsTheExactTransposeOfRowMajor)
{
    const vec3 axis = v3(0.3f, -0.8f, 0.5f);
    const mat4 a = SetMat4(1, 2, 3, 4, -5, 6, 7, 8, 9, 10, -11, 12, 13, 14, 15, -16);
    const mat4 b = SetMat4(0.5f, 1e-3f, 3, -4, 5, 6e3f, 7, 8, 9, 0.1f, 11, 12, -13, 14, 1.5f, 16);
    // The flag tells a builder which mode is active. Those that take a matrix use it to pass the
    // input in matching storage; the others ignore it and rely on the global mode alone.
    const std::vector<std::pair<const char *, std::function<mat4(bool)>>> builders = {
        {"Rx", [](bool) { return Rx(0.7f); }},
        {"Ry", [](bool) { return Ry(-2.1f); }},
        {"Rz", [](bool) { return Rz(4.0f); }},
        {"T", [](bool) { return T(1, -2, 3); }},
        {"ArbRotate", [&](bool) { return ArbRotate(axis, 1.3f); }},
        {"CrossMatrix", [&](bool) { return CrossMatrix(axis); }},
        {"lookAtv", [](bool) { return lookAtv(v3(1, 2, 3), v3(-1, 0.5f, 2), v3(0, 1, 0.2f)); }},
        {"perspective", [](bool) { return perspective(55, 1.3f, 0.1f, 100); }},
        {"frustum", [](bool) { return frustum(-1, 2, -0.5f, 0.75f, 0.3f, 50); }},
        {"ortho", [](bool) { return ortho(-3, 1, -2, 5, -1, 7); }},
        {"Mult", [&](bool cm) { return Mult(cm ? transposeStorage(a) : a, cm ? transposeStorage(b) : b); }},
        {"OrthoNormalizeMatrix",
         [&](bool cm) {
             mat4 m = cm ? transposeStorage(a) : a;
             OrthoNormalizeMatrix(&m);
             return m;
         }},
    };
    // The mode is global, so it has to be set before each builder call, and it is put back to 0
    // before the comparison. The match is by bits, so both modes must add their terms in the same
    // order.
    for (const auto &builder : builders) {
        SetTransposed(0);
        const mat4 rowMajor = builder.second(false);
        SetTransposed(1);
        const mat4 colMajor = builder.second(true);
        SetTransposed(0);
        expectSameStorage(colMajor, transposeStorage(rowMajor), builder.first);
    }
    // MultVec4 and MultMat3 read the same mathematical elements in both modes.
    const vec4 p = SetVec4(1, -2, 0.5f, 3);
    const vec4 r = MultVec4(a, p);
    SetTransposed(1);
    const vec4 c = MultVec4(transposeStorage(a), p);
    // The conversions to mat3 run while column-major mode is still set, so they too see input in
    // the storage that mode expects.
    const mat3 m3 = MultMat3(mat4tomat3(transposeStorage(a)), mat4tomat3(transposeStorage(b)));
    SetTransposed(0);
    const mat3 r3 = MultMat3(mat4tomat3(a), mat4tomat3(b));
    EXPECT_TRUE(sameBits(r.x, c.x) && sameBits(r.y, c.y) && sameBits(r.z, c.z) && sameBits(r.w, c.w));
    // The 3x3 results are compared with swapped indices, since transposeStorage handles 4x4
    // matrices only.
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            EXPECT_TRUE(sameBits(m3.m[col * 3 + row], r3.m[row * 3 + col])) << row << col;
}

TEST(StorageModes, ModeIsReadAtEveryCall)
{
    SetTransposed(7);  // any non-zero value selects column-major mode
    // The same call puts the x offset in slot 12 here and in slot 3 after the mode changes, so a
    // mode cached at first use would fail. The test ends in row-major mode so that no setting
    // leaks into later tests.
    EXPECT_EQ(T(1, 2, 3).m[12], 1.0f);
    SetTransposed(0);
    EXPECT_EQ(T(1, 2, 3).m[3], 1.0f);
    EXPECT_EQ(transposed, 0);
}

}  // namespace
