// Writing TGA files, and reading back what was written.
#include "pictor/Pictor.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Saves pixel buffers as TGA files and checks the exact bytes, the return code, the printed text
// or what PictorTextureData reads back. Saving exchanges red and blue on the way to the file and
// loading exchanges them again, so a round trip must give the first buffer. This function supplies
// test pixels: 3, 10, 17 and so on, wrapping at 256, so that neighbouring bytes differ and a
// misplaced one shows. Buffers passed to the savers stay with the test; those from the reader are
// freed with std::free.
Bytes pattern(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

TEST(SaveDataToTGA, WritesTheTwoByOneExampleExactly)
{
    TempDir dir;
    const std::string path = dir.path("two.tga");
    Bytes pixels = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(SaveDataToTGA(path.c_str(), 2, 1, 24, pixels.data()), 0);
    // Eighteen header bytes, with type 2 and the sides as low byte then high byte, followed by the
    // pixels: 1 2 3 is stored as 3 2 1.
    const Bytes expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 3, 2, 1, 6, 5, 4};
    EXPECT_EQ(readFile(path), expected);
    // The caller's buffer is left as it was, so a second save writes the same file.
    EXPECT_EQ(pixels, (Bytes{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(SaveDataToTGA(path.c_str(), 2, 1, 24, pixels.data()), 0);
    EXPECT_EQ(readFile(path), expected);
}

TEST(SaveDataToTGA, OddWidthRowsLieBackToBack)
{
    TempDir dir;
    const std::string path = dir.path("odd.tga");
    const Bytes pixels = pattern(3 * 3 * 2);  // 3 x 2 at 24 bits: rows of 9 bytes
    ASSERT_EQ(SaveDataToTGA(path.c_str(), 3, 2, 24, pixels.data()), 0);
    const Bytes file = readFile(path);
    // Header plus 2 rows of 9 bytes. Rows padded to a multiple of four would take 12 bytes each
    // and make the file longer.
    ASSERT_EQ(file.size(), 18u + 18u);
    // One index runs through both rows, so a gap between them would shift the second row's pixels.
    for (size_t pixel = 0; pixel < 6; ++pixel) {
        EXPECT_EQ(file[18 + pixel * 3 + 0], pixels[pixel * 3 + 2]);
        EXPECT_EQ(file[18 + pixel * 3 + 1], pixels[pixel * 3 + 1]);
        EXPECT_EQ(file[18 + pixel * 3 + 2], pixels[pixel * 3 + 0]);
    }
}

TEST(SaveDataToTGA, EightBitIsWrittenUnchangedAsTypeTwo)
{
    TempDir dir;
    const std::string path = dir.path("grey.tga");
    const Bytes pixels = {10, 20, 30, 40, 50};
    ASSERT_EQ(SaveDataToTGA(path.c_str(), 5, 1, 8, pixels.data()), 0);
    // One-byte pixels have no channels to exchange, and the type stays 2 although the data is
    // grey.
    EXPECT_EQ(readFile(path), concat({{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 1, 0, 8, 0}, pixels}));
}

TEST(SaveDataToTGA, SidesAreUnsignedSixteenBit)
{
    TempDir dir;
    const std::string path = dir.path("wide.tga");
    const Bytes pixels = pattern(40000);
    // 40000 does not fit a signed 16-bit short and arrives as -25536; the same bits read as
    // unsigned are 40000 again.
    ASSERT_EQ(SaveDataToTGA(path.c_str(), short(40000), 1, 8, pixels.data()), 0);
    const Bytes file = readFile(path);
    ASSERT_EQ(file.size(), 18u + 40000u);
    // Low byte 64 and high byte 156: 64 + 256 * 156 = 40000.
    EXPECT_EQ(file[12] + 256 * file[13], 40000);
}

TEST(SaveDataToTGA, PathThatDoesNotOpenGivesMinusFive)
{
    TempDir dir;
    const Bytes pixels = {1, 2, 3};
    OutputCapture capture(STDOUT_FILENO);
    // The parent folders do not exist, so the file cannot be created. The return code is the whole
    // report; nothing is printed.
    EXPECT_EQ(SaveDataToTGA(dir.path("no/such/folder.tga").c_str(), 1, 1, 24, pixels.data()), -5);
    EXPECT_EQ(capture.text(), "");
}

TEST(SaveDataToTGA, FailedWriteGivesMinusSix)
{
    const Bytes pixels = pattern(64 * 64 * 4);
    // On Linux this device opens normally and refuses writes as if the disk were full, which
    // separates a failed write from a failed open.
    EXPECT_EQ(SaveDataToTGA("/dev/full", 64, 64, 32, pixels.data()), -6);
    // The same buffer serves again; 8 bits need just its first 4096 bytes.
    EXPECT_EQ(SaveDataToTGA("/dev/full", 64, 64, 8, pixels.data()), -6);
}

TEST(SaveDataToTGA, NoBufferWritesNothing)
{
    TempDir dir;
    const std::string path = dir.path("none.tga");
    // A missing buffer shares its code with a failed write.
    EXPECT_EQ(SaveDataToTGA(path.c_str(), 2, 2, 24, nullptr), -6);
    EXPECT_TRUE(readFile(path).empty());
}

TEST(SaveTGA, WritesTheRecordAndLeavesItAlone)
{
    TempDir dir;
    const std::string path = dir.path("record.tga");
    Bytes pixels = pattern(5 * 3 * 4);
    const Bytes original = pixels;
    TextureData texture{};
    texture.imageData = pixels.data();
    texture.bpp = 32;
    texture.width = 5;
    texture.height = 3;
    SaveTGA(&texture, path.c_str());
    // The exchange for the file must not show in the caller's pixels.
    EXPECT_EQ(pixels, original);

    TextureData back{};
    ASSERT_EQ(PictorTextureData(path.c_str(), &back), 1);
    EXPECT_EQ(Bytes(back.imageData, back.imageData + pixels.size()), original);
    std::free(back.imageData);
}

struct RecordSides {
    GLuint width, height;
};

void PrintTo(const RecordSides &sides, std::ostream *out) { *out << sides.width << " x " << sides.height; }

class SaveTGAOfSides : public testing::TestWithParam<RecordSides> {};

// The file's sides are 16-bit: a side of 65536 would be written as 0 and the pixels after it lost.
TEST_P(SaveTGAOfSides, AboveTheFormatsLimitIsRefusedAndWritesNoFile)
{
    const RecordSides sides = GetParam();
    TempDir dir;
    const std::string path = dir.path("side.tga");
    // The buffer has the full size claimed by the record, so the refusal can only come from the
    // sides.
    Bytes pixels(size_t(sides.width) * sides.height, 9);
    TextureData texture{};
    texture.imageData = pixels.data();
    texture.bpp = 8;
    texture.width = sides.width;
    texture.height = sides.height;
    OutputCapture capture(STDOUT_FILENO);
    SaveTGA(&texture, path.c_str());
    EXPECT_EQ(capture.text(), "cannot save " + std::to_string(sides.width) + " x " + std::to_string(sides.height) +
                                  " pixels into " + path + "\n");
    EXPECT_TRUE(readFile(path).empty());
}

// 65536 is the first side too large, tried as width and as height. 65537 would be cut to 1 in 16
// bits, a plausible side and not a zero.
INSTANTIATE_TEST_SUITE_P(TooLarge, SaveTGAOfSides,
                         testing::Values(RecordSides{65536, 1}, RecordSides{1, 65536}, RecordSides{65537, 2}),
                         [](const testing::TestParamInfo<RecordSides> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(SaveTGA, WritesTheWidestSideTheFormatHolds)
{
    TempDir dir;
    const std::string path = dir.path("widest.tga");
    const Bytes pixels = pattern(65535);
    TextureData texture{};
    // The record's pointer is not const, so the cast is needed. It relies on SaveTGA not writing
    // to the pixels, which are a const object here.
    texture.imageData = const_cast<GLubyte *>(pixels.data());
    texture.bpp = 8;
    // The largest value 16 bits hold, one below the smallest side refused above.
    texture.width = 65535;
    texture.height = 1;
    OutputCapture capture(STDOUT_FILENO);
    SaveTGA(&texture, path.c_str());
    EXPECT_EQ(capture.text(), "");
    TextureData back{};
    ASSERT_EQ(PictorTextureData(path.c_str(), &back), 1);
    EXPECT_EQ(back.width, 65535u);
    EXPECT_EQ(back.height, 1u);
    EXPECT_EQ(Bytes(back.imageData, back.imageData + pixels.size()), pixels);
    std::free(back.imageData);
}

// AddressSanitizer's shadow memory alone is larger than any address space limit a test can set.
bool underAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    // GCC defines this macro when the sanitizer is on.
    return true;
#elif defined(__has_feature)
    // Clang answers through this feature test, which expands to 1 or 0.
    return __has_feature(address_sanitizer);
#else
    return false;
#endif
}

// The capture buffer cannot be allocated when the address space is limited; no GL call is reached.
TEST(SaveFramebufferToTGA, BufferThatCannotBeAllocatedWritesNothing)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "an address space limit cannot be set under AddressSanitizer";
    TempDir dir;
    const std::string path = dir.path("big.tga");
    // Set up before the fork, so the child inherits the captured output.
    OutputCapture capture(STDOUT_FILENO);
    // The limit cannot be raised again without privilege once the hard value is lowered, so a
    // child process takes it and the test process keeps its memory.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Soft and hard limit of 1 GiB, well below the 2.7 GB that 30000 x 30000 x 3 bytes need.
        const rlimit limit = {rlim_t(1) << 30, rlim_t(1) << 30};
        setrlimit(RLIMIT_AS, &limit);
        SaveFramebufferToTGA(path.c_str(), 0, 0, 30000, 30000);  // 2.7 GB of pixels
        // _exit does not flush stdio, so the message would be lost without this. It also skips
        // destructors and exit handlers, leaving the temporary folder and GoogleTest's state to
        // the parent.
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    // Waits before the text is read, so the child's output is complete.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal, as after a write through a null pointer, fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(capture.text(), "could not allocate 30000 x 30000 pixels to capture into " + path + "\n");
    EXPECT_TRUE(readFile(path).empty());
}

struct RoundTrip {
    short width, height;
    unsigned char depth;
};

void PrintTo(const RoundTrip &shape, std::ostream *out)
{
    *out << shape.width << " x " << shape.height << " at " << int(shape.depth) << " bits";
}

class WriteThenRead : public testing::TestWithParam<RoundTrip> {};

TEST_P(WriteThenRead, GivesTheSameBuffer)
{
    const RoundTrip shape = GetParam();
    TempDir dir;
    const std::string path = dir.path("round.tga");
    const Bytes pixels = pattern(size_t(shape.width) * shape.height * (shape.depth / 8));
    ASSERT_EQ(SaveDataToTGA(path.c_str(), shape.width, shape.height, shape.depth, pixels.data()), 0);
    TextureData texture{};
    ASSERT_EQ(PictorTextureData(path.c_str(), &texture), 1);
    EXPECT_EQ(texture.width, GLuint(shape.width));
    EXPECT_EQ(texture.height, GLuint(shape.height));
    EXPECT_EQ(texture.bpp, GLuint(shape.depth));
    // Equal although the file's channel order differs, since the two exchanges cancel out.
    EXPECT_EQ(Bytes(texture.imageData, texture.imageData + pixels.size()), pixels);
    std::free(texture.imageData);
}

// Covers single pixels, odd widths whose rows are not a multiple of four bytes (301 at 24 bits is
// 903), and a long row of 44000 bytes.
INSTANTIATE_TEST_SUITE_P(Shapes, WriteThenRead,
                         testing::Values(RoundTrip{1, 1, 8}, RoundTrip{7, 3, 8}, RoundTrip{3, 5, 24},
                                         RoundTrip{1, 9, 24}, RoundTrip{5, 4, 32}, RoundTrip{301, 7, 24},
                                         RoundTrip{11000, 2, 32}),
                         [](const testing::TestParamInfo<RoundTrip> &info) {
                             // Gives names such as 301x7_24bit.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
                                    std::to_string(info.param.depth) + "bit";
                         });

}  // namespace
