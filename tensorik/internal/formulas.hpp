// The one implementation of every Tensorik formula. Both faces (module and
// program variant) instantiate Formulas with their own record types and trig
// precision (internal/variants.hpp) and forward to it.
//
// Results must be bit-identical to the formulas as written: single precision,
// every sum left to right, no fused multiply-add (the build uses
// -ffp-contract=off). The inner loops of the products and inversions are in
// internal/kernels.hpp, in lanes where the compiler has them.
#ifndef TENSORIK_INTERNAL_FORMULAS_HPP
#define TENSORIK_INTERNAL_FORMULAS_HPP

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tensorik/internal/messages.h"
#include "tensorik/internal/cotangent.hpp"
#include "tensorik/internal/kernels.hpp"

namespace tensorik {

template <class vec2, class vec3, class vec4, class mat3, class mat4, class Trig>
struct Formulas {
    // ---- construction ----
    static vec3 SetVector(float x, float y, float z)
    {
        vec3 v;
        v.x = x;
        v.y = y;
        v.z = z;
        return v;
    }

    static vec2 SetVec2(float x, float y)
    {
        vec2 v;
        v.x = x;
        v.y = y;
        return v;
    }

    static vec4 SetVec4(float x, float y, float z, float w)
    {
        vec4 v;
        v.x = x;
        v.y = y;
        v.z = z;
        v.w = w;
        return v;
    }

    // Element by element: a copy of the whole array, just filled by scalar
    // stores, would load across them and wait for them all.
    static mat3 SetMat3(const float (&p)[9])
    {
        mat3 r;
        for (int i = 0; i < 9; i++)
            r.m[i] = p[i];
        return r;
    }

    static mat4 SetMat4(const float (&p)[16]) { return fromRows(p, false); }

    static mat4 IdentityMatrix()
    {
        mat4 r;
        for (float &e : r.m)
            e = 0.0f;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }

    // ---- vector arithmetic ----
    static vec3 VectorAdd(vec3 a, vec3 b) { return SetVector(a.x + b.x, a.y + b.y, a.z + b.z); }

    static vec3 VectorSub(vec3 a, vec3 b) { return SetVector(a.x - b.x, a.y - b.y, a.z - b.z); }

    static vec3 ScalarMult(vec3 a, float s) { return SetVector(a.x * s, a.y * s, a.z * s); }

    static float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    static vec3 cross(vec3 a, vec3 b)
    {
        return SetVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    static float Norm(vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

    static vec3 normalize(vec3 a)
    {
        const float length = Norm(a);
        return SetVector(a.x / length, a.y / length, a.z / length);
    }

    static vec3 CalcNormalVector(vec3 a, vec3 b, vec3 c)
    {
        const vec3 n = cross(VectorSub(a, b), VectorSub(a, c));
        return ScalarMult(n, 1.0f / Norm(n));
    }

    // vn is written first and read back, so vn == vp ends as the perpendicular
    // part (or 0 for a zero n).
    static void SplitVector(vec3 v, vec3 n, vec3 *vn, vec3 *vp)
    {
        const float nlen = dot(v, n);
        const float nlen2 = n.x * n.x + n.y * n.y + n.z * n.z;
        if (nlen2 == 0.0f) {
            *vp = v;
            *vn = SetVector(0.0f, 0.0f, 0.0f);
            return;
        }
        *vn = ScalarMult(n, nlen / nlen2);
        *vp = VectorSub(v, *vn);
    }

    // ---- matrix arithmetic ----
    // Element (r, c) is A(r,0)*B(0,c) + A(r,1)*B(1,c) + A(r,2)*B(2,c) +
    // A(r,3)*B(3,c), stored for the mode.
    TENSORIK_ALWAYS_INLINE static mat4 Mult(const mat4 &a, const mat4 &b, bool colMajor)
    {
        mat4 r;
        kernels::multiply4(a.m, b.m, colMajor, r.m);
        return r;
    }

    static mat3 MultMat3(const mat3 &a, const mat3 &b, bool colMajor)
    {
        mat3 r;
        for (int row = 0; row < 3; row++)
            for (int col = 0; col < 3; col++) {
                if (colMajor)
                    r.m[col * 3 + row] =
                        a.m[row] * b.m[col * 3] + a.m[row + 3] * b.m[col * 3 + 1] + a.m[row + 6] * b.m[col * 3 + 2];
                else
                    r.m[row * 3 + col] =
                        a.m[row * 3] * b.m[col] + a.m[row * 3 + 1] * b.m[col + 3] + a.m[row * 3 + 2] * b.m[col + 6];
            }
        return r;
    }

    static mat4 MatrixAdd(const mat4 &a, const mat4 &b)
    {
        mat4 r;
        for (int i = 0; i < 16; i++)
            r.m[i] = a.m[i] + b.m[i];
        return r;
    }

    // Element (row, col) of a 4x4 matrix for the storage mode.
    static float at4(const mat4 &a, int row, int col, bool colMajor)
    {
        return colMajor ? a.m[col * 4 + row] : a.m[row * 4 + col];
    }

    static float at3(const mat3 &a, int row, int col, bool colMajor)
    {
        return colMajor ? a.m[col * 3 + row] : a.m[row * 3 + col];
    }

    // A point times the matrix is the vec4 product with w = 1: m[3] * 1 is
    // exactly m[3], so the sums are those written for MultVec3.
    static vec3 MultVec3(const mat4 &a, vec3 b, bool cm)
    {
        const vec4 r = MultVec4(a, SetVec4(b.x, b.y, b.z, 1.0f), cm);
        return SetVector(r.x, r.y, r.z);
    }

    static float rowTimesVec3(const mat3 &a, int row, vec3 b, bool cm)
    {
        return at3(a, row, 0, cm) * b.x + at3(a, row, 1, cm) * b.y + at3(a, row, 2, cm) * b.z;
    }

    static vec3 MultMat3Vec3(const mat3 &a, vec3 b, bool cm)
    {
        return SetVector(rowTimesVec3(a, 0, b, cm), rowTimesVec3(a, 1, b, cm), rowTimesVec3(a, 2, b, cm));
    }

    // Component i is A(i,0)*x + A(i,1)*y + A(i,2)*z + A(i,3)*w.
    static vec4 MultVec4(const mat4 &a, vec4 b, bool cm)
    {
        const float v[4] = {b.x, b.y, b.z, b.w};
        float out[4];
        kernels::multiplyVec4(a.m, v, cm, out);
        return SetVec4(out[0], out[1], out[2], out[3]);
    }

    // Its stored groups as the rows of a column-major matrix.
    static mat4 transpose(const mat4 &a) { return fromRows(a.m, true); }

    static mat3 TransposeMat3(const mat3 &a)
    {
        mat3 r;
        for (int row = 0; row < 3; row++)
            for (int col = 0; col < 3; col++)
                r.m[col * 3 + row] = a.m[row * 3 + col];
        return r;
    }

    // ---- conversions ----
    static mat3 mat4tomat3(const mat4 &a)
    {
        const float p[9] = {a.m[0], a.m[1], a.m[2], a.m[4], a.m[5], a.m[6], a.m[8], a.m[9], a.m[10]};
        return SetMat3(p);
    }

    static mat4 mat3tomat4(const mat3 &a)
    {
        const float p[16] = {a.m[0], a.m[1], a.m[2], 0.0f, a.m[3], a.m[4], a.m[5], 0.0f,
                             a.m[6], a.m[7], a.m[8], 0.0f, 0.0f,   0.0f,   0.0f,   1.0f};
        return SetMat4(p);
    }

    static vec3 vec4tovec3(vec4 v) { return SetVector(v.x, v.y, v.z); }

    static vec4 vec3tovec4(vec3 v) { return SetVec4(v.x, v.y, v.z, 1.0f); }

    // ---- printing (storage order) ----
    static void printMat4(const mat4 &a)
    {
        std::printf(TENSORIK_MSG_RULE_LINE);
        for (int i = 0; i < 4; i++)
            std::printf(TENSORIK_MSG_MAT4_ROW, a.m[4 * i], a.m[4 * i + 1], a.m[4 * i + 2], a.m[4 * i + 3]);
        std::printf(TENSORIK_MSG_RULE_LINE);
    }

    static void printMat3(const mat3 &a)
    {
        std::printf(TENSORIK_MSG_RULE_LINE);
        for (int i = 0; i < 3; i++)
            std::printf(TENSORIK_MSG_MAT3_ROW, a.m[3 * i], a.m[3 * i + 1], a.m[3 * i + 2]);
        std::printf(TENSORIK_MSG_RULE_LINE);
    }

    static void printVec3(vec3 v) { std::printf(TENSORIK_MSG_VEC3, v.x, v.y, v.z); }

    // ---- transform builders ----
    // Stores the mathematical matrix given by its rows for the storage mode.
    static mat4 fromRows(const float (&e)[16], bool cm)
    {
        mat4 r;
        kernels::storeRows(e, cm, r.m);
        return r;
    }

    static void setAt(mat4 &a, int row, int col, float v, bool cm) { a.m[cm ? col * 4 + row : row * 4 + col] = v; }

    // Rotation in the plane of axes i and j (i < j): (i,i) = (j,j) = c,
    // (i,j) = -s, (j,i) = s. Rx, Rz use (1,2), (0,1); Ry uses (2,0) so
    // its sine entries come out as (0,2) = s, (2,0) = -s.
    static mat4 planeRotation(float a, int i, int j, bool cm)
    {
        float c, s;
        Trig::cosSin(a, &c, &s);
        mat4 r = IdentityMatrix();
        setAt(r, i, i, c, cm);
        setAt(r, i, j, -s, cm);
        setAt(r, j, i, s, cm);
        setAt(r, j, j, c, cm);
        return r;
    }

    static mat4 Rx(float a, bool cm) { return planeRotation(a, 1, 2, cm); }
    static mat4 Ry(float a, bool cm) { return planeRotation(a, 2, 0, cm); }
    static mat4 Rz(float a, bool cm) { return planeRotation(a, 0, 1, cm); }

    static mat4 T(float tx, float ty, float tz, bool cm)
    {
        mat4 r = IdentityMatrix();
        setAt(r, 0, 3, tx, cm);
        setAt(r, 1, 3, ty, cm);
        setAt(r, 2, 3, tz, cm);
        return r;
    }

    static mat4 S(float sx, float sy, float sz)
    {
        mat4 r = IdentityMatrix();
        r.m[0] = sx;
        r.m[5] = sy;
        r.m[10] = sz;
        return r;
    }

    static mat4 ArbRotate(vec3 axis, float fi, bool cm)
    {
        // Tested on the axis as passed in, widened to double.
        const double ax = axis.x, ay = axis.y;
        if (ax > -1e-7 && ax < 1e-7 && ay > -1e-7 && ay < 1e-7)
            return axis.z > 0 ? Rz(fi, cm) : Rz(-fi, cm);
        const vec3 x = normalize(axis);
        vec3 z = SetVector(0.0f, 0.0f, 1.0f);
        const vec3 y = normalize(cross(z, x));
        z = cross(x, y);
        const float rows[16] = {x.x, x.y, x.z, 0.0f, y.x, y.y, y.z, 0.0f, z.x, z.y, z.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        const mat4 R = fromRows(rows, cm);
        return Mult(Mult(transpose(R), Rx(fi, cm), cm), R, cm);
    }

    static mat4 CrossMatrix(vec3 a, bool cm)
    {
        const float rows[16] = {0.0f, -a.z, a.y,  0.0f, a.z,  0.0f, -a.x, 0.0f,
                                -a.y, a.x,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        return fromRows(rows, cm);
    }

    TENSORIK_ALWAYS_INLINE static mat4 lookAtv(vec3 p, vec3 l, vec3 v, bool cm)
    {
        mat4 r;
        kernels::lookAt<Formulas>(p, l, v, cm, r.m);
        return r;
    }

    // ---- projections ----
    static mat4 perspective(float fovyInDegrees, float aspectRatio, float znear, float zfar, bool cm)
    {
        const double pi = 3.141592653589793;
        // (float)(1.0 / tan(angle)), with libm's tangent only where needed
        const float f = cotangent::reciprocalTangentAsFloat((double)fovyInDegrees * pi / 360.0);
        const float rows[16] = {f / aspectRatio,
                                0.0f,
                                0.0f,
                                0.0f,
                                0.0f,
                                f,
                                0.0f,
                                0.0f,
                                0.0f,
                                0.0f,
                                (zfar + znear) / (znear - zfar),
                                (2.0f * zfar) * znear / (znear - zfar),
                                0.0f,
                                0.0f,
                                -1.0f,
                                0.0f};
        return fromRows(rows, cm);
    }

    static mat4 frustum(float left, float right, float bottom, float top, float znear, float zfar, bool cm)
    {
        const float temp = 2.0f * znear;
        const float temp2 = right - left;
        const float temp3 = top - bottom;
        const float temp4 = zfar - znear;
        mat4 r;
        for (float &e : r.m)
            e = 0.0f;
        setAt(r, 0, 0, temp / temp2, cm);
        setAt(r, 0, 2, (right + left) / temp2, cm);
        setAt(r, 1, 1, temp / temp3, cm);
        setAt(r, 1, 2, (top + bottom) / temp3, cm);
        setAt(r, 2, 2, (-zfar - znear) / temp4, cm);
        setAt(r, 2, 3, (-temp * zfar) / temp4, cm);
        setAt(r, 3, 2, -1.0f, cm);
        return r;
    }

    // A symmetric box gives -0 translations: -(0) / w.
    static mat4 ortho(float left, float right, float bottom, float top, float znear, float zfar, bool cm)
    {
        const float a = 2.0f / (right - left);
        const float b = 2.0f / (top - bottom);
        const float c = -2.0f / (zfar - znear);
        const float tx = -(right + left) / (right - left);
        const float ty = -(top + bottom) / (top - bottom);
        const float tz = -(zfar + znear) / (zfar - znear);
        const float rows[16] = {a, 0.0f, 0.0f, tx, 0.0f, b, 0.0f, ty, 0.0f, 0.0f, c, tz, 0.0f, 0.0f, 0.0f, 1.0f};
        return fromRows(rows, cm);
    }

    // ---- inversion ----
    static float quietNaN()
    {
        const std::uint32_t bits = 0x7FC00000u;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // The nine cofactor differences divided by DET (kernels::dividedCofactors3
    // has their signs); nine quiet NaNs when DET is exactly 0 (a NaN DET is not
    // 0 and divides).
    static mat3 quotients3(const kernels::Cofactors3 &c, float DET)
    {
        mat3 r;
        kernels::dividedCofactors3(c, DET, r.m);
        if (DET == 0.0f)
            for (float &e : r.m)
                e = quietNaN();
        return r;
    }

    // out m[0] = (a33*a22 - a32*a23) / DET, m[1] = -(a33*a12 - a32*a13) / DET, ...
    // The written cofactors are symmetric under transposition, so with the
    // stored columns as the rows group k is row k of the inverse.
    static mat3 InvertMat3(const mat3 &in)
    {
        const float *m = in.m;
        // a11*(a33*a22 - a32*a23) - a21*(a33*a12 - a32*a13) + a31*(a23*a12 - a22*a13)
        const float DET = m[0] * (m[8] * m[4] - m[7] * m[5]) - m[3] * (m[8] * m[1] - m[7] * m[2]) +
                          m[6] * (m[5] * m[1] - m[4] * m[2]);
        return quotients3(kernels::cofactorsOfColumns3(m), DET);
    }

    // Upper-left 3x3 in either mode. With the stored rows as the rows, group
    // k is column k of the inverse: the transposed result.
    static mat3 InverseTranspose(const mat4 &in)
    {
        const float *m = in.m;
        const kernels::Cofactors3 c = kernels::cofactorsOfRows4(m);
        // Cofactor x of each group: a33*a22 - a32*a23, a33*a12 - a32*a13, a23*a12 - a22*a13
        const float DET =
            m[0] * kernels::cofactor(c, 0, 0) - m[4] * kernels::cofactor(c, 1, 0) + m[8] * kernels::cofactor(c, 2, 0);
        return quotients3(c, DET);
    }

    // Six 2x2 minors s0..s5 of the first two stored groups and six c0..c5 of
    // the last two, det = s0*c5 - s1*c4 + s2*c3 + s3*c2 - s4*c1 + s5*c0 and
    // each element a three-term sum of minors times elements, times 1 / det
    // (kernels.hpp's portable form writes all sixteen out).
    TENSORIK_ALWAYS_INLINE static mat4 InvertMat4(const mat4 &in)
    {
        mat4 r;
        kernels::invert4(in.m, r.m);
        return r;
    }

    static void OrthoNormalizeMatrix(mat4 *R, bool cm)
    {
        mat4 &a = *R;
        vec3 x = SetVector(at4(a, 0, 0, cm), at4(a, 1, 0, cm), at4(a, 2, 0, cm));
        const vec3 y0 = SetVector(at4(a, 0, 1, cm), at4(a, 1, 1, cm), at4(a, 2, 1, cm));
        const vec3 z = normalize(cross(x, y0));
        x = normalize(x);
        const vec3 y = cross(z, x);  // unit length by construction
        const vec3 columns[3] = {x, y, z};
        for (int col = 0; col < 3; col++) {
            setAt(a, 0, col, columns[col].x, cm);
            setAt(a, 1, col, columns[col].y, cm);
            setAt(a, 2, col, columns[col].z, cm);
        }
        a.m[3] = a.m[7] = a.m[11] = a.m[12] = a.m[13] = a.m[14] = 0.0f;
        a.m[15] = 1.0f;
    }
};

}  // namespace tensorik

#endif
