// The generated normals' corner angles taken several at a time against libm's
// one at a time: first every float in [-1, 1] through each form (two lanes,
// four where the processor has AVX2, eight where it has AVX-512) and through
// libm, on every core,
// refusing to time if one result differs by a bit; then the form the library
// takes and libm over the same random cosines, in interleaved rounds.
//
// usage: meshwick_arc_cosine_bench [ROUNDS]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "meshwick/mesh/mesh.h"

namespace {

float FloatOfBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t BitsOf(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

typedef void (*Form)(const float *cosines, float *angles, int count);

// Every float from +0 up to 1 and from -0 down to -1, a block at a time.
std::uint64_t CountDifferences(Form form)
{
    const std::uint32_t one = BitsOf(1.0f), sign = 0x80000000u, block = 4096;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> differences{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w)
        workers.emplace_back([&, w] {
            std::uint64_t own = 0;
            float cosines[2 * block], angles[2 * block];
            for (std::uint32_t first = w * block; first <= one; first += threads * block) {
                const std::uint32_t count = std::min(block, one + 1 - first);
                for (std::uint32_t k = 0; k < count; ++k) {
                    cosines[2 * k] = FloatOfBits(first + k);
                    cosines[2 * k + 1] = FloatOfBits((first + k) | sign);
                }
                form(cosines, angles, static_cast<int>(2 * count));
                for (std::uint32_t k = 0; k < 2 * count; ++k)
                    own += BitsOf(angles[k]) != BitsOf(CornerAngle(cosines[k]));
            }
            differences += own;
        });
    for (std::thread &t : workers)
        t.join();
    return differences;
}

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    const Form fours = [](const float *cosines, float *angles, int count) {
        DoubleArcCosinesInFours(cosines, angles, count);
    };
    const Form eights = [](const float *cosines, float *angles, int count) {
        DoubleArcCosinesInEights(cosines, angles, count);
    };
    float probe = 0;
    const bool hasFours = DoubleArcCosinesInFours(&probe, &probe, 1);
    const bool hasEights = DoubleArcCosinesInEights(&probe, &probe, 1);
    for (const auto &form : {std::make_pair("two at a time", Form(DoubleArcCosinesInPairs)),
                             std::make_pair("four at a time", fours), std::make_pair("eight at a time", eights)}) {
        if ((form.second == fours && !hasFours) || (form.second == eights && !hasEights)) {
            printf("%s: this processor has no %s\n", form.first, form.second == fours ? "AVX2" : "AVX-512");
            continue;
        }
        const auto checkStart = std::chrono::steady_clock::now();
        const std::uint64_t differences = CountDifferences(form.second);
        printf("%s, every float in [-1, 1] checked in %.1f s: %llu results differ\n", form.first,
               Milliseconds(checkStart) / 1000, static_cast<unsigned long long>(differences));
        if (differences != 0)
            return 1;
    }

    std::mt19937 random(7);
    std::uniform_real_distribution<float> pick(-1.0f, 1.0f);
    std::vector<float> cosines(3000000), angles(cosines.size());  // a million triangles' corners
    for (float &c : cosines)
        c = pick(random);
    std::vector<double> paired, single;
    double sink = 0;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        CornerAngles(cosines.data(), angles.data(), static_cast<int>(cosines.size()));
        paired.push_back(Milliseconds(start));
        sink += angles[static_cast<size_t>(r)];
        start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < cosines.size(); ++i)
            angles[i] = CornerAngle(cosines[i]);
        single.push_back(Milliseconds(start));
        sink += angles[static_cast<size_t>(r)];
    }
    std::sort(paired.begin(), paired.end());
    std::sort(single.begin(), single.end());
    printf("3,000,000 corner angles, ms, min / median of %d rounds: CornerAngles %.2f / %.2f, "
           "CornerAngle one at a time %.2f / %.2f (checksum %g)\n",
           rounds, paired.front(), paired[paired.size() / 2], single.front(), single[single.size() / 2], sink);
    return 0;
}
