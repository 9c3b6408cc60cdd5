// PictorTextureData against stb_image on the same 4096 x 4096 TGA files, written here.
// Prints a Markdown table: median decode times, and the file read alone for reference.
// Usage: pictor_bench [repetitions [words a file label must contain]]
#include "pictor/Pictor.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

const int kSide = 4096;

enum class Content { Noise, MostlyRaw, LongRuns };

struct Case {
    const char *label;
    int depth;
    bool runLength;
    Content content;
    bool topFirst;
};

uint32_t nextRandom(uint32_t &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Stored pixels (B, G, R(, A)) in file order.
Bytes makePixels(int bytesPerPixel, Content content)
{
    Bytes pixels(size_t(kSide) * kSide * bytesPerPixel);
    uint32_t state = 0x12345678u;
    uint32_t value = 0;
    for (size_t i = 0; i < size_t(kSide) * kSide; ++i) {
        const size_t column = i % kSide;
        if (content == Content::Noise)
            value = nextRandom(state);
        else if (content == Content::LongRuns && column % 700 == 0)  // runs of 128 and a few shorter
            value = nextRandom(state);
        else if (content == Content::MostlyRaw && (column % 61 == 0 || column % 61 > 3))
            value = nextRandom(state);  // every 61st pixel begins a run of four
        std::memcpy(&pixels[i * bytesPerPixel], &value, bytesPerPixel);
    }
    return pixels;
}

bool samePixel(const uint8_t *a, const uint8_t *b, int bytesPerPixel)
{
    return std::memcmp(a, b, bytesPerPixel) == 0;
}

// Run and raw packets that end at row ends, as current writers make them.
void encodeRow(const uint8_t *row, int bytesPerPixel, Bytes &out)
{
    int i = 0;
    while (i < kSide) {
        int run = 1;
        while (i + run < kSide && run < 128 && samePixel(row + (i + run) * bytesPerPixel, row + i * bytesPerPixel, bytesPerPixel))
            ++run;
        if (run >= 2) {
            out.push_back(uint8_t(0x80 | (run - 1)));
            out.insert(out.end(), row + i * bytesPerPixel, row + (i + 1) * bytesPerPixel);
            i += run;
            continue;
        }
        int raw = 1;
        while (i + raw < kSide && raw < 128 &&
               !(i + raw + 1 < kSide && samePixel(row + (i + raw) * bytesPerPixel, row + (i + raw + 1) * bytesPerPixel, bytesPerPixel)))
            ++raw;
        out.push_back(uint8_t(raw - 1));
        out.insert(out.end(), row + i * bytesPerPixel, row + (i + raw) * bytesPerPixel);
        i += raw;
    }
}

Bytes makeFile(const Case &c)
{
    const int bytesPerPixel = c.depth / 8;
    const Bytes pixels = makePixels(bytesPerPixel, c.content);
    Bytes file = {0, 0, uint8_t(c.runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  uint8_t(kSide & 0xFF), uint8_t(kSide >> 8), uint8_t(kSide & 0xFF), uint8_t(kSide >> 8),
                  uint8_t(c.depth), uint8_t(c.topFirst ? 0x20 : 0)};
    if (!c.runLength) {
        file.insert(file.end(), pixels.begin(), pixels.end());
        return file;
    }
    const size_t rowSize = size_t(kSide) * bytesPerPixel;
    for (int row = 0; row < kSide; ++row)
        encodeRow(&pixels[row * rowSize], bytesPerPixel, file);
    return file;
}

double millisecondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The file read whole into a buffer: the floor both decoders stand on.
void readWhole(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    unsigned char *buffer = static_cast<unsigned char *>(std::malloc(size_t(size)));
    if (std::fread(buffer, 1, size_t(size), file) != size_t(size))
        std::fprintf(stderr, "short read of %s\n", path.c_str());
    std::fclose(file);
    std::free(buffer);
}

// Decodes with both libraries once and checks that they give the same bytes.
bool sameResult(const std::string &path, const Case &c)
{
    TextureData texture{};
    int width = 0, height = 0, channels = 0;
    const bool ours = PictorTextureData(path.c_str(), &texture) == 1;
    unsigned char *theirs = stbi_load(path.c_str(), &width, &height, &channels, 0);
    const size_t size = size_t(kSide) * kSide * (c.depth / 8);
    const bool same = ours && theirs != nullptr && width == kSide && height == kSide &&
                      channels == c.depth / 8 && std::memcmp(texture.imageData, theirs, size) == 0;
    std::free(texture.imageData);
    stbi_image_free(theirs);
    return same;
}

}  // namespace

int main(int argc, char **argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string only = argc > 2 ? argv[2] : "";
    // Both give the bottom row first, R, G, B(, A).
    stbi_set_flip_vertically_on_load(1);

    const Case cases[] = {
        {"uncompressed 24-bit, bottom-first", 24, false, Content::Noise, false},
        {"uncompressed 24-bit, top-first", 24, false, Content::Noise, true},
        {"uncompressed 32-bit, bottom-first", 32, false, Content::Noise, false},
        {"uncompressed 32-bit, top-first", 32, false, Content::Noise, true},
        {"RLE mostly raw 24-bit, bottom-first", 24, true, Content::MostlyRaw, false},
        {"RLE mostly raw 24-bit, top-first", 24, true, Content::MostlyRaw, true},
        {"RLE mostly raw 32-bit, bottom-first", 32, true, Content::MostlyRaw, false},
        {"RLE mostly raw 32-bit, top-first", 32, true, Content::MostlyRaw, true},
        {"RLE long runs 24-bit, bottom-first", 24, true, Content::LongRuns, false},
        {"RLE long runs 24-bit, top-first", 24, true, Content::LongRuns, true},
        {"RLE long runs 32-bit, bottom-first", 32, true, Content::LongRuns, false},
        {"RLE long runs 32-bit, top-first", 32, true, Content::LongRuns, true},
    };

    std::string folder = (std::filesystem::temp_directory_path() / "pictor_bench_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("%d x %d pixels, median of %d runs each\n\n", kSide, kSide, repetitions);
    std::printf("| file | size (MB) | read only (ms) | Pictor (ms) | stb_image (ms) | Pictor speed / stb speed | target |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    bool allMet = true, allSame = true;
    for (const Case &c : cases) {
        if (std::string(c.label).find(only) == std::string::npos)
            continue;
        const std::string path = folder + "/bench.tga";
        const Bytes file = makeFile(c);
        FILE *out = std::fopen(path.c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);

        const bool same = sameResult(path, c);  // also warms the page cache
        std::vector<double> readTimes, ourTimes, stbTimes;
        for (int run = 0; run < repetitions; ++run) {
            readTimes.push_back(millisecondsOf([&] { readWhole(path); }));
            ourTimes.push_back(millisecondsOf([&] {
                TextureData texture{};
                PictorTextureData(path.c_str(), &texture);
                std::free(texture.imageData);
            }));
            stbTimes.push_back(millisecondsOf([&] {
                int width, height, channels;
                stbi_image_free(stbi_load(path.c_str(), &width, &height, &channels, 0));
            }));
        }
        const double ratio = median(stbTimes) / median(ourTimes);
        const double target = c.runLength ? 3.0 : 1.0;
        allMet = allMet && ratio >= target;
        allSame = allSame && same;
        std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.2fx | >= %.0fx%s |\n", c.label, file.size() / 1e6,
                    median(readTimes), median(ourTimes), median(stbTimes), ratio, target,
                    same ? "" : " (RESULTS DIFFER)");
        std::remove(path.c_str());
    }
    std::filesystem::remove_all(folder);
    std::printf("\n%s; %s\n", allSame ? "identical buffers in every case" : "BUFFERS DIFFER",
                allMet ? "every target met" : "some targets missed");
    return allSame ? 0 : 1;
}
