// Values side by side in one SIMD register (SSE2 on x86-64, NEON on arm64, the
// compiler's own lanes elsewhere). Every operation on them is the IEEE
// operation lane by lane: the same bits as the values taken one at a time.
#ifndef MESHWICK_LANES_H
#define MESHWICK_LANES_H

#include <cmath>
#include <cstring>

#if defined(__SSE2__) && !GLOBESHINE_PORTABLE
#include <emmintrin.h>
#define MESHWICK_SSE2_ROOTS 1
#elif defined(__aarch64__) && !GLOBESHINE_PORTABLE
#include <arm_neon.h>
#define MESHWICK_NEON_ROOTS 1
#endif

typedef float Floats4 __attribute__((vector_size(16)));
typedef int Floats4Mask __attribute__((vector_size(16)));
typedef double Doubles2 __attribute__((vector_size(16)));
typedef long long Doubles2Mask __attribute__((vector_size(16)));
typedef float Floats2 __attribute__((vector_size(8)));
typedef int Floats2Mask __attribute__((vector_size(8)));
// The lane types of one width, for code written once for several.
struct PairsOfLanes {
    typedef Doubles2 Doubles;
    typedef Doubles2Mask DoublesMask;
    typedef Floats2 Floats;
    typedef Floats2Mask FloatsMask;
};

#define MESHWICK_LANES_INLINE inline __attribute__((always_inline))

template <class Lanes, class Value>
MESHWICK_LANES_INLINE Lanes LoadLanes(const Value *from)
{
    Lanes lanes;
    memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

template <class Lanes, class Value>
MESHWICK_LANES_INLINE void StoreLanes(Value *to, Lanes lanes)
{
    memcpy(to, &lanes, sizeof lanes);
}

MESHWICK_LANES_INLINE Floats4 SquareRoots(Floats4 v)
{
#if MESHWICK_SSE2_ROOTS
    return reinterpret_cast<Floats4>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#elif MESHWICK_NEON_ROOTS
    return reinterpret_cast<Floats4>(vsqrtq_f32(reinterpret_cast<float32x4_t>(v)));
#else
    return Floats4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

MESHWICK_LANES_INLINE Doubles2 SquareRoots(Doubles2 v)
{
#if MESHWICK_SSE2_ROOTS
    return reinterpret_cast<Doubles2>(_mm_sqrt_pd(reinterpret_cast<__m128d>(v)));
#elif MESHWICK_NEON_ROOTS
    return reinterpret_cast<Doubles2>(vsqrtq_f64(reinterpret_cast<float64x2_t>(v)));
#else
    return Doubles2{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

// Whether any lane of a mask is set.
template <class Mask>
MESHWICK_LANES_INLINE bool AnyLane(Mask mask)
{
    const Mask none{};
    return memcmp(&mask, &none, sizeof mask) != 0;
}

#endif
