// Run-length files large enough for the decoder's block refills and word stores, against a
// decoder that takes the packets one byte at a time, whole and cut at many places.
#include "pictor/Pictor.h"
#include "pictor/tga_source.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

// The rules, a byte at a time: packets run on across row ends in file order, what lies beyond
// the last row is dropped, a run cut short writes nothing, a raw packet cut short writes the
// bytes it holds (a pixel cut short is exchanged with its missing bytes zero).
Bytes referenceDecode(const Bytes &file, size_t width, size_t height, size_t bytesPerPixel, bool topFirst)
{
    const size_t rowSize = width * bytesPerPixel, size = rowSize * height;
    Bytes stream(size, 0);  // the pixels in file order, as stored
    size_t at = 18, out = 0;
    auto put = [&](uint8_t byte) {
        if (out < size)
            stream[out] = byte;
        ++out;
    };
    while (out < size && at < file.size()) {
        const uint8_t header = file[at++];
        const size_t count = (header & 0x7F) + 1;
        if (header & 0x80) {
            if (file.size() - at < bytesPerPixel)
                break;
            for (size_t i = 0; i < count; ++i)
                for (size_t k = 0; k < bytesPerPixel; ++k)
                    put(file[at + k]);
            at += bytesPerPixel;
        } else {
            for (size_t i = 0; i < count * bytesPerPixel && at < file.size(); ++i)
                put(file[at++]);
        }
    }
    Bytes image(size, 0);
    for (size_t fileRow = 0; fileRow < height; ++fileRow) {
        const size_t bufferRow = topFirst ? height - 1 - fileRow : fileRow;
        for (size_t pixel = 0; pixel < width; ++pixel) {
            const uint8_t *from = &stream[fileRow * rowSize + pixel * bytesPerPixel];
            uint8_t *to = &image[bufferRow * rowSize + pixel * bytesPerPixel];
            std::copy(from, from + bytesPerPixel, to);
            if (bytesPerPixel >= 3)
                std::swap(to[0], to[2]);
        }
    }
    return image;
}

uint32_t nextRandom(uint32_t &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

enum class Packets { Short, Long, Mixed };
const char *const kPacketNames[] = {"ShortPackets", "LongPackets", "MixedPackets"};

// Packets of random kinds and lengths that pay no heed to row ends, a little more than the picture.
Bytes packetsFor(size_t pixels, size_t bytesPerPixel, Packets kind, uint32_t seed)
{
    Bytes data;
    uint32_t state = seed;
    for (size_t covered = 0; covered < pixels + 200;) {
        const uint32_t r = nextRandom(state);
        const size_t shortCount = 1 + r % 9;
        const size_t longCount = 100 + r % 29;
        const size_t count = kind == Packets::Short  ? shortCount
                             : kind == Packets::Long ? longCount
                                                     : ((r >> 8) % 4 == 0 ? longCount : shortCount);
        const bool run = (r >> 12) & 1;
        data.push_back(uint8_t((run ? 0x80 : 0) | (count - 1)));
        for (size_t i = 0; i < (run ? 1 : count) * bytesPerPixel; ++i)
            data.push_back(uint8_t(nextRandom(state) >> 5));
        covered += count;
    }
    return data;
}

using Shape = std::tuple<int, bool, Packets>;  // depth, top-first, packets

class LargeRunLengthFile : public testing::TestWithParam<Shape> {};

// Cut everywhere near the end, around the first block refill, and at a spread of places between.
std::vector<size_t> cutLengths(size_t size)
{
    std::vector<size_t> lengths;
    for (size_t length = 18; length <= size; length += 997)
        lengths.push_back(length);
    for (size_t length = size > 600 ? size - 600 : 18; length <= size; ++length)
        lengths.push_back(length);
    const size_t refill = 18 + (size_t(1) << 16);
    for (size_t length = refill - 200; length <= refill + 20 && length <= size; ++length)
        lengths.push_back(length);
    return lengths;
}

TEST_P(LargeRunLengthFile, DecodesAsThePacketsSayWholeAndCut)
{
    const auto [depth, topFirst, kind] = GetParam();
    const size_t bytesPerPixel = size_t(depth) / 8;
    // Rows of just under 1000 bytes; the data spans two blocks or more.
    const size_t width = 997 / bytesPerPixel, height = 150000 / (width * bytesPerPixel);
    TgaHeader header;
    header.imageType = depth == 8 ? 11 : 10;
    header.width = uint16_t(width);
    header.height = uint16_t(height);
    header.depth = uint8_t(depth);
    header.descriptor = topFirst ? 0x20 : 0;
    const Bytes file =
        concat({headerBytes(header), packetsFor(width * height, bytesPerPixel, kind, 0x9E3779B9u + depth)});
    ASSERT_GT(file.size(), 18u + (size_t(1) << 16));

    for (size_t length : cutLengths(file.size())) {
        const Bytes cut(file.begin(), file.begin() + long(length));
        PictorMemory memory{cut.data(), cut.size(), 0};
        TextureData texture{};
        ASSERT_EQ(PictorReadTGA(PictorMemorySource(&memory), "large.tga", &texture), 1) << length;
        const Bytes decoded(texture.imageData, texture.imageData + width * height * bytesPerPixel);
        std::free(texture.imageData);
        ASSERT_EQ(decoded, referenceDecode(cut, width, height, bytesPerPixel, topFirst))
            << "cut after " << length << " of " << file.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeRunLengthFile,
                         testing::Combine(testing::Values(8, 24, 32), testing::Bool(),
                                          testing::Values(Packets::Short, Packets::Long, Packets::Mixed)),
                         [](const testing::TestParamInfo<Shape> &info) {
                             return std::to_string(std::get<0>(info.param)) + "bit_" +
                                    (std::get<1>(info.param) ? "topFirst_" : "bottomFirst_") +
                                    kPacketNames[int(std::get<2>(info.param))];
                         });

}  // namespace
