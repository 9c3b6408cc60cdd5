// Values side by side in one SIMD register, through the compiler's vector
// extensions (GCC and Clang), which lower to SSE2 on x86-64 and NEON on arm64.
// Every operation on them is the IEEE operation lane by lane: the same bits as
// the values taken one at a time. The square roots call SSE2 or NEON, or, in
// GLOBESHINE_PORTABLE builds, the scalar root of each lane. Tensorik's
// installed headers include it, so it is -Wundef clean, and for a compiler
// without the extensions it declares nothing.
#ifndef GLOBESHINE_COMMON_LANES_H
#define GLOBESHINE_COMMON_LANES_H

#if defined(__GNUC__)
#define GLOBESHINE_LANES 1
#endif
// __builtin_shufflevector: GCC 12 or later, Clang.
#if defined(__clang__) || (defined(__GNUC__) && __GNUC__ >= 12)
#define GLOBESHINE_LANE_SHUFFLES 1
#endif

#ifdef GLOBESHINE_LANES
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) && !defined(GLOBESHINE_PORTABLE)
#include <emmintrin.h>
#define GLOBESHINE_SSE2_ROOTS 1
#elif defined(__aarch64__) && !defined(GLOBESHINE_PORTABLE)
#include <arm_neon.h>
#define GLOBESHINE_NEON_ROOTS 1
#endif

#define GLOBESHINE_LANES_INLINE inline __attribute__((always_inline))

namespace globeshine {

typedef float Floats4 __attribute__((vector_size(16)));
typedef std::int32_t Floats4Mask __attribute__((vector_size(16)));
typedef double Doubles2 __attribute__((vector_size(16)));
typedef long long Doubles2Mask __attribute__((vector_size(16)));
typedef float Floats2 __attribute__((vector_size(8)));
typedef std::int32_t Floats2Mask __attribute__((vector_size(8)));
// The lane types of one width, for code written once for several.
struct PairsOfLanes {
    typedef Doubles2 Doubles;
    typedef Doubles2Mask DoublesMask;
    typedef Floats2 Floats;
    typedef Floats2Mask FloatsMask;
};

// Lanes from anywhere their values may lie, aligned or not; a vector may
// alias the values of its lanes.
template <class Lanes, class Value>
GLOBESHINE_LANES_INLINE Lanes LoadLanes(const Value *from)
{
    static_assert(std::is_same<typename std::decay<decltype(Lanes{}[0])>::type, Value>::value,
                  "lanes load only values of their own type");
    typedef Lanes Unaligned __attribute__((aligned(alignof(Value))));
    return *reinterpret_cast<const Unaligned *>(from);
}

template <class Lanes, class Value>
GLOBESHINE_LANES_INLINE void StoreLanes(Value *to, Lanes lanes)
{
    std::memcpy(to, &lanes, sizeof lanes);
}

GLOBESHINE_LANES_INLINE Floats4 SquareRoots(Floats4 v)
{
#if defined(GLOBESHINE_SSE2_ROOTS)
    return reinterpret_cast<Floats4>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#elif defined(GLOBESHINE_NEON_ROOTS)
    return reinterpret_cast<Floats4>(vsqrtq_f32(reinterpret_cast<float32x4_t>(v)));
#else
    return Floats4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

GLOBESHINE_LANES_INLINE Doubles2 SquareRoots(Doubles2 v)
{
#if defined(GLOBESHINE_SSE2_ROOTS)
    return reinterpret_cast<Doubles2>(_mm_sqrt_pd(reinterpret_cast<__m128d>(v)));
#elif defined(GLOBESHINE_NEON_ROOTS)
    return reinterpret_cast<Doubles2>(vsqrtq_f64(reinterpret_cast<float64x2_t>(v)));
#else
    return Doubles2{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

// Whether any lane of a mask is set.
template <class Mask>
GLOBESHINE_LANES_INLINE bool AnyLane(Mask mask)
{
    const Mask none{};
    return std::memcmp(&mask, &none, sizeof mask) != 0;
}

}  // namespace globeshine

#endif
#endif
