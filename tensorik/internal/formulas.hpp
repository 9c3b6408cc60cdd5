// The one implementation of every Tensorik formula. Both faces (module and
// program variant) instantiate Formulas with their own record types and trig
// precision (internal/variants.hpp) and forward to it.
//
// Results must be bit-identical to the formulas as written: single precision,
// every sum left to right, no fused multiply-add (the build uses
// -ffp-contract=off). Vector code below only runs lanes side by side; within
// a lane every sum keeps its order.
#ifndef TENSORIK_INTERNAL_FORMULAS_HPP
#define TENSORIK_INTERNAL_FORMULAS_HPP

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tensorik/internal/formats.h"

namespace tensorik {

// Four float lanes; GCC and Clang lower these to SSE on x86-64.
typedef float Lanes4 __attribute__((vector_size(16)));
typedef std::int32_t Bits4 __attribute__((vector_size(16)));

inline Lanes4 loadLanes(const float *p) {
  Lanes4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void storeLanes(float *p, Lanes4 v) { std::memcpy(p, &v, sizeof v); }

// The four stored groups of four floats of a mat4, kept in registers so that
// builders feeding a product never round-trip through memory.
struct Groups4 {
  Lanes4 g[4];
};

inline Groups4 loadGroups(const float *m) {
  return {{loadLanes(m), loadLanes(m + 4), loadLanes(m + 8), loadLanes(m + 12)}};
}

inline void storeGroups(float *m, const Groups4 &a) {
  for (int i = 0; i < 4; i++) storeLanes(m + 4 * i, a.g[i]);
}

inline Groups4 transposeGroups(const Groups4 &a) {
  const Lanes4 t0 = __builtin_shufflevector(a.g[0], a.g[1], 0, 4, 1, 5);
  const Lanes4 t1 = __builtin_shufflevector(a.g[2], a.g[3], 0, 4, 1, 5);
  const Lanes4 t2 = __builtin_shufflevector(a.g[0], a.g[1], 2, 6, 3, 7);
  const Lanes4 t3 = __builtin_shufflevector(a.g[2], a.g[3], 2, 6, 3, 7);
  return {{__builtin_shufflevector(t0, t1, 0, 1, 4, 5),
           __builtin_shufflevector(t0, t1, 2, 3, 6, 7),
           __builtin_shufflevector(t2, t3, 0, 1, 4, 5),
           __builtin_shufflevector(t2, t3, 2, 3, 6, 7)}};
}

// out[r*4+c] = a[r*4]*b[c] + a[r*4+1]*b[c+4] + a[r*4+2]*b[c+8] + a[r*4+3]*b[c+12],
// the four columns c in four lanes.
inline Lanes4 rowTimesMatrix(Lanes4 ar, const Groups4 &b) {
  return __builtin_shufflevector(ar, ar, 0, 0, 0, 0) * b.g[0] +
         __builtin_shufflevector(ar, ar, 1, 1, 1, 1) * b.g[1] +
         __builtin_shufflevector(ar, ar, 2, 2, 2, 2) * b.g[2] +
         __builtin_shufflevector(ar, ar, 3, 3, 3, 3) * b.g[3];
}

// Column-major storage holds the transpose, and (A*B)^T = B^T * A^T: the
// row-major kernel with swapped operands forms the same products (each
// commuted) summed in the same order k = 0..3.
inline Groups4 multiplyGroups(const Groups4 &a, const Groups4 &b, bool cm) {
  const Groups4 &left = cm ? b : a, &right = cm ? a : b;
  return {{rowTimesMatrix(left.g[0], right), rowTimesMatrix(left.g[1], right),
           rowTimesMatrix(left.g[2], right), rowTimesMatrix(left.g[3], right)}};
}

// Result i = m[4i]*v.x + m[4i+1]*v.y + m[4i+2]*v.z + m[4i+3]*v.w for row-major
// storage: the four row products are transposed so that lane i adds row i's
// terms in their written order.
inline Lanes4 rowMajorTimesVector(const float *m, Lanes4 v) {
  const Lanes4 p0 = loadLanes(m) * v, p1 = loadLanes(m + 4) * v;
  const Lanes4 p2 = loadLanes(m + 8) * v, p3 = loadLanes(m + 12) * v;
  const Lanes4 t0 = __builtin_shufflevector(p0, p1, 0, 4, 1, 5);
  const Lanes4 t1 = __builtin_shufflevector(p2, p3, 0, 4, 1, 5);
  const Lanes4 t2 = __builtin_shufflevector(p0, p1, 2, 6, 3, 7);
  const Lanes4 t3 = __builtin_shufflevector(p2, p3, 2, 6, 3, 7);
  return __builtin_shufflevector(t0, t1, 0, 1, 4, 5) +
         __builtin_shufflevector(t0, t1, 2, 3, 6, 7) +
         __builtin_shufflevector(t2, t3, 0, 1, 4, 5) +
         __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

// The same sum for column-major storage, where the columns are the lanes.
inline Lanes4 columnMajorTimesVector(const float *m, Lanes4 v) {
  return loadLanes(m) * v[0] + loadLanes(m + 4) * v[1] + loadLanes(m + 8) * v[2] +
         loadLanes(m + 12) * v[3];
}

template <class vec2, class vec3, class vec4, class mat3, class mat4,
          class Trig>
struct Formulas {
  // ---- construction ----
  static vec3 SetVector(float x, float y, float z) {
    vec3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
  }

  static vec2 SetVec2(float x, float y) {
    vec2 v;
    v.x = x;
    v.y = y;
    return v;
  }

  static vec4 SetVec4(float x, float y, float z, float w) {
    vec4 v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    return v;
  }

  static mat3 SetMat3(const float (&p)[9]) {
    mat3 r;
    std::memcpy(r.m, p, sizeof r.m);
    return r;
  }

  static mat4 SetMat4(const float (&p)[16]) {
    mat4 r;
    std::memcpy(r.m, p, sizeof r.m);
    return r;
  }

  static mat4 IdentityMatrix() {
    mat4 r;
    for (float &e : r.m) e = 0.0f;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
  }

  // ---- vector arithmetic ----
  static vec3 VectorAdd(vec3 a, vec3 b) {
    return SetVector(a.x + b.x, a.y + b.y, a.z + b.z);
  }

  static vec3 VectorSub(vec3 a, vec3 b) {
    return SetVector(a.x - b.x, a.y - b.y, a.z - b.z);
  }

  static vec3 ScalarMult(vec3 a, float s) {
    return SetVector(a.x * s, a.y * s, a.z * s);
  }

  static float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

  static vec3 cross(vec3 a, vec3 b) {
    return SetVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z,
                     a.x * b.y - a.y * b.x);
  }

  static float Norm(vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

  static vec3 normalize(vec3 a) {
    const float length = Norm(a);
    return SetVector(a.x / length, a.y / length, a.z / length);
  }

  static vec3 CalcNormalVector(vec3 a, vec3 b, vec3 c) {
    const vec3 n = cross(VectorSub(a, b), VectorSub(a, c));
    return ScalarMult(n, 1.0f / Norm(n));
  }

  // vn is written first and read back, so vn == vp ends as the perpendicular
  // part (or 0 for a zero n).
  static void SplitVector(vec3 v, vec3 n, vec3 *vn, vec3 *vp) {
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
  static mat4 fromGroups(const Groups4 &a) {
    mat4 r;
    storeGroups(r.m, a);
    return r;
  }

  static mat4 Mult(const mat4 &a, const mat4 &b, bool colMajor) {
    return fromGroups(multiplyGroups(loadGroups(a.m), loadGroups(b.m), colMajor));
  }

  static mat3 MultMat3(const mat3 &a, const mat3 &b, bool colMajor) {
    mat3 r;
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++) {
        if (colMajor)
          r.m[col * 3 + row] = a.m[row] * b.m[col * 3] +
                               a.m[row + 3] * b.m[col * 3 + 1] +
                               a.m[row + 6] * b.m[col * 3 + 2];
        else
          r.m[row * 3 + col] = a.m[row * 3] * b.m[col] +
                               a.m[row * 3 + 1] * b.m[col + 3] +
                               a.m[row * 3 + 2] * b.m[col + 6];
      }
    return r;
  }

  static mat4 MatrixAdd(const mat4 &a, const mat4 &b) {
    mat4 r;
    for (int i = 0; i < 16; i++) r.m[i] = a.m[i] + b.m[i];
    return r;
  }

  // Element (row, col) of a 4x4 matrix for the storage mode.
  static float at4(const mat4 &a, int row, int col, bool colMajor) {
    return colMajor ? a.m[col * 4 + row] : a.m[row * 4 + col];
  }

  static float at3(const mat3 &a, int row, int col, bool colMajor) {
    return colMajor ? a.m[col * 3 + row] : a.m[row * 3 + col];
  }

  // A point times the matrix is the vec4 product with w = 1: m[3] * 1 is
  // exactly m[3], so the sums are those written for MultVec3.
  static vec3 MultVec3(const mat4 &a, vec3 b, bool cm) {
    const vec4 r = MultVec4(a, SetVec4(b.x, b.y, b.z, 1.0f), cm);
    return SetVector(r.x, r.y, r.z);
  }

  static float rowTimesVec3(const mat3 &a, int row, vec3 b, bool cm) {
    return at3(a, row, 0, cm) * b.x + at3(a, row, 1, cm) * b.y +
           at3(a, row, 2, cm) * b.z;
  }

  static vec3 MultMat3Vec3(const mat3 &a, vec3 b, bool cm) {
    return SetVector(rowTimesVec3(a, 0, b, cm), rowTimesVec3(a, 1, b, cm),
                     rowTimesVec3(a, 2, b, cm));
  }

  static vec4 MultVec4(const mat4 &a, vec4 b, bool cm) {
    const Lanes4 v = {b.x, b.y, b.z, b.w};
    const Lanes4 out = cm ? columnMajorTimesVector(a.m, v) : rowMajorTimesVector(a.m, v);
    return SetVec4(out[0], out[1], out[2], out[3]);
  }

  static mat4 transpose(const mat4 &a) {
    const float *m = a.m;
    const float t[16] = {m[0], m[4], m[8],  m[12], m[1], m[5], m[9],  m[13],
                         m[2], m[6], m[10], m[14], m[3], m[7], m[11], m[15]};
    return SetMat4(t);
  }

  static mat3 TransposeMat3(const mat3 &a) {
    mat3 r;
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++) r.m[col * 3 + row] = a.m[row * 3 + col];
    return r;
  }

  // ---- conversions ----
  static mat3 mat4tomat3(const mat4 &a) {
    const float p[9] = {a.m[0], a.m[1], a.m[2], a.m[4], a.m[5],
                        a.m[6], a.m[8], a.m[9], a.m[10]};
    return SetMat3(p);
  }

  static mat4 mat3tomat4(const mat3 &a) {
    const float p[16] = {a.m[0], a.m[1], a.m[2], 0.0f, a.m[3], a.m[4],
                         a.m[5], 0.0f,   a.m[6], a.m[7], a.m[8], 0.0f,
                         0.0f,   0.0f,   0.0f,   1.0f};
    return SetMat4(p);
  }

  static vec3 vec4tovec3(vec4 v) { return SetVector(v.x, v.y, v.z); }

  static vec4 vec3tovec4(vec3 v) { return SetVec4(v.x, v.y, v.z, 1.0f); }

  // ---- printing (storage order) ----
  static void printMat4(const mat4 &a) {
    std::printf(TENSORIK_RULE_LINE);
    for (int i = 0; i < 4; i++)
      std::printf(TENSORIK_MAT4_ROW, a.m[4 * i], a.m[4 * i + 1], a.m[4 * i + 2],
                  a.m[4 * i + 3]);
    std::printf(TENSORIK_RULE_LINE);
  }

  static void printMat3(const mat3 &a) {
    std::printf(TENSORIK_RULE_LINE);
    for (int i = 0; i < 3; i++)
      std::printf(TENSORIK_MAT3_ROW, a.m[3 * i], a.m[3 * i + 1], a.m[3 * i + 2]);
    std::printf(TENSORIK_RULE_LINE);
  }

  static void printVec3(vec3 v) { std::printf(TENSORIK_VEC3, v.x, v.y, v.z); }

  // ---- transform builders ----
  // Stores the mathematical matrix given by its rows for the storage mode.
  static mat4 fromRows(const float (&e)[16], bool cm) {
    if (!cm) return SetMat4(e);
    const float t[16] = {e[0], e[4], e[8],  e[12], e[1], e[5], e[9],  e[13],
                         e[2], e[6], e[10], e[14], e[3], e[7], e[11], e[15]};
    return SetMat4(t);
  }

  static void setAt(mat4 &a, int row, int col, float v, bool cm) {
    a.m[cm ? col * 4 + row : row * 4 + col] = v;
  }

  // Rotation in the plane of axes i and j (i < j): (i,i) = (j,j) = c,
  // (i,j) = -s, (j,i) = s. Rx, Rz use (1,2), (0,1); Ry uses (2,0) so
  // its sine entries come out as (0,2) = s, (2,0) = -s.
  static mat4 planeRotation(float a, int i, int j, bool cm) {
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

  static mat4 T(float tx, float ty, float tz, bool cm) {
    mat4 r = IdentityMatrix();
    setAt(r, 0, 3, tx, cm);
    setAt(r, 1, 3, ty, cm);
    setAt(r, 2, 3, tz, cm);
    return r;
  }

  static mat4 S(float sx, float sy, float sz) {
    mat4 r = IdentityMatrix();
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    return r;
  }

  static mat4 ArbRotate(vec3 axis, float fi, bool cm) {
    // Tested on the axis as passed in, widened to double.
    const double ax = axis.x, ay = axis.y;
    if (ax > -1e-7 && ax < 1e-7 && ay > -1e-7 && ay < 1e-7)
      return axis.z > 0 ? Rz(fi, cm) : Rz(-fi, cm);
    const vec3 x = normalize(axis);
    vec3 z = SetVector(0.0f, 0.0f, 1.0f);
    const vec3 y = normalize(cross(z, x));
    z = cross(x, y);
    const float rows[16] = {x.x, x.y, x.z, 0.0f, y.x,  y.y,  y.z,  0.0f,
                            z.x, z.y, z.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const mat4 R = fromRows(rows, cm);
    return Mult(Mult(transpose(R), Rx(fi, cm), cm), R, cm);
  }

  static mat4 CrossMatrix(vec3 a, bool cm) {
    const float rows[16] = {0.0f, -a.z, a.y,  0.0f, a.z,  0.0f, -a.x, 0.0f,
                            -a.y, a.x,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    return fromRows(rows, cm);
  }

  static mat4 lookAtv(vec3 p, vec3 l, vec3 v, bool cm) {
    const vec3 n = normalize(VectorSub(p, l));
    const vec3 u = normalize(cross(v, n));
    v = cross(n, u);  // the corrected up vector, not normalised again
    // Mult(rot, T(-p.x, -p.y, -p.z)), with both factors built in registers.
    const Groups4 rot = {{Lanes4{u.x, u.y, u.z, 0.0f}, Lanes4{v.x, v.y, v.z, 0.0f},
                          Lanes4{n.x, n.y, n.z, 0.0f}, Lanes4{0.0f, 0.0f, 0.0f, 1.0f}}};
    const Groups4 trans = {{Lanes4{1.0f, 0.0f, 0.0f, -p.x}, Lanes4{0.0f, 1.0f, 0.0f, -p.y},
                            Lanes4{0.0f, 0.0f, 1.0f, -p.z}, Lanes4{0.0f, 0.0f, 0.0f, 1.0f}}};
    return fromGroups(cm ? multiplyGroups(transposeGroups(rot), transposeGroups(trans), true)
                         : multiplyGroups(rot, trans, false));
  }

  // ---- projections ----
  static mat4 perspective(float fovyInDegrees, float aspectRatio, float znear,
                          float zfar, bool cm) {
    const double pi = 3.141592653589793;
    const float f =
        (float)(1.0 / std::tan((double)fovyInDegrees * pi / 360.0));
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

  static mat4 frustum(float left, float right, float bottom, float top,
                      float znear, float zfar, bool cm) {
    const float temp = 2.0f * znear;
    const float temp2 = right - left;
    const float temp3 = top - bottom;
    const float temp4 = zfar - znear;
    mat4 r;
    for (float &e : r.m) e = 0.0f;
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
  static mat4 ortho(float left, float right, float bottom, float top,
                    float near, float far, bool cm) {
    const float a = 2.0f / (right - left);
    const float b = 2.0f / (top - bottom);
    const float c = -2.0f / (far - near);
    const float tx = -(right + left) / (right - left);
    const float ty = -(top + bottom) / (top - bottom);
    const float tz = -(far + near) / (far - near);
    const float rows[16] = {a,    0.0f, 0.0f, tx,   0.0f, b,    0.0f, ty,
                            0.0f, 0.0f, c,    tz,   0.0f, 0.0f, 0.0f, 1.0f};
    return fromRows(rows, cm);
  }

  // ---- inversion ----
  static float quietNaN() {
    const std::uint32_t bits = 0x7FC00000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

  // The cofactor differences of a 3x3 given by its rows (x, y, z, any):
  // group k holds the three cross-product differences of the other two
  // rows, lanes x, y, z, each difference in its written order (a product
  // may be commuted). A row's (y, x, x) and (z, z, y) lanes are shuffled as
  // integers, which GCC keeps as copying shuffles of the row instead of
  // rebuilding each from scalars.
  struct Cofactors3 {
    Lanes4 d[3];
  };

  static Lanes4 yxx(Lanes4 row) {
    const Bits4 b = (Bits4)row;
    return (Lanes4)__builtin_shufflevector(b, b, 1, 0, 0, 3);
  }

  static Lanes4 zzy(Lanes4 row) {
    const Bits4 b = (Bits4)row;
    return (Lanes4)__builtin_shufflevector(b, b, 2, 2, 1, 3);
  }

  static Cofactors3 cofactors3(Lanes4 r0, Lanes4 r1, Lanes4 r2) {
    return {{yxx(r1) * zzy(r2) - zzy(r1) * yxx(r2), yxx(r0) * zzy(r2) - zzy(r0) * yxx(r2),
             yxx(r0) * zzy(r1) - zzy(r0) * yxx(r1)}};
  }

  // Group k, negated where written (the middle lane of groups 0 and 2, the
  // outer lanes of group 1), divided by DET and stored from index 3k; nine
  // quiet NaNs when DET is exactly 0 (a NaN DET is not 0 and divides).
  static mat3 quotients3(const Cofactors3 &c, float DET) {
    const Bits4 middle = {0, INT32_MIN, 0, 0}, outer = {INT32_MIN, 0, INT32_MIN, 0};
    const Lanes4 det = {DET, DET, DET, DET};
    const Lanes4 q0 = (Lanes4)((Bits4)c.d[0] ^ middle) / det;
    const Lanes4 q1 = (Lanes4)((Bits4)c.d[1] ^ outer) / det;
    const Lanes4 q2 = (Lanes4)((Bits4)c.d[2] ^ middle) / det;
    mat3 r;
    if (DET == 0.0f) {
      for (float &e : r.m) e = quietNaN();
      return r;
    }
    storeLanes(r.m, q0);
    storeLanes(r.m + 3, q1);
    std::memcpy(r.m + 6, &q2, 2 * sizeof(float));
    r.m[8] = q2[2];
    return r;
  }

  // The written cofactors are symmetric under transposition, so with the
  // stored columns as the rows group k is row k of the inverse. Read as
  // scalars: a mat3 just built by scalar stores would stall a vector load
  // that spans them.
  static mat3 InvertMat3(const mat3 &in) {
    const float *m = in.m;
    const Cofactors3 c = cofactors3(Lanes4{m[0], m[3], m[6], m[6]},
                                    Lanes4{m[1], m[4], m[7], m[7]},
                                    Lanes4{m[2], m[5], m[8], m[8]});
    // a11*(a33*a22 - a32*a23) - a21*(a33*a12 - a32*a13) + a31*(a23*a12 - a22*a13)
    const float DET = m[0] * (m[8] * m[4] - m[7] * m[5]) - m[3] * (m[8] * m[1] - m[7] * m[2]) +
                      m[6] * (m[5] * m[1] - m[4] * m[2]);
    return quotients3(c, DET);
  }

  // Upper-left 3x3 in either mode. With the stored rows as the rows, group
  // k is column k of the inverse: the transposed result.
  static mat3 InverseTranspose(const mat4 &in) {
    const float *m = in.m;
    const Cofactors3 c = cofactors3(loadLanes(m), loadLanes(m + 4), loadLanes(m + 8));
    // Lane x of the groups: a33*a22 - a32*a23, a33*a12 - a32*a13, a23*a12 - a22*a13
    const float DET = m[0] * c.d[0][0] - m[4] * c.d[1][0] + m[8] * c.d[2][0];
    return quotients3(c, DET);
  }

  static mat4 InvertMat4(const mat4 &in) {
    const float *a = in.m;
    const float s0 = a[0] * a[5] - a[1] * a[4];
    const float s1 = a[0] * a[6] - a[2] * a[4];
    const float s2 = a[0] * a[7] - a[3] * a[4];
    const float s3 = a[1] * a[6] - a[2] * a[5];
    const float s4 = a[1] * a[7] - a[3] * a[5];
    const float s5 = a[2] * a[7] - a[3] * a[6];
    const float c0 = a[8] * a[13] - a[9] * a[12];
    const float c1 = a[8] * a[14] - a[10] * a[12];
    const float c2 = a[8] * a[15] - a[11] * a[12];
    const float c3 = a[9] * a[14] - a[10] * a[13];
    const float c4 = a[9] * a[15] - a[11] * a[13];
    const float c5 = a[10] * a[15] - a[11] * a[14];
    const float det =
        s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    const float q = 1.0f / det;  // no singularity test: 0 gives inf/NaN
    mat4 r;
    float *b = r.m;
    b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * q;
    b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * q;
    b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * q;
    b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * q;
    b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * q;
    b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * q;
    b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * q;
    b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * q;
    b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * q;
    b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * q;
    b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * q;
    b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * q;
    b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * q;
    b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * q;
    b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * q;
    b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * q;
    return r;
  }

  static void OrthoNormalizeMatrix(mat4 *R, bool cm) {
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
