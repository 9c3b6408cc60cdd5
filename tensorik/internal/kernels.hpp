// The inner loops of Tensorik's formulas, each twice: a portable scalar form
// (namespace tensorik::portable) that any C++17 compiler builds, and a form on
// four float lanes (namespace tensorik::lanes) for GCC 12 and later and Clang,
// whose vector extensions lower to SSE on x86-64 and NEON on arm64. The
// formulas call tensorik::kernels, the lane form where the compiler has it and
// GLOBESHINE_PORTABLE is not defined, else the portable form.
//
// Both forms give the same bits: the lanes only run independent sums side by
// side, and within a lane every product keeps its operands' order and every
// sum its written order (no fused multiply-add: the build uses
// -ffp-contract=off). A negated term is added as its sign-flipped value,
// which IEEE defines as the same as subtracting it.
#ifndef TENSORIK_INTERNAL_KERNELS_HPP
#define TENSORIK_INTERNAL_KERNELS_HPP

#include <cmath>
#include <cstdint>
#include <cstring>

// The lane layer Tensorik shares with Meshwick. Installed beside this header
// as internal/common/lanes.h, where this include finds it first.
#include "common/lanes.h"

#if !defined(GLOBESHINE_PORTABLE) && defined(GLOBESHINE_LANE_SHUFFLES)
#define TENSORIK_HAS_LANES 1
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#endif

// For the few operations whose code is long enough that GCC would call it
// out of line: the call takes the matrix through memory, a by-value
// argument through a copy of it as well (InvertMat4 6.6 ns called, 5.5 inline).
#if defined(__GNUC__)
#define TENSORIK_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define TENSORIK_ALWAYS_INLINE inline
#endif

namespace tensorik {

#ifdef TENSORIK_HAS_LANES
namespace lanes {

// The kernels' names for the shared lanes.
typedef globeshine::Floats4 Lanes4;
typedef globeshine::Floats4Mask Bits4;

inline Lanes4 loadLanes(const float *p) { return globeshine::LoadLanes<Lanes4>(p); }

inline void storeLanes(float *p, Lanes4 v) { globeshine::StoreLanes(p, v); }

// The four stored groups of four floats of a 4x4 matrix, in registers.
struct Groups4 {
    Lanes4 g[4];
};

inline Groups4 loadGroups(const float *m)
{
    return {{loadLanes(m), loadLanes(m + 4), loadLanes(m + 8), loadLanes(m + 12)}};
}

inline void storeGroups(float *m, const Groups4 &a)
{
    for (int i = 0; i < 4; i++)
        storeLanes(m + 4 * i, a.g[i]);
}

inline Groups4 transposeGroups(const Groups4 &a)
{
    const Lanes4 t0 = __builtin_shufflevector(a.g[0], a.g[1], 0, 4, 1, 5);
    const Lanes4 t1 = __builtin_shufflevector(a.g[2], a.g[3], 0, 4, 1, 5);
    const Lanes4 t2 = __builtin_shufflevector(a.g[0], a.g[1], 2, 6, 3, 7);
    const Lanes4 t3 = __builtin_shufflevector(a.g[2], a.g[3], 2, 6, 3, 7);
    return {{__builtin_shufflevector(t0, t1, 0, 1, 4, 5), __builtin_shufflevector(t0, t1, 2, 3, 6, 7),
             __builtin_shufflevector(t2, t3, 0, 1, 4, 5), __builtin_shufflevector(t2, t3, 2, 3, 6, 7)}};
}

inline Lanes4 splat(float s) { return Lanes4{s, s, s, s}; }

// Lanes whose sign bit is set in `mask` come back negated, exactly.
inline Lanes4 flipSigns(Lanes4 v, Bits4 mask) { return (Lanes4)((Bits4)v ^ mask); }

// The lanes i, j, k, l of one vector, by an integer shuffle, which copies
// where SSE's float shuffle overwrites its source and needs a move first.
template <int i, int j, int k, int l>
inline Lanes4 permute(Lanes4 v)
{
    const Bits4 b = (Bits4)v;
    return (Lanes4)__builtin_shufflevector(b, b, i, j, k, l);
}

// Row r of the product, the four columns c in four lanes:
// ar[0]*b[c] + ar[1]*b[c+4] + ar[2]*b[c+8] + ar[3]*b[c+12]. Integer shuffles
// spread ar's lanes without a copy of ar first.
inline Lanes4 rowTimesMatrix(Lanes4 ar, const Groups4 &b)
{
    return permute<0, 0, 0, 0>(ar) * b.g[0] + permute<1, 1, 1, 1>(ar) * b.g[1] + permute<2, 2, 2, 2>(ar) * b.g[2] +
           permute<3, 3, 3, 3>(ar) * b.g[3];
}

inline Groups4 multiplyGroups(const Groups4 &a, const Groups4 &b)
{
    return {
        {rowTimesMatrix(a.g[0], b), rowTimesMatrix(a.g[1], b), rowTimesMatrix(a.g[2], b), rowTimesMatrix(a.g[3], b)}};
}

inline Groups4 groupsOfRows(const float (&e)[16])
{
    return {{Lanes4{e[0], e[1], e[2], e[3]}, Lanes4{e[4], e[5], e[6], e[7]}, Lanes4{e[8], e[9], e[10], e[11]},
             Lanes4{e[12], e[13], e[14], e[15]}}};
}

}  // namespace lanes
#endif

// ---- 4x4 product: out = a*b for the storage mode ----
namespace portable {
// The same swap as the lane form, so both multiply the same operands.
inline void multiply4(const float *a, const float *b, bool cm, float *out)
{
    const float *left = cm ? b : a, *right = cm ? a : b;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            out[i * 4 + j] = left[i * 4] * right[j] + left[i * 4 + 1] * right[j + 4] + left[i * 4 + 2] * right[j + 8] +
                             left[i * 4 + 3] * right[j + 12];
}
}  // namespace portable
#ifdef TENSORIK_HAS_LANES
namespace lanes {
// Column-major storage holds the transpose, and (A*B)^T = B^T * A^T: the
// row-major product with swapped operands. The mode picks one of two whole
// products: one product with its operands chosen by the mode took a move
// for each of the eight groups.
TENSORIK_ALWAYS_INLINE void multiply4(const float *a, const float *b, bool cm, float *out)
{
    if (cm)
        storeGroups(out, multiplyGroups(loadGroups(b), loadGroups(a)));
    else
        storeGroups(out, multiplyGroups(loadGroups(a), loadGroups(b)));
}
}  // namespace lanes
#endif

// ---- a matrix given row by row, stored for the mode; the product of two ----
namespace portable {
inline void storeRows(const float (&rows)[16], bool cm, float *out)
{
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            out[cm ? c * 4 + r : r * 4 + c] = rows[r * 4 + c];
}

inline void multiplyRows4(const float (&left)[16], const float (&right)[16], bool cm, float *out)
{
    float a[16], b[16];
    storeRows(left, cm, a);
    storeRows(right, cm, b);
    multiply4(a, b, cm, out);
}
}  // namespace portable
#ifdef TENSORIK_HAS_LANES
namespace lanes {
// Built in registers from the elements: a copy of a local array just filled
// by scalar stores would load across those stores and wait for them all.
inline void storeRows(const float (&rows)[16], bool cm, float *out)
{
    const Groups4 r = groupsOfRows(rows);
    storeGroups(out, cm ? transposeGroups(r) : r);
}
}  // namespace lanes
#endif

// ---- lookAtv: n = normalize(p - l), u = normalize(cross(v, n)), v' = cross(n, u),
// then the rows (u, 0), (v', 0), (n, 0), (0, 0, 0, 1) times the translation by -p ----
namespace portable {
// F supplies the vector formulas (the lane form takes it too, unused, so that
// both forms are called alike).
template <class F, class vec3>
void lookAt(vec3 p, vec3 l, vec3 v, bool cm, float *out)
{
    const vec3 n = F::normalize(F::VectorSub(p, l));
    const vec3 u = F::normalize(F::cross(v, n));
    v = F::cross(n, u);  // the corrected up vector, not normalised again
    const float rot[16] = {u.x, u.y, u.z, 0.0f, v.x, v.y, v.z, 0.0f, n.x, n.y, n.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const float trans[16] = {1.0f, 0.0f, 0.0f, -p.x, 0.0f, 1.0f, 0.0f, -p.y,
                             0.0f, 0.0f, 1.0f, -p.z, 0.0f, 0.0f, 0.0f, 1.0f};
    multiplyRows4(rot, trans, cm, out);
}
}  // namespace portable
#ifdef TENSORIK_HAS_LANES
namespace lanes {
// A vector's x, y and z, each in all four lanes: the written scalar steps run
// on these, four copies side by side, so the chain of two square roots and
// two divisions has no shuffle in it, and the product's terms need none.
struct Splats3 {
    Lanes4 x, y, z;
};

template <class vec3>
inline Splats3 splatsOf(vec3 a)
{
    return {splat(a.x), splat(a.y), splat(a.z)};
}

#if defined(__SSE__)
// sqrtps: no errno test, which std::sqrt adds for negative inputs (a sum of
// squares is never negative).
inline Lanes4 rootsOf(Lanes4 s) { return (Lanes4)_mm_sqrt_ps((__m128)s); }
#else
inline Lanes4 rootsOf(Lanes4 s) { return splat(std::sqrt(s[0])); }
#endif

// Each component divided by the length, three divisions as written: one
// division of the components side by side and three shuffles, a shorter
// chain with more operations, measured no faster.
inline Splats3 normalized(const Splats3 &a)
{
    const Lanes4 length = rootsOf(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / length, a.y / length, a.z / length};
}

inline Splats3 crossOf(const Splats3 &a, const Splats3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The translation's rows (1, 0, 0, e.x), (0, 1, 0, e.y), (0, 0, 1, e.z),
// (0, 0, 0, 1), in five shuffles.
inline Groups4 translationRows(Lanes4 e)
{
    const Lanes4 zero = splat(0.0f);
    const Lanes4 xy = __builtin_shufflevector(zero, e, 0, 4, 1, 5);                              // 0, e.x, 0, e.y
    const Lanes4 oneZ = __builtin_shufflevector(Lanes4{0.0f, 0.0f, 1.0f, 0.0f}, e, 2, 6, 3, 7);  // 1, e.z, 0, e.w
    return {{__builtin_shufflevector(Lanes4{1.0f, 0.0f, 0.0f, 0.0f}, xy, 0, 1, 4, 5),
             __builtin_shufflevector(Lanes4{0.0f, 1.0f, 0.0f, 0.0f}, xy, 0, 1, 6, 7),
             __builtin_shufflevector(zero, oneZ, 0, 1, 4, 5), Lanes4{0.0f, 0.0f, 0.0f, 1.0f}}};
}

// Row (a, 0) of the rotation times the translation's rows t. Its fourth
// term, 0 * t[3], is +0; added to the third term rather than to the sum of
// three, it gives the same bits (adding +0 only turns -0 into +0, and the
// sum of three is -0 only where the third term is) one addition sooner.
inline Lanes4 rotationRowTimes(const Splats3 &a, const Groups4 &t)
{
    return (a.x * t.g[0] + a.y * t.g[1]) + (a.z * t.g[2] + splat(0.0f) * t.g[3]);
}

template <class F, class vec3>
TENSORIK_ALWAYS_INLINE void lookAt(vec3 p, vec3 l, vec3 v, bool cm, float *out)
{
    const Splats3 n = normalized({splat(p.x - l.x), splat(p.y - l.y), splat(p.z - l.z)});
    const Splats3 u = normalized(crossOf(splatsOf(v), n));
    const Groups4 t = translationRows(-Lanes4{p.x, p.y, p.z, p.z});
    const Lanes4 zero = splat(0.0f);
    const Groups4 r = {{rotationRowTimes(u, t), rotationRowTimes(crossOf(n, u), t), rotationRowTimes(n, t),
                        zero * t.g[0] + zero * t.g[1] + zero * t.g[2] + splat(1.0f) * t.g[3]}};
    storeGroups(out, cm ? transposeGroups(r) : r);
}
}  // namespace lanes
#endif

// ---- 4x4 matrix times a vector: out[i] = row i of m times v, summed in order ----
namespace portable {
inline void multiplyVec4(const float *m, const float (&v)[4], bool cm, float (&out)[4])
{
    for (int i = 0; i < 4; i++) {
        const int first = cm ? i : 4 * i, step = cm ? 4 : 1;
        out[i] = m[first] * v[0] + m[first + step] * v[1] + m[first + 2 * step] * v[2] + m[first + 3 * step] * v[3];
    }
}
}  // namespace portable
#ifdef TENSORIK_HAS_LANES
namespace lanes {
// Row-major: the four row products are transposed so that lane i adds row
// i's terms in their written order.
inline Lanes4 rowMajorTimesVector(const float *m, Lanes4 v)
{
    const Lanes4 p0 = loadLanes(m) * v, p1 = loadLanes(m + 4) * v;
    const Lanes4 p2 = loadLanes(m + 8) * v, p3 = loadLanes(m + 12) * v;
    const Groups4 t = transposeGroups({{p0, p1, p2, p3}});
    return t.g[0] + t.g[1] + t.g[2] + t.g[3];
}

// Column-major: the columns are the lanes.
inline Lanes4 columnMajorTimesVector(const float *m, Lanes4 v)
{
    return loadLanes(m) * permute<0, 0, 0, 0>(v) + loadLanes(m + 4) * permute<1, 1, 1, 1>(v) +
           loadLanes(m + 8) * permute<2, 2, 2, 2>(v) + loadLanes(m + 12) * permute<3, 3, 3, 3>(v);
}

inline void multiplyVec4(const float *m, const float (&v)[4], bool cm, float (&out)[4])
{
    const Lanes4 lv = {v[0], v[1], v[2], v[3]};
    storeLanes(out, cm ? columnMajorTimesVector(m, lv) : rowMajorTimesVector(m, lv));
}
}  // namespace lanes
#endif

// ---- 3x3 cofactors ----
// Of a 3x3 given by three rows (x, y, z): group k holds the cross-product
// differences of the two rows other than k, lanes x, y, z:
// (p.y*q.z - p.z*q.y, p.x*q.z - p.z*q.x, p.x*q.y - p.y*q.x).
// dividedCofactors3 negates the middle lane of groups 0 and 2 and the outer
// lanes of group 1, divides by DET and stores group k from index 3k.
namespace portable {
struct Cofactors3 {
    float d[3][3];
};

inline float cofactor(const Cofactors3 &c, int group, int lane) { return c.d[group][lane]; }

// Rows p and q, each three elements `step` apart.
inline void crossDifferences(const float *p, const float *q, int step, float (&d)[3])
{
    d[0] = p[step] * q[2 * step] - p[2 * step] * q[step];
    d[1] = p[0] * q[2 * step] - p[2 * step] * q[0];
    d[2] = p[0] * q[step] - p[step] * q[0];
}

inline Cofactors3 cofactorsOf(const float *r0, const float *r1, const float *r2, int step)
{
    Cofactors3 c;
    crossDifferences(r1, r2, step, c.d[0]);
    crossDifferences(r0, r2, step, c.d[1]);
    crossDifferences(r0, r1, step, c.d[2]);
    return c;
}

// The stored columns of a mat3 as the rows.
inline Cofactors3 cofactorsOfColumns3(const float *m) { return cofactorsOf(m, m + 1, m + 2, 3); }

// The upper-left 3x3 of a mat4, its stored rows as the rows.
inline Cofactors3 cofactorsOfRows4(const float *m) { return cofactorsOf(m, m + 4, m + 8, 1); }

inline void dividedCofactors3(const Cofactors3 &c, float DET, float *out)
{
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 3; i++)
            out[3 * k + i] = ((k + i) % 2 ? -c.d[k][i] : c.d[k][i]) / DET;
}
}  // namespace portable
#ifdef TENSORIK_HAS_LANES
namespace lanes {
struct Cofactors3 {
    Lanes4 d[3];
};

inline float cofactor(const Cofactors3 &c, int group, int lane) { return c.d[group][lane]; }

// A row's (y, x, x) and (z, z, y) lanes, shuffled as integers, which GCC
// keeps as copying shuffles of the row instead of rebuilding each from scalars.
inline Lanes4 yxx(Lanes4 row) { return permute<1, 0, 0, 3>(row); }

inline Lanes4 zzy(Lanes4 row) { return permute<2, 2, 1, 3>(row); }

inline Cofactors3 cofactorsOf(Lanes4 r0, Lanes4 r1, Lanes4 r2)
{
    return {{yxx(r1) * zzy(r2) - zzy(r1) * yxx(r2), yxx(r0) * zzy(r2) - zzy(r0) * yxx(r2),
             yxx(r0) * zzy(r1) - zzy(r0) * yxx(r1)}};
}

// Read as scalars: a mat3 just built by scalar stores would stall a vector
// load that spans them.
inline Cofactors3 cofactorsOfColumns3(const float *m)
{
    return cofactorsOf(Lanes4{m[0], m[3], m[6], m[6]}, Lanes4{m[1], m[4], m[7], m[7]}, Lanes4{m[2], m[5], m[8], m[8]});
}

inline Cofactors3 cofactorsOfRows4(const float *m)
{
    return cofactorsOf(loadLanes(m), loadLanes(m + 4), loadLanes(m + 8));
}

inline void dividedCofactors3(const Cofactors3 &c, float DET, float *out)
{
    const Bits4 middle = {0, INT32_MIN, 0, 0}, outer = {INT32_MIN, 0, INT32_MIN, 0};
    const Lanes4 det = splat(DET);
    const Lanes4 q0 = flipSigns(c.d[0], middle) / det;
    const Lanes4 q1 = flipSigns(c.d[1], outer) / det;
    const Lanes4 q2 = flipSigns(c.d[2], middle) / det;
    storeLanes(out, q0);
    storeLanes(out + 3, q1);
    std::memcpy(out + 6, &q2, 2 * sizeof(float));
    out[8] = q2[2];
}
}  // namespace lanes
#endif

// ---- 4x4 inverse by 2x2 minors, storage indices only ----
namespace portable {
inline void invert4(const float *a, float *b)
{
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
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    const float q = 1.0f / det;  // no singularity test: 0 gives inf/NaN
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
}
}  // namespace portable
#ifdef TENSORIK_HAS_LANES
namespace lanes {
// The elements of rows 0 and 2 and of rows 1 and 3 interleaved, column by
// column, give both the result's columns and the minors in few shuffles.
// Xj, column j with its rows in the order 1, 0, 3, 2, holds the elements
// result lanes 0..3 take from column j. The minors come in pairs of columns,
// lanes (sn, cn, sm, cm), each x*y - z*w with the operands as written, and
// Yn = (cn, cn, sn, sn) is the minor each lane uses. Result row k is group k,
// a three-term sum of Xj times Yn, the sign of Xj's lanes flipped where the
// term is subtracted or negated. The determinant's six products run in
// lanes 0 and 1 of three groups, its sum left to right.
TENSORIK_ALWAYS_INLINE void invert4(const float *a, float *b)
{
    const Groups4 m = loadGroups(a);
    const Lanes4 lo02 = __builtin_shufflevector(m.g[0], m.g[2], 0, 4, 1, 5);  // a0, a8, a1, a9
    const Lanes4 hi02 = __builtin_shufflevector(m.g[0], m.g[2], 2, 6, 3, 7);  // a2, a10, a3, a11
    const Lanes4 lo13 = __builtin_shufflevector(m.g[1], m.g[3], 0, 4, 1, 5);  // a4, a12, a5, a13
    const Lanes4 hi13 = __builtin_shufflevector(m.g[1], m.g[3], 2, 6, 3, 7);  // a6, a14, a7, a15
    const Lanes4 X0 = __builtin_shufflevector(lo13, lo02, 0, 4, 1, 5);        // a4, a0, a12, a8
    const Lanes4 X1 = __builtin_shufflevector(lo13, lo02, 2, 6, 3, 7);
    const Lanes4 X2 = __builtin_shufflevector(hi13, hi02, 0, 4, 1, 5);
    const Lanes4 X3 = __builtin_shufflevector(hi13, hi02, 2, 6, 3, 7);

    // (s1, c1, s4, c4), (s2, c2, s3, c3), (s0, c0, s5, c5)
    const Lanes4 M14 = lo02 * hi13 - hi02 * lo13;
    const Lanes4 M23 = lo02 * permute<2, 3, 0, 1>(hi13) - permute<2, 3, 0, 1>(hi02) * lo13;
    const Lanes4 M05 =
        __builtin_shufflevector(lo02, hi02, 0, 1, 4, 5) * __builtin_shufflevector(lo13, hi13, 2, 3, 6, 7) -
        __builtin_shufflevector(lo02, hi02, 2, 3, 6, 7) * __builtin_shufflevector(lo13, hi13, 0, 1, 4, 5);

    // Lanes 0 and 1: s0*c5 and s5*c0, s1*c4 and s4*c1, s2*c3 and s3*c2.
    const Lanes4 d05 = M05 * permute<3, 2, 1, 0>(M05), d14 = M14 * permute<3, 2, 1, 0>(M14);
    const Lanes4 d23 = M23 * permute<3, 2, 1, 0>(M23);
    // s0*c5 - s1*c4 + s2*c3 in lane 0, moved to lane 1 for + s3*c2 - s4*c1 + s5*c0
    const Lanes4 det = permute<0, 0, 0, 0>(d05 - d14 + d23) + d23 - d14 + d05;
    const Lanes4 q = splat(1.0f) / permute<1, 1, 1, 1>(det);  // no singularity test: 0 gives inf/NaN

    const Lanes4 Y0 = permute<1, 1, 0, 0>(M05), Y5 = permute<3, 3, 2, 2>(M05);
    const Lanes4 Y1 = permute<1, 1, 0, 0>(M14), Y4 = permute<3, 3, 2, 2>(M14);
    const Lanes4 Y2 = permute<1, 1, 0, 0>(M23), Y3 = permute<3, 3, 2, 2>(M23);

    const Bits4 plusMinus = {0, INT32_MIN, 0, INT32_MIN}, minusPlus = {INT32_MIN, 0, INT32_MIN, 0};
    // A term of the opposite signs is subtracted: x - y*z is x + (-y)*z.
    const Lanes4 P0 = flipSigns(X0, plusMinus), M0 = flipSigns(X0, minusPlus);
    const Lanes4 P1 = flipSigns(X1, plusMinus), P2 = flipSigns(X2, plusMinus), P3 = flipSigns(X3, plusMinus);
    const Lanes4 r0 = P1 * Y5 - P2 * Y4 + P3 * Y3;
    const Lanes4 r1 = M0 * Y5 + P2 * Y2 - P3 * Y1;
    const Lanes4 r2 = P0 * Y4 - P1 * Y2 + P3 * Y0;
    const Lanes4 r3 = M0 * Y3 + P1 * Y1 - P2 * Y0;
    storeGroups(b, {{r0 * q, r1 * q, r2 * q, r3 * q}});
}
}  // namespace lanes
#endif

// ---- a vec3 result, made ready to be returned ----
// On x86-64 a vec3 comes back with x and y in one register. Left to itself,
// GCC gathers the operands of cross in pairs with 8-byte loads over two
// 4-byte stores, and each call waits for the stores; paired here from the
// three finished components, the same products run with no such load.
namespace portable {
template <class vec3>
vec3 pairedForReturn(vec3 v)
{
    return v;
}
}  // namespace portable
#ifdef TENSORIK_HAS_LANES
namespace lanes {
#if defined(__SSE__)
template <class vec3>
vec3 pairedForReturn(vec3 v)
{
    const __m128 xy = _mm_unpacklo_ps(_mm_set_ss(v.x), _mm_set_ss(v.y));
    vec3 r;
    std::memcpy(static_cast<void *>(&r), &xy, 2 * sizeof(float));  // x and y lie first
    r.z = v.z;
    return r;
}
#else
using portable::pairedForReturn;
#endif
}  // namespace lanes
#endif

#ifdef TENSORIK_HAS_LANES
namespace kernels = lanes;
#else
namespace kernels = portable;
#endif

}  // namespace tensorik

#endif
