// Reading TGA files the tests write byte by byte.
#include "pictor/Pictor.h"
#include "pictor/tga_source.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

// Feeds TGA bytes to Pictor's readers, through a temporary file or from memory, and compares
// status, printed text and pixel buffer with values worked out here. Expected buffers hold the
// bottom row first, with red and blue exchanged from their order in the file. Loaded carries what
// one file load gave, and loadBytes fills it. The tests first assert that a load succeeded,
// because the pixel helper reads through the returned pointer, and then release that buffer with
// std::free.
struct Loaded {
    bool ok;
    TextureData texture;
    std::string output;
};

// Loads bytes written to a file, capturing what the reader prints; %s in expected output is the path.
Loaded loadBytes(const Bytes &file, const TempDir &dir, std::string *path = nullptr)
{
    const std::string where = dir.path("image.tga");
    writeFile(where, file);
    if (path != nullptr)
        *path = where;
    // Static, since its address can travel out in the returned record. It differs from nullptr, so
    // a failed load that leaves the field untouched is noticed by the caller's check.
    static GLubyte sentinel[1];
    Loaded loaded{};
    loaded.texture.imageData = sentinel;  // a failed load must not leave a stale pointer
    // Starts before the call, because the reader prints while it runs.
    OutputCapture capture(STDOUT_FILENO);
    // A return value of exactly 1 counts as success.
    loaded.ok = PictorTextureData(where.c_str(), &loaded.texture) == 1;
    loaded.output = capture.text();
    return loaded;
}

std::string withPath(std::string text, const std::string &path)
{
    // The search resumes behind the inserted path, so a path that itself contains %s is not
    // expanded again and the loop ends.
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + path.size()))
        text.replace(at, 2, path);
    return text;
}

Bytes imageBytes(const TextureData &texture)
{
    // Widening the first factor makes the whole product size_t. The buffer has to hold this many
    // bytes, so this is for textures that loaded.
    const size_t size = size_t(texture.width) * texture.height * (texture.bpp / 8);
    return Bytes(texture.imageData, texture.imageData + size);
}

// ---- every accepted type with every accepted depth, both row orders ----

using Kind = std::tuple<int, int, bool>;  // image type, depth, top-first

// Three columns hold one run of two pixels plus a single one; two rows are enough to show a
// reversed order.
const uint16_t kWidth = 3, kHeight = 2;

// The pixel stored at (file row, column): the first two of a row are equal, so RLE can use a run.
Bytes storedPixel(int fileRow, int column, int bytesPerPixel)
{
    Bytes pixel;
    // Row 1, column 2 at three bytes gives 51, 52, 53 (1 + 40 + 10 + k). No value is zero and the
    // bytes of a pixel differ, so missing data and exchanged channels both show.
    for (int k = 0; k < bytesPerPixel; ++k)
        pixel.push_back(uint8_t(1 + fileRow * 40 + (column == 2) * 10 + k));
    return pixel;
}

Bytes encodeRows(int imageType, int bytesPerPixel)
{
    // Types 10 and 11 are the run-length forms of 2 and 3.
    const bool runLength = imageType >= 10;
    Bytes data;
    for (int row = 0; row < kHeight; ++row) {
        if (runLength) {
            // The top bit of a packet byte marks a run and the low seven bits hold the count less
            // one: 0x81 repeats one pixel twice, 0x00 introduces one literal pixel. Together they
            // make the three pixels of a row, so no packet here crosses a row end.
            data =
                concat({data, {0x81}, storedPixel(row, 0, bytesPerPixel), {0x00}, storedPixel(row, 2, bytesPerPixel)});
        } else {
            for (int column = 0; column < kWidth; ++column)
                data = concat({data, storedPixel(row, column, bytesPerPixel)});
        }
    }
    return data;
}

Bytes expectedBuffer(int bytesPerPixel, bool topFirst)
{
    Bytes buffer;
    for (int bufferRow = 0; bufferRow < kHeight; ++bufferRow) {
        // The buffer starts with the bottom row. With two rows stored top first, buffer row 0
        // comes from file row 1; stored bottom first, the indices agree.
        const int fileRow = topFirst ? kHeight - 1 - bufferRow : bufferRow;
        for (int column = 0; column < kWidth; ++column) {
            Bytes pixel = storedPixel(fileRow, column, bytesPerPixel);
            // Exchanges the first and third bytes; a fourth byte keeps its place. One-byte pixels
            // have no third byte to exchange.
            if (bytesPerPixel >= 3)
                std::swap(pixel[0], pixel[2]);
            buffer = concat({buffer, pixel});
        }
    }
    return buffer;
}

// The depth is independent of the type: type 2 is also tried with 8 bits and type 3 with 24 and
// 32, and they are expected to load alike.
class EveryKind : public testing::TestWithParam<Kind> {};

TEST_P(EveryKind, LoadsRowsBottomFirstInRGBOrder)
{
    const auto [imageType, depth, topFirst] = GetParam();
    TgaHeader header;
    header.imageType = uint8_t(imageType);
    header.width = kWidth;
    header.height = kHeight;
    header.depth = uint8_t(depth);
    // Bit 0x20 says the top row comes first; 0x08 sits in the low four bits, which count alpha
    // bits.
    header.descriptor = topFirst ? 0x28 : 0x08;  // alpha bits are ignored
    header.xOrigin = 0x4040;                     // the origin is not examined
    header.yOrigin = 7;
    TempDir dir;
    Loaded loaded = loadBytes(concat({headerBytes(header), encodeRows(imageType, depth / 8)}), dir);
    // Stops here on failure, before the size and pixel checks use the texture. The captured text
    // explains the refusal.
    ASSERT_TRUE(loaded.ok) << loaded.output;
    EXPECT_EQ(loaded.output, "");
    EXPECT_EQ(loaded.texture.width, kWidth);
    EXPECT_EQ(loaded.texture.height, kHeight);
    EXPECT_EQ(loaded.texture.bpp, GLuint(depth));
    EXPECT_EQ(imageBytes(loaded.texture), expectedBuffer(depth / 8, topFirst));
    std::free(loaded.texture.imageData);
}

// Four types, three depths and two orders make 24 tests.
INSTANTIATE_TEST_SUITE_P(TypesDepthsOrders, EveryKind,
                         testing::Combine(testing::Values(2, 3, 10, 11), testing::Values(8, 24, 32), testing::Bool()),
                         [](const testing::TestParamInfo<Kind> &info) {
                             // Builds names such as type10_24bit_topFirst. GoogleTest needs them
                             // unique and made of letters, digits and underscores.
                             return "type" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "bit_" +
                                    (std::get<2>(info.param) ? "top" : "bottom") + "First";
                         });

// ---- single files: packets, truncation, refusals ----

Bytes header(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor = 0)
{
    // Fields that are not parameters keep the values TgaHeader starts with.
    TgaHeader h;
    h.imageType = type;
    h.width = width;
    h.height = height;
    h.depth = depth;
    h.descriptor = descriptor;
    return headerBytes(h);
}

// The count may not exceed the size of the input, or the end iterator would pass the data.
Bytes firstBytes(const Bytes &bytes, size_t count) { return Bytes(bytes.begin(), bytes.begin() + long(count)); }

// A colour map of two 24-bit entries, six bytes, followed by one pixel index. The data is
// complete, so the refusal comes from the kind of file and not from a short read.
Bytes colourMapped()
{
    TgaHeader h;
    h.colourMapType = 1;
    h.imageType = 1;
    h.colourMapLength = 2;
    h.colourMapEntrySize = 24;
    h.depth = 8;
    return concat({headerBytes(h), {1, 2, 3, 4, 5, 6, 0}});
}

// Three identification bytes stand between the header and the pixel, so a reader that ignored
// idLength would take them for pixel data.
Bytes withIdField()
{
    TgaHeader h;
    h.idLength = 3;
    return concat({headerBytes(h), {'a', 'b', 'c', 1, 2, 3}});
}

// The map flag is set but the map has no entries and the type stays 2. The flag alone is enough
// for a refusal.
Bytes unusedColourMap()
{
    TgaHeader h;
    h.colourMapType = 1;
    return concat({headerBytes(h), {1, 2, 3}});
}

struct FileCase {
    const char *name;
    Bytes file;
    bool loads;
    // Compared when the file loads; the rows for refused files fill them with zeros.
    GLuint width, height, bpp;
    Bytes pixels;        // the buffer of a file that loads
    std::string output;  // %s stands for the path
};

// GoogleTest finds this by the argument's type and uses it to describe a parameter in its
// messages; otherwise it would dump the bytes of the struct.
void PrintTo(const FileCase &c, std::ostream *out) { *out << c.name; }

// Has to stay above the table: objects in one source file are initialized in order of definition,
// and the table's rows read this string.
const std::string kUnsupported = "unsupported format in %s\n";

// Packets may cross row ends. In a 3 x 2 picture, 0x03 1 2 3 4 fills row 0 and one pixel of row 1,
// and 0x81 5 completes it; stored top first, the same data gives 4 5 5 1 2 3. Run-length data that
// ends early still loads, with zeros for the rest, while short uncompressed data fails. The size
// limit is 2^32 bytes: 65535 x 21846 x 3 is 4295032830 and too large, 65535 x 21845 x 3 is
// 4294836225 and fits.
const FileCase kFileCases[] = {
    {"TopFirstRowsAreReversed", concat({header(3, 2, 2, 8, 0x20), {1, 2, 3, 4}}), true, 2, 2, 8, {3, 4, 1, 2}, ""},
    {"OtherDescriptorBitsAreIgnored",
     concat({header(3, 2, 2, 8, 0xDF), {1, 2, 3, 4}}),
     true,
     2,
     2,
     8,
     {1, 2, 3, 4},
     ""},
    {"ThirtyTwoBitChannelOrder", concat({header(2, 1, 1, 32), {10, 20, 30, 40}}), true, 1, 1, 32, {30, 20, 10, 40}, ""},
    {"TwentyFourBitChannelOrder",
     concat({header(2, 2, 1, 24), {3, 2, 1, 6, 5, 4}}),
     true,
     2,
     1,
     24,
     {1, 2, 3, 4, 5, 6},
     ""},
    {"EightBitKeptByteForByte", concat({header(3, 3, 1, 8), {0, 128, 255}}), true, 3, 1, 8, {0, 128, 255}, ""},
    {"Run0x83GivesFourCopies",
     concat({header(10, 4, 1, 24), {0x83, 1, 2, 3}}),
     true,
     4,
     1,
     24,
     {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1},
     ""},
    {"Raw0x02HoldsThreePixels",
     concat({header(10, 3, 1, 24), {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}}),
     true,
     3,
     1,
     24,
     {3, 2, 1, 6, 5, 4, 9, 8, 7},
     ""},
    {"RunCrossingARowEndCarriesOn", concat({header(11, 2, 2, 8), {0x82, 7, 0x00, 9}}), true, 2, 2, 8, {7, 7, 7, 9}, ""},
    {"RawCrossingARowEndCarriesOn",
     concat({header(11, 3, 2, 8), {0x03, 1, 2, 3, 4, 0x81, 5}}),
     true,
     3,
     2,
     8,
     {1, 2, 3, 4, 5, 5},
     ""},
    {"CrossingPacketsTopFirst",
     concat({header(11, 3, 2, 8, 0x20), {0x03, 1, 2, 3, 4, 0x81, 5}}),
     true,
     3,
     2,
     8,
     {4, 5, 5, 1, 2, 3},
     ""},
    {"PacketSpanningThreeRows",
     concat({header(10, 1, 3, 32), {0x82, 1, 2, 3, 4}}),
     true,
     1,
     3,
     32,
     {3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4},
     ""},
    {"RunPastTheLastRowIsDropped",
     concat({header(10, 2, 1, 32), {0xFF, 1, 2, 3, 4, 0x00, 9, 9, 9, 9}}),
     true,
     2,
     1,
     32,
     {3, 2, 1, 4, 3, 2, 1, 4},
     ""},
    {"RawPastTheLastRowIsDropped", concat({header(11, 2, 1, 8), {0x04, 1, 2, 3, 4, 5}}), true, 2, 1, 8, {1, 2}, ""},
    {"TruncatedRunLengthLeavesZeros",
     concat({header(10, 3, 2, 24), {0x81, 1, 2, 3}}),
     true,
     3,
     2,
     24,
     {3, 2, 1, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     ""},
    {"TruncatedRunPixelWritesNothing",
     concat({header(10, 2, 1, 24), {0x81, 1, 2}}),
     true,
     2,
     1,
     24,
     {0, 0, 0, 0, 0, 0},
     ""},
    {"RunLengthWithoutDataIsAllZero", header(11, 2, 2, 8), true, 2, 2, 8, {0, 0, 0, 0}, ""},
    {"TruncatedUncompressedFailsSilently", concat({header(2, 2, 2, 24), Bytes(11, 1)}), false, 0, 0, 0, {}, ""},
    {"TruncatedTopFirstFailsSilently", concat({header(2, 2, 2, 24, 0x20), Bytes(6, 1)}), false, 0, 0, 0, {}, ""},
    {"SixteenBitRefusedSilently", concat({header(2, 1, 1, 16), {1, 2}}), false, 0, 0, 0, {}, ""},
    {"FifteenBitRefusedSilently", concat({header(10, 1, 1, 15), {0x80, 1, 2}}), false, 0, 0, 0, {}, ""},
    {"ZeroWidthRefusedSilently", header(2, 0, 2, 24), false, 0, 0, 0, {}, ""},
    {"ZeroHeightRefusedSilently", header(3, 2, 0, 8), false, 0, 0, 0, {}, ""},
    {"ColourMappedDumpsHeader", colourMapped(), false, 0, 0, 0, {}, "0 1 1 0 0 2 0 24 0 0 0 0 \n" + kUnsupported},
    {"IdFieldDumpsHeader", withIdField(), false, 0, 0, 0, {}, "3 0 2 0 0 0 0 0 0 0 0 0 \n" + kUnsupported},
    {"UnusedColourMapDumpsHeader", unusedColourMap(), false, 0, 0, 0, {}, "0 1 2 0 0 0 0 0 0 0 0 0 \n" + kUnsupported},
    {"UnknownTypeDumpsHeader",
     concat({header(9, 1, 1, 8), {0}}),
     false,
     0,
     0,
     0,
     {},
     "0 0 9 0 0 0 0 0 0 0 0 0 \n" + kUnsupported},
    {"EmptyFile", {}, false, 0, 0, 0, {}, "could not read header of %s\n"},
    {"ElevenBytes", Bytes(11, 0), false, 0, 0, 0, {}, "could not read header of %s\n"},
    {"SeventeenBytes", firstBytes(header(2, 1, 1, 24), 17), false, 0, 0, 0, {}, "could not read file %s\n"},
    {"ThirtyTwoBitBeyond32BitSize", header(2, 65535, 65535, 32), false, 0, 0, 0, {}, "image too large in %s\n"},
    {"TwentyFourBitJustBeyond32BitSize", header(10, 65535, 21846, 24), false, 0, 0, 0, {}, "image too large in %s\n"},
    // 65535 x 21845 x 3 bytes still fits: it is allocated, then fails as a short file.
    {"TwentyFourBitJustWithin32BitSize", header(2, 65535, 21845, 24), false, 0, 0, 0, {}, ""},
};

class SingleFile : public testing::TestWithParam<FileCase> {};

TEST_P(SingleFile, GivesItsResult)
{
    const FileCase &c = GetParam();
    TempDir dir;
    std::string path;
    // The path is known once the temporary folder exists, so it is handed back here to fill in the
    // expected message.
    Loaded loaded = loadBytes(c.file, dir, &path);
    // Checked before the status, so a wrong message is reported even when the status assertion
    // then ends the test.
    EXPECT_EQ(loaded.output, withPath(c.output, path));
    ASSERT_EQ(loaded.ok, c.loads);
    if (!c.loads) {
        // The load began with the sentinel in this field, so null here means the reader cleared
        // it.
        EXPECT_EQ(loaded.texture.imageData, nullptr);
        return;
    }
    EXPECT_EQ(loaded.texture.width, c.width);
    EXPECT_EQ(loaded.texture.height, c.height);
    EXPECT_EQ(loaded.texture.bpp, c.bpp);
    EXPECT_EQ(imageBytes(loaded.texture), c.pixels);
    std::free(loaded.texture.imageData);
}

// The name in a row becomes part of the test's name, so it must be unique in the table and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Files, SingleFile, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

TEST(PictorTextureData, MissingFileSaysSoAndFails)
{
    TempDir dir;
    // Nothing is written at this path, so opening it fails.
    const std::string path = dir.path("missing.tga");
    TextureData texture{};
    OutputCapture capture(STDOUT_FILENO);
    EXPECT_EQ(PictorTextureData(path.c_str(), &texture), 0);
    EXPECT_EQ(capture.text(), "could not open file " + path + "\n");
    EXPECT_EQ(texture.imageData, nullptr);
}

TEST(PictorTextureData, LeavesTheCallersFieldsAlone)
{
    TempDir dir;
    TextureData texture{};
    // Different values in each field, so one copied over another would show. 1.5 and 2.5 are exact
    // in binary, which allows comparing floats for equality.
    texture.w = 11;
    texture.h = 12;
    texture.texID = 13;
    texture.texWidth = 1.5f;
    texture.texHeight = 2.5f;
    writeFile(dir.path("a.tga"), concat({header(3, 1, 1, 8), {9}}));
    ASSERT_EQ(PictorTextureData(dir.path("a.tga").c_str(), &texture), 1);
    EXPECT_EQ(texture.w, 11u);
    EXPECT_EQ(texture.h, 12u);
    EXPECT_EQ(texture.texID, 13u);
    EXPECT_EQ(texture.texWidth, 1.5f);
    EXPECT_EQ(texture.texHeight, 2.5f);
    std::free(texture.imageData);
}

// Red and blue go word by word through most of a row and pixel by pixel through its end: every
// width up to a few words, both row orders.
TEST(PictorTextureData, UncompressedRowsOfManyWidthsAreExchanged)
{
    TempDir dir;
    // Two depths, 35 widths and two orders give 140 loads, each rewriting the same file in the
    // folder.
    for (uint8_t depth : {24, 32})
        for (uint16_t width = 1; width <= 35; ++width)
            for (bool topFirst : {false, true}) {
                SCOPED_TRACE(std::to_string(depth) + " bits, " + std::to_string(width) + " wide");
                const size_t bytesPerPixel = depth / 8, height = 3;
                Bytes stored(width * height * bytesPerPixel);
                // Steps of 7 put the first and third bytes of a pixel 14 apart (modulo 256), so a
                // missed exchange changes the result. Adding the width makes the data differ from
                // one width to the next.
                for (size_t i = 0; i < stored.size(); ++i)
                    stored[i] = uint8_t(i * 7 + width);
                Bytes expected(stored.size());
                for (size_t fileRow = 0; fileRow < height; ++fileRow) {
                    // For three rows stored top first, file rows 0, 1, 2 go to buffer rows 2, 1,
                    // 0.
                    const size_t bufferRow = topFirst ? height - 1 - fileRow : fileRow;
                    for (size_t x = 0; x < width; ++x) {
                        const uint8_t *from = &stored[(fileRow * width + x) * bytesPerPixel];
                        uint8_t *to = &expected[(bufferRow * width + x) * bytesPerPixel];
                        std::copy(from, from + bytesPerPixel, to);
                        // Done pixel by pixel on the copy, as a plain reference for whatever way
                        // the reader takes.
                        std::swap(to[0], to[2]);
                    }
                }
                Loaded loaded = loadBytes(concat({header(2, width, height, depth, topFirst ? 0x20 : 0), stored}), dir);
                ASSERT_TRUE(loaded.ok);
                EXPECT_EQ(imageBytes(loaded.texture), expected);
                std::free(loaded.texture.imageData);
            }
}

// Every prefix of a run-length file through the memory reader: never more than the full picture,
// missing pixels zero, and the right message for a cut header.
TEST(PictorReadTGA, EveryPrefixOfARunLengthFile)
{
    // The 15 pixels are seven 7s, the literals 1 2 3 4, a single 5 and a run of four 6s of which
    // three still fit. The packet 0x7F comes after the picture is full and has to be ignored.
    const Bytes file = concat({header(11, 5, 3, 8), {0x86, 7, 0x03, 1, 2, 3, 4, 0x00, 5, 0x83, 6, 0x7F, 9}});
    std::vector<Bytes> buffers;
    // Includes the full length, so the last buffer kept is that of the uncut file.
    for (size_t length = 0; length <= file.size(); ++length) {
        // The length given is the cut one, so the source ends there although the vector goes on.
        PictorMemory memory{file.data(), length, 0};
        TextureData texture{};
        OutputCapture capture(STDOUT_FILENO);
        const char ok = PictorReadTGA(PictorMemorySource(&memory), "cut.tga", &texture);
        const std::string output = capture.text();
        // The header is reported in two stages: fewer than 12 bytes give one message, 12 to 17 the
        // other. From 18 bytes on the header is complete and the load succeeds whatever is missing
        // behind it.
        if (length < 12) {
            EXPECT_EQ(output, "could not read header of cut.tga\n");
        } else if (length < 18) {
            EXPECT_EQ(output, "could not read file cut.tga\n");
        } else {
            ASSERT_EQ(ok, 1) << length;
            EXPECT_EQ(output, "");
            buffers.push_back(imageBytes(texture));
            std::free(texture.imageData);
        }
    }
    const Bytes full = {7, 7, 7, 7, 7, 7, 7, 1, 2, 3, 4, 5, 6, 6, 6};
    EXPECT_EQ(buffers.back(), full);
    // The picture has no zero pixels, so a zero marks one that was not reached. After 20 bytes,
    // for example, the first seven are 7 and the rest zero.
    for (const Bytes &partial : buffers)
        for (size_t i = 0; i < full.size(); ++i)
            EXPECT_TRUE(partial[i] == full[i] || partial[i] == 0) << i;
}

// With a side limit, a picture beyond it is refused from its header alone: not a byte of its
// pixels is read; one within it loads as without the limit.
TEST(PictorReadTGAWithin, RefusesSidesBeyondTheLimitFromTheHeader)
{
    struct Case {
        uint16_t width, height;
        bool loads;
    };
    // The limit of 4 is inclusive and applies to each side by itself: 4 x 4 loads, while 5 x 4 and
    // 4 x 5 do not.
    const Case cases[] = {{4, 4, true}, {5, 4, false}, {4, 5, false}, {1, 1, true}, {65535, 65535, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Packets for seven pixels, six 7s and a 9. They leave a 4 x 4 picture partly zero and run
        // past the end of a 1 x 1 one, and both load.
        const Bytes file = concat({header(11, c.width, c.height, 8), {0x85, 7, 0x00, 9}});
        PictorMemory memory{file.data(), file.size(), 0};
        TextureData texture{};
        OutputCapture capture(STDOUT_FILENO);
        const char ok = PictorReadTGAWithin(PictorMemorySource(&memory), "big.tga", 4, &texture);
        const std::string output = capture.text();
        if (!c.loads) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(output, "texture too large in big.tga: " + std::to_string(c.width) + " x " +
                                  std::to_string(c.height) + " pixels, at most 4 a side\n");
            EXPECT_EQ(texture.imageData, nullptr);
            // The header is 18 bytes long, so the source stopped right behind it.
            EXPECT_EQ(memory.position, 18u);
            continue;
        }
        ASSERT_EQ(ok, 1) << output;
        EXPECT_EQ(output, "");
        // A second source starting at 0, because reading has moved the position of the first.
        PictorMemory again{file.data(), file.size(), 0};
        TextureData unlimited{};
        ASSERT_EQ(PictorReadTGA(PictorMemorySource(&again), "big.tga", &unlimited), 1);
        EXPECT_EQ(imageBytes(texture), imageBytes(unlimited));
        std::free(texture.imageData);
        std::free(unlimited.imageData);
    }
}

}  // namespace
