// The corner angles of the generated normals: arc cosines of float cosines,
// rounded to float from the variant's precision.
#include <cmath>
#include <type_traits>

// The lanes' functions are all inlined: no vector crosses a call, whatever
// the note on AVX vectors' calling convention says (in lanes.h's loads too).
#pragma GCC diagnostic ignored "-Wpsabi"

#include "meshwick/mesh/mesh.h"
#include "common/lanes.h"

using namespace globeshine;  // the lanes

// Eight lanes at a time where the processor has AVX-512, four where it has
// AVX2, two elsewhere.
#if GLOBESHINE_SSE2_ROOTS && defined(__x86_64__)
#define MESHWICK_AVX2_ANGLES 1
#include <immintrin.h>
#endif

namespace {

#if MESHWICK_AVX2_ANGLES
// Twice a SIMD register: for functions built for AVX2 (elsewhere the
// compiler splits them, and slowly).
typedef double Doubles4 __attribute__((vector_size(32)));
typedef long long Doubles4Mask __attribute__((vector_size(32)));
struct FoursOfLanes {
    typedef Doubles4 Doubles;
    typedef Doubles4Mask DoublesMask;
    typedef Floats4 Floats;
    typedef Floats4Mask FloatsMask;
};

// The whole register's root, built for AVX2 alone and so inlined only into
// the functions built for it, with the lanes' other steps; through pointers,
// as no vector of AVX's width may cross into or out of a function built for
// less. A tenth quicker than two halves of SSE2 roots (eight at a time, a
// third).
__attribute__((target("avx2"))) inline void TakeRoots(const Doubles4 *v, Doubles4 *roots)
{
    *roots = reinterpret_cast<Doubles4>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(*v)));
}

// Four SIMD registers: for functions built for AVX-512, which has twice
// AVX2's lanes in each step and so half its steps.
typedef double Doubles8 __attribute__((vector_size(64)));
typedef long long Doubles8Mask __attribute__((vector_size(64)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef int Floats8Mask __attribute__((vector_size(32)));
struct EightsOfLanes {
    typedef Doubles8 Doubles;
    typedef Doubles8Mask DoublesMask;
    typedef Floats8 Floats;
    typedef Floats8Mask FloatsMask;
};

// As for Doubles4; masked, since the unmasked form's header leaves its
// source undefined, which the compiler warns of.
__attribute__((target("avx512f"))) inline void TakeRoots(const Doubles8 *v, Doubles8 *roots)
{
    *roots = reinterpret_cast<Doubles8>(_mm512_maskz_sqrt_pd(0xFF, reinterpret_cast<__m512d>(*v)));
}
#endif

inline void TakeRoots(const Doubles2 *v, Doubles2 *roots) { *roots = SquareRoots(*v); }

template <class Doubles>
GLOBESHINE_LANES_INLINE Doubles RootsOf(const Doubles &v)
{
    Doubles roots;
    TakeRoots(&v, &roots);
    return roots;
}

const double kHalfPi = 1.5707963267948966, kPi = 3.141592653589793;

// asin(s) = s + s z P(z) for z = s * s in [0, 1/4]: P interpolates at the
// Chebyshev nodes of degree 8, within 2^-42 of asin over the range.
const double kArcSineTerms[] = {0.16666666666738636,  0.074999999534292566,  0.044642906474757396,
                                0.030379945206681625, 0.022412417763666276,  0.016902683643883008,
                                0.016864091206912235, 0.0010675043716522243, 0.028346746923085045};

// Far above the polynomial's error and libm's together: an angle that rounds
// to the same float at both ends of this margin rounds to libm's float.
const double kMargin = 0x1p-36;

// acos of cosines in [-1, 1], each within 2^-41 of libm's (NaN beyond): asin
// of the cosine about 0, of the root of (1 - |x|) / 2 towards +-1.
template <class Lanes>
GLOBESHINE_LANES_INLINE typename Lanes::Doubles ArcCosines(const typename Lanes::Doubles &x)
{
    typedef typename Lanes::Doubles Doubles;
    const typename Lanes::DoublesMask negative = x < 0;
    const Doubles magnitude = negative ? -x : x;
    const typename Lanes::DoublesMask central = magnitude <= 0.5;
    const Doubles towardsEnd = (1 - magnitude) * 0.5;
    const Doubles z = central ? x * x : towardsEnd;
    const Doubles s = central ? magnitude : RootsOf(towardsEnd);
    // Estrin's order: short chains of dependent steps.
    const double *t = kArcSineTerms;
    const Doubles z2 = z * z, z4 = z2 * z2;
    const Doubles low = (t[0] + t[1] * z) + z2 * (t[2] + t[3] * z);
    const Doubles high = (t[4] + t[5] * z) + z2 * (t[6] + t[7] * z);
    const Doubles p = low + z4 * (high + z4 * t[8]);
    const Doubles arcSine = s + s * (z * p);
    const Doubles fromEnd = negative ? kPi - 2 * arcSine : 2 * arcSine;
    return central ? kHalfPi - (negative ? -arcSine : arcSine) : fromEnd;
}

template <class Lanes>
GLOBESHINE_LANES_INLINE void ArcCosinesToFloat(const float *cosines, float *angles, int count)
{
    typedef typename Lanes::Floats Floats;
    const int lanes = sizeof(Floats) / sizeof(float);
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        const Floats cosine = LoadLanes<Floats>(cosines + i);
        const typename Lanes::Doubles angle =
            ArcCosines<Lanes>(__builtin_convertvector(cosine, typename Lanes::Doubles));
        const typename Lanes::FloatsMask unsure = __builtin_convertvector(angle * (1 - kMargin), Floats) !=
                                                  __builtin_convertvector(angle * (1 + kMargin), Floats);
        StoreLanes(angles + i, __builtin_convertvector(angle, Floats));
        // Near a rounding boundary, and NaN (as beyond +-1): libm's own.
        if (AnyLane(unsure))
            for (int k = i; k < i + lanes; ++k)
                angles[k] = CornerAngle(cosines[k]);
    }
    for (; i < count; ++i)
        angles[i] = CornerAngle(cosines[i]);
}

#if MESHWICK_AVX2_ANGLES
__attribute__((target("avx2"))) void FoursWithAVX2(const float *cosines, float *angles, int count)
{
    ArcCosinesToFloat<FoursOfLanes>(cosines, angles, count);
}

__attribute__((target("avx512f"))) void EightsWithAVX512(const float *cosines, float *angles, int count)
{
    ArcCosinesToFloat<EightsOfLanes>(cosines, angles, count);
}
#endif

}  // namespace

float CornerAngle(float cosine)
{
    if (cosine >= 1)
        return 0.0f;
    if (cosine <= -1)
        return static_cast<float>(kPi);
    return static_cast<float>(std::acos(static_cast<NormalReal>(cosine)));
}

void DoubleArcCosinesInPairs(const float *cosines, float *angles, int count)
{
    ArcCosinesToFloat<PairsOfLanes>(cosines, angles, count);
}

bool DoubleArcCosinesInFours(const float *cosines, float *angles, int count)
{
#if MESHWICK_AVX2_ANGLES
    static const bool hasAVX2 = __builtin_cpu_supports("avx2");
    if (hasAVX2) {
        FoursWithAVX2(cosines, angles, count);
        return true;
    }
#else
    (void)cosines, (void)angles, (void)count;
#endif
    return false;
}

bool DoubleArcCosinesInEights(const float *cosines, float *angles, int count)
{
#if MESHWICK_AVX2_ANGLES
    static const bool hasAVX512 = __builtin_cpu_supports("avx512f");
    if (hasAVX512) {
        EightsWithAVX512(cosines, angles, count);
        return true;
    }
#else
    (void)cosines, (void)angles, (void)count;
#endif
    return false;
}

void CornerAngles(const float *cosines, float *angles, int count)
{
    // Single precision has no arc cosine of its own here: libm's float one
    // rounds differently from the double one's float, a few times in a thousand.
    if (!std::is_same<NormalReal, double>::value) {
        for (int i = 0; i < count; ++i)
            angles[i] = CornerAngle(cosines[i]);
    } else if (!DoubleArcCosinesInEights(cosines, angles, count) && !DoubleArcCosinesInFours(cosines, angles, count)) {
        DoubleArcCosinesInPairs(cosines, angles, count);
    }
}
