// Textures and frame-buffer capture with a real OpenGL 3.2 core context.
#include "gl_context.h"
#include "pictor/Pictor.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Base of the GL tests: a context is asked for before the suite and before each test, and every
// test starts with mipmapping on, texture unit 0 active and no 2D texture bound to it. Other GL
// state is not reset here, so a test that changes pixel-store settings, the scissor or framebuffer
// bindings puts them back itself.
class PictorGL : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testGLContextCreate(64, 64)); }
    static void TearDownTestSuite() { testGLContextDestroy(); }

    void SetUp() override
    {
        // A fatal failure here keeps gtest from running the test body without a context.
        ASSERT_TRUE(testGLContextCreate(64, 64));
        PictorSetMipmapping(1);
        // The unit is chosen first because glBindTexture acts on the active unit; some tests leave
        // unit 1 or 3 active.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void TearDown() override
    {
        // The switch is global, so a test that turned mipmapping off would otherwise pass that on.
        PictorSetMipmapping(1);
        // A GL error left pending by the test or by the library fails the test here, so a test
        // that provokes an error on purpose has to read it first.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // A 5 x 3 image (rows of 5, 15 or 20 bytes: none a multiple of four) written as a TGA file.
    std::string writeImage(unsigned char depth, Bytes *pixels)
    {
        // depth / 8 is the number of bytes per pixel, so the sizes are 15, 45 and 60 bytes.
        const size_t size = 5 * 3 * (depth / 8);
        pixels->resize(size);
        // No two bytes are equal, since 11 is odd and there are fewer than 256 of them, so a
        // shifted row or swapped channel shows. Values wrap: the last of 60 is 59 * 11 + 5 = 654,
        // stored as 142.
        for (size_t i = 0; i < size; ++i)
            (*pixels)[i] = uint8_t(i * 11 + 5);
        const std::string path = dir_.path("image" + std::to_string(depth) + ".tga");
        // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
        // that return void.
        EXPECT_EQ(SaveDataToTGA(path.c_str(), 5, 3, depth, pixels->data()), 0);
        return path;
    }

    // gtest builds a new fixture object for each test, so each has its own folder and can reuse
    // file names.
    TempDir dir_;
};

GLint levelParameter(GLint level, GLenum name)
{
    // Stays -1 if GL rejects the query, which no real size or format equals. A level that does not
    // exist is no error: its width reads as 0. The texture asked about is the one bound to the
    // active unit.
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

GLint textureParameter(GLenum name)
{
    // Asks the texture bound to the active unit, so a test has to call this while the texture it
    // just loaded is still bound.
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint integer(GLenum name)
{
    // Only for state that is a single integer; a name with several values would write past this
    // variable.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// A pixel depth and the GL format expected for it. The one constant is compared with the texture's
// internal format and also used as the transfer format when the pixels are read back.
struct DepthFormat {
    unsigned char depth;
    GLenum format;
};

// gtest finds this overload through the parameter's type and prints it in failure messages instead
// of raw bytes. The cast keeps the depth from printing as a character.
void PrintTo(const DepthFormat &param, std::ostream *out) { *out << int(param.depth) << " bits"; }

class TextureOfDepth : public PictorGL, public testing::WithParamInterface<DepthFormat> {};

// Loads a file from writeImage and compares what GL holds with the pixels that went in, while the
// active unit and unpack alignment have values the load must preserve.
TEST_P(TextureOfDepth, HasTheImagesFormatSizeAndPixels)
{
    const DepthFormat param = GetParam();
    Bytes pixels;
    const std::string path = writeImage(param.depth, &pixels);
    // Neither 8 nor unit 3 is GL's default, so a load that put back the defaults instead of the
    // caller's values would fail. Alignment 8 would also spoil an upload that relied on it: rows
    // of 15 bytes would be taken as 16 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glActiveTexture(GL_TEXTURE3);

    TextureData texture{};
    ASSERT_EQ(PictorTexture(path.c_str(), &texture), 1);
    ASSERT_NE(texture.texID, 0u);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(texture.texID));
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 8);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 5);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), 3);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GLint(param.format));

    // The 16 extra bytes are a guard: they must still be 0xEE after the read, or GL wrote more
    // than the tightly packed image.
    Bytes back(pixels.size() + 16, 0xEE);
    // With the default alignment of 4, rows of 15 bytes would start at 0, 16 and 32 and no longer
    // match the packed pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, param.format, GL_UNSIGNED_BYTE, back.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + long(pixels.size())), pixels);
    EXPECT_EQ(Bytes(back.begin() + long(pixels.size()), back.end()), Bytes(16, 0xEE));
    // The pixel buffer stays with the caller.
    EXPECT_EQ(Bytes(texture.imageData, texture.imageData + pixels.size()), pixels);
    std::free(texture.imageData);
    // Back to GL's default, since SetUp does not reset pixel-store settings.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDeleteTextures(1, &texture.texID);
}

INSTANTIATE_TEST_SUITE_P(Depths, TextureOfDepth,
                         testing::Values(DepthFormat{8, GL_RED}, DepthFormat{24, GL_RGB}, DepthFormat{32, GL_RGBA}),
                         [](const testing::TestParamInfo<DepthFormat> &info) {
                             // The depth is an unsigned char, which to_string promotes to int, so
                             // the name is "24bit" and not a character.
                             return std::to_string(info.param.depth) + "bit";
                         });

TEST_F(PictorGL, MipmappingOnBuildsLevelsAndFiltersWithThem)
{
    Bytes pixels;
    const std::string path = writeImage(24, &pixels);
    TextureData texture{};
    ASSERT_EQ(PictorTexture(path.c_str(), &texture), 1);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // Each level is half the one above, rounded down: a width of 5 gives 2, then 1.
    EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(levelParameter(2, GL_TEXTURE_WIDTH), 1);
    std::free(texture.imageData);
    glDeleteTextures(1, &texture.texID);
}

TEST_F(PictorGL, MipmappingOffKeepsLinearAndOneLevel)
{
    Bytes pixels;
    const std::string path = writeImage(32, &pixels);
    // Comes before the load because the filter and the levels are settled while the texture is
    // made; TearDown turns the switch on again.
    PictorSetMipmapping(0);
    EXPECT_EQ(gMipmap, 0);
    TextureData texture{};
    ASSERT_EQ(PictorTexture(path.c_str(), &texture), 1);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // Width 0 means that level 1 was never defined.
    EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 0);
    std::free(texture.imageData);
    glDeleteTextures(1, &texture.texID);
}

TEST_F(PictorGL, FailedLoadMakesNoTexture)
{
    // With a texture of the test's own bound, a failed load that bound something else, or unbound
    // it to 0, is noticed below.
    GLuint bound = 0;
    glGenTextures(1, &bound);
    glBindTexture(GL_TEXTURE_2D, bound);
    TextureData texture{};
    const std::string path = dir_.path("missing.tga");
    // Started just before the load, so the captured text holds the load's message alone and can be
    // compared whole.
    OutputCapture capture(STDOUT_FILENO);
    EXPECT_EQ(PictorTexture(path.c_str(), &texture), 0);
    EXPECT_EQ(capture.text(), "could not open file " + path + "\n");
    EXPECT_EQ(texture.texID, 0u);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(bound));
    glDeleteTextures(1, &bound);
}

TEST_F(PictorGL, SimpleLoadGivesABoundTextureOrZero)
{
    Bytes pixels;
    const std::string path = writeImage(8, &pixels);
    // A unit other than the one SetUp selects, so the binding is checked where the caller was
    // working.
    glActiveTexture(GL_TEXTURE1);
    GLuint tex = 0;
    PictorTextureSimple(path.c_str(), &tex);
    ASSERT_NE(tex, 0u);
    EXPECT_TRUE(glIsTexture(tex));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(tex));
    // Deleting a bound texture also sets its binding in the current context back to 0. This call
    // hands out no pixel buffer, so there is nothing else to release.
    glDeleteTextures(1, &tex);

    const std::string missing = dir_.path("missing.tga");
    // A value other than 0, so the 0 expected below can only have been written by the failed load.
    tex = 77;
    OutputCapture capture(STDOUT_FILENO);
    PictorTextureSimple(missing.c_str(), &tex);
    EXPECT_EQ(capture.text(), "could not open file " + missing + "\n");
    EXPECT_EQ(tex, 0u);
}

TEST_F(PictorGL, FramebufferCaptureAtAnOddWidthReadsBack)
{
    // A known colour everywhere, another one in the bottom row of the captured rectangle.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // glClear respects the scissor, so the second colour reaches only row 1, columns 2 to 6: the
    // bottom row of the 5 x 2 rectangle captured from (2, 1).
    glScissor(2, 1, 5, 1);
    glClearColor(1.0f, 0.0f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Switched off again because the scissor would also limit the clears of later tests.
    glDisable(GL_SCISSOR_TEST);
    // Under alignment 8 a row of 15 bytes takes up 16, so a capture that used the caller's setting
    // would give padded rows. The setting must still be 8 afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    const std::string path = dir_.path("frame.tga");
    OutputCapture capture(STDOUT_FILENO);
    SaveFramebufferToTGA(path.c_str(), 2, 1, 5, 2);
    EXPECT_EQ(capture.text(), "SaveDataToTGA returned 0\n");
    EXPECT_EQ(integer(GL_PACK_ALIGNMENT), 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    const Bytes file = readFile(path);
    // 18 header bytes and two rows of 15, 48 in all: no padding between rows and nothing after the
    // pixels.
    EXPECT_EQ(file.size(), 18u + 5 * 2 * 3);
    TextureData texture{};
    ASSERT_EQ(PictorTextureData(path.c_str(), &texture), 1);
    EXPECT_EQ(texture.width, 5u);
    EXPECT_EQ(texture.height, 2u);
    EXPECT_EQ(texture.bpp, 24u);
    // Colour parts become bytes by multiplying by 255: 0.8 gives 204, and 0.2, 0.4, 0.6 give 51,
    // 102, 153. The bottom row comes first, so the scissored colour leads.
    Bytes expected;
    for (int i = 0; i < 5; ++i)
        expected = concat({expected, {255, 0, 204}});
    for (int i = 0; i < 5; ++i)
        expected = concat({expected, {51, 102, 153}});
    EXPECT_EQ(Bytes(texture.imageData, texture.imageData + expected.size()), expected);
    std::free(texture.imageData);
}

TEST_F(PictorGL, FramebufferCaptureReportsAFileThatDoesNotOpen)
{
    // The folders in the path do not exist, so the file cannot be created; the size is valid, and
    // the code from SaveDataToTGA ends up in the printed line.
    const std::string path = dir_.path("no/such/folder.tga");
    OutputCapture capture(STDOUT_FILENO);
    SaveFramebufferToTGA(path.c_str(), 0, 0, 3, 3);
    EXPECT_EQ(capture.text(), "SaveDataToTGA returned -5\n");
}

TEST_F(PictorGL, FramebufferCaptureOfAnImpossibleSizeWritesNothing)
{
    const std::string path = dir_.path("never.tga");
    OutputCapture capture(STDOUT_FILENO);
    // A negative width has no meaning, and 70000 is more than the 65535 that the header's two-byte
    // width can hold. Both go to the same path, so a file made by either call would be found
    // below.
    SaveFramebufferToTGA(path.c_str(), 0, 0, -3, 2);
    SaveFramebufferToTGA(path.c_str(), 0, 0, 70000, 1);
    EXPECT_EQ(capture.text(), "cannot capture -3 x 2 pixels into " + path + "\n" +
                                  "cannot capture 70000 x 1 pixels into " + path + "\n");
    // readFile also gives an empty vector for a file that is not there.
    EXPECT_TRUE(readFile(path).empty());
}

// Every pixel-store parameter of a 2D transfer, for both directions, and the two pixel buffer bindings.
const GLenum kPixelState[] = {GL_PACK_SWAP_BYTES,
                              GL_PACK_LSB_FIRST,
                              GL_PACK_ROW_LENGTH,
                              GL_PACK_IMAGE_HEIGHT,
                              GL_PACK_SKIP_ROWS,
                              GL_PACK_SKIP_PIXELS,
                              GL_PACK_SKIP_IMAGES,
                              GL_PACK_ALIGNMENT,
                              GL_UNPACK_SWAP_BYTES,
                              GL_UNPACK_LSB_FIRST,
                              GL_UNPACK_ROW_LENGTH,
                              GL_UNPACK_IMAGE_HEIGHT,
                              GL_UNPACK_SKIP_ROWS,
                              GL_UNPACK_SKIP_PIXELS,
                              GL_UNPACK_SKIP_IMAGES,
                              GL_UNPACK_ALIGNMENT,
                              GL_PIXEL_PACK_BUFFER_BINDING,
                              GL_PIXEL_UNPACK_BUFFER_BINDING};

std::vector<GLint> pixelState()
{
    // Values stand in the order of kPixelState, so two snapshots can be compared with one ==.
    std::vector<GLint> values;
    for (GLenum name : kPixelState)
        values.push_back(integer(name));
    return values;
}

// What GL starts with.
void resetPixelState()
{
    for (GLenum name : kPixelState) {
        // The two bindings share the table so that they are compared along with the settings, but
        // glPixelStorei does not accept them; they are reset by binding buffer 0. Of the others,
        // only the alignments start at 4, the rest at 0.
        if (name == GL_PIXEL_PACK_BUFFER_BINDING)
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        else if (name == GL_PIXEL_UNPACK_BUFFER_BINDING)
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        else
            glPixelStorei(name, name == GL_PACK_ALIGNMENT || name == GL_UNPACK_ALIGNMENT ? 4 : 0);
    }
}

// Pixel-store settings and bound pixel buffers a caller may have left from work of its own.
struct CallerPixelState {
    // Used as the test's name suffix, so it may hold only letters, digits and underscores and has
    // to be unique in its suite.
    const char *name;
    // Pairs of a glPixelStorei parameter and its value, applied in order.
    std::vector<std::pair<GLenum, GLint>> settings;
    // When a pack or unpack buffer is bound, GL takes the pointer given to a transfer as an offset
    // into that buffer and not as an address in memory.
    bool boundBuffers;
};

void PrintTo(const CallerPixelState &state, std::ostream *out) { *out << state.name; }

class WithCallersPixelState : public PictorGL, public testing::WithParamInterface<CallerPixelState> {};

// A 3 x 3 rectangle at (1, 1) with a colour of its own in every pixel; its pixels, bottom row first.
Bytes clearNinePixels()
{
    Bytes pixels;
    glEnable(GL_SCISSOR_TEST);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Red tells the column, green the row and blue the pixel's number, so a misplaced
            // pixel can be traced. Row 1, column 2 is 170, 90, 125.
            const Bytes colour = {uint8_t(10 + 80 * column), uint8_t(20 + 70 * row),
                                  uint8_t(200 - 15 * (3 * row + column))};
            // A scissor of one pixel turns each clear into the drawing of a single pixel, with no
            // shader or geometry needed.
            glScissor(1 + column, 1 + row, 1, 1);
            glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            pixels = concat({pixels, colour});
        }
    }
    glDisable(GL_SCISSOR_TEST);
    return pixels;
}

// The frame and the source file are made under default settings, the caller's state is then set
// for the capture and the upload alone, and the results are checked after a reset. A wrong pixel
// therefore comes from one of those two calls.
TEST_P(WithCallersPixelState, CaptureAndUploadGiveTheRightPixelsAndLeaveItAlone)
{
    const CallerPixelState state = GetParam();
    const Bytes framePixels = clearNinePixels();
    Bytes imagePixels;
    // 27 bytes are 3 x 3 pixels of 3 bytes; the values run from 1 to 235 without a repeat.
    for (uint8_t i = 0; i < 27; ++i)
        imagePixels.push_back(uint8_t(i * 9 + 1));
    const std::string imagePath = dir_.path("nine.tga");
    ASSERT_EQ(SaveDataToTGA(imagePath.c_str(), 3, 3, 24, imagePixels.data()), 0);

    for (const auto &setting : state.settings)
        glPixelStorei(setting.first, setting.second);
    // Names stay 0 when no buffers are asked for, and glDeleteBuffers ignores 0, so the clean-up
    // needs no condition.
    GLuint buffers[2] = {0, 0};
    if (state.boundBuffers) {
        glGenBuffers(2, buffers);
        // The filler makes the buffers' contents differ from both pictures, so pixels taken from a
        // buffer instead of memory would not match.
        const Bytes filler(4096, 0x55);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[0]);
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(filler.size()), filler.data(), GL_STREAM_READ);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[1]);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(filler.size()), filler.data(), GL_STREAM_DRAW);
    }
    // Taken after all settings and bindings are in place; both calls below are held to this one
    // snapshot.
    const std::vector<GLint> before = pixelState();

    const std::string capturePath = dir_.path("capture.tga");
    OutputCapture capture(STDOUT_FILENO);
    SaveFramebufferToTGA(capturePath.c_str(), 1, 1, 3, 3);
    EXPECT_EQ(capture.text(), "SaveDataToTGA returned 0\n");
    // Compared after each call separately, so a failure tells whether the capture or the upload
    // changed the state.
    EXPECT_EQ(pixelState(), before) << "after the capture";
    GLuint tex = 0;
    PictorTextureSimple(imagePath.c_str(), &tex);
    ASSERT_NE(tex, 0u);
    EXPECT_EQ(pixelState(), before) << "after the upload";

    // Has to come before the read-back below, since glGetTexImage obeys the same pack settings and
    // pack buffer that are under test.
    resetPixelState();
    glDeleteBuffers(2, buffers);
    TextureData captured{};
    ASSERT_EQ(PictorTextureData(capturePath.c_str(), &captured), 1);
    EXPECT_EQ(Bytes(captured.imageData, captured.imageData + framePixels.size()), framePixels);
    std::free(captured.imageData);
    // 0xEE does not occur in imagePixels, so a byte that GL left unwritten cannot pass for a right
    // one.
    Bytes uploaded(imagePixels.size(), 0xEE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads the texture that PictorTextureSimple left bound.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, uploaded.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(uploaded, imagePixels);
    glDeleteTextures(1, &tex);
}

// The first four cases change one kind of state each, so a failure points at its cause; the last
// combines them. There a pack row length of 7 and alignment 8 put rows 7 * 3 = 21, rounded up to
// 24, bytes apart, where the packed picture has 9.
INSTANTIATE_TEST_SUITE_P(
    Settings, WithCallersPixelState,
    testing::Values(CallerPixelState{"RowLength", {{GL_PACK_ROW_LENGTH, 64}, {GL_UNPACK_ROW_LENGTH, 64}}, false},
                    CallerPixelState{"SkipRows", {{GL_PACK_SKIP_ROWS, 2}, {GL_UNPACK_SKIP_ROWS, 2}}, false},
                    CallerPixelState{"SkipPixels", {{GL_PACK_SKIP_PIXELS, 3}, {GL_UNPACK_SKIP_PIXELS, 3}}, false},
                    CallerPixelState{"BoundPixelBuffers", {}, true},
                    CallerPixelState{"AllAtOnce",
                                     {{GL_PACK_SWAP_BYTES, 1},
                                      {GL_PACK_LSB_FIRST, 1},
                                      {GL_PACK_ROW_LENGTH, 7},
                                      {GL_PACK_IMAGE_HEIGHT, 5},
                                      {GL_PACK_SKIP_ROWS, 1},
                                      {GL_PACK_SKIP_PIXELS, 2},
                                      {GL_PACK_SKIP_IMAGES, 1},
                                      {GL_PACK_ALIGNMENT, 8},
                                      {GL_UNPACK_SWAP_BYTES, 1},
                                      {GL_UNPACK_LSB_FIRST, 1},
                                      {GL_UNPACK_ROW_LENGTH, 7},
                                      {GL_UNPACK_IMAGE_HEIGHT, 5},
                                      {GL_UNPACK_SKIP_ROWS, 1},
                                      {GL_UNPACK_SKIP_PIXELS, 2},
                                      {GL_UNPACK_SKIP_IMAGES, 1},
                                      {GL_UNPACK_ALIGNMENT, 2}},
                                     true}),
    [](const testing::TestParamInfo<CallerPixelState> &info) { return std::string(info.param.name); });

// A framebuffer object with one colour renderbuffer, or with none when format is 0.
struct Framebuffer {
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
};

// Gives back an object that is not bound anywhere, so the caller decides whether it serves for
// reading, drawing or both. Storage is 16 x 16, the size the expected pixels of CaptureBeyond
// count on.
Framebuffer makeFramebuffer(GLenum format, GLsizei samples)
{
    Framebuffer made;
    glGenFramebuffers(1, &made.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
    if (format != 0) {
        glGenRenderbuffers(1, &made.renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, made.renderbuffer);
        // With 0 samples this call makes ordinary single-sampled storage, so one path covers both
        // kinds.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, 16, 16);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made.renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    // GL_FRAMEBUFFER stands for the read and the draw binding together, so both return to the
    // default framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return made;
}

void deleteFramebuffer(Framebuffer *made)
{
    // GL ignores the name 0 in both calls, which covers an object made without a renderbuffer.
    glDeleteFramebuffers(1, &made->framebuffer);
    glDeleteRenderbuffers(1, &made->renderbuffer);
}

// One reason why a read framebuffer cannot be captured, how to set it up, and the words the
// capture has to print for it.
struct UnreadableFramebuffer {
    const char *name;
    GLenum format;
    GLsizei samples;
    // When false, drawing stays on the default framebuffer and the two bindings differ, so a check
    // that looked at the draw framebuffer would miss the fault.
    bool boundForDrawingToo;
    bool noReadBuffer;
    // The end of the expected line, following "the read framebuffer ".
    const char *reason;
};

void PrintTo(const UnreadableFramebuffer &source, std::ostream *out) { *out << source.name; }

class CaptureFrom : public PictorGL, public testing::WithParamInterface<UnreadableFramebuffer> {};

TEST_P(CaptureFrom, AnUnreadableFramebufferWritesNoFileAndSaysWhy)
{
    const UnreadableFramebuffer source = GetParam();
    Framebuffer made = makeFramebuffer(source.format, source.samples);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, made.framebuffer);
    if (source.boundForDrawingToo)
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, made.framebuffer);
    // The read buffer belongs to the framebuffer bound for reading, so this comes after the
    // binding and vanishes when the object is deleted.
    if (source.noReadBuffer)
        glReadBuffer(GL_NONE);
    // Recorded and not assumed, because it is the object in one case and the default framebuffer
    // in the others.
    const GLint drawBinding = integer(GL_DRAW_FRAMEBUFFER_BINDING);
    // The caller's pending error stays for the caller to see.
    glEnable(GL_TEXTURE_2D);

    const std::string path = dir_.path("unread.tga");
    OutputCapture capture(STDOUT_FILENO);
    SaveFramebufferToTGA(path.c_str(), 0, 0, 3, 3);
    EXPECT_EQ(capture.text(), "cannot capture into " + path + ": the read framebuffer " + source.reason + "\n");
    EXPECT_TRUE(readFile(path).empty());
    // The error comes from glEnable above: GL_TEXTURE_2D is not a capability in a core context.
    // The capture must neither clear it nor take it for its own, and reading it here leaves none
    // for TearDown.
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(integer(GL_READ_FRAMEBUFFER_BINDING), GLint(made.framebuffer));
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), drawBinding);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteFramebuffer(&made);
}

// Format 0 gives an object without attachments, which GL calls incomplete. The integer case is
// complete and single-sampled, so only its colour type stands in the way.
INSTANTIATE_TEST_SUITE_P(
    Sources, CaptureFrom,
    testing::Values(UnreadableFramebuffer{"MultisampledForReadingOnly", GL_RGBA8, 4, false, false, "is multisampled"},
                    UnreadableFramebuffer{"MultisampledForBoth", GL_RGBA8, 4, true, false, "is multisampled"},
                    UnreadableFramebuffer{"WithoutAttachments", 0, 0, false, false, "is incomplete"},
                    UnreadableFramebuffer{"ReadBufferNone", GL_RGBA8, 0, false, true, "has no colour buffer to read"},
                    UnreadableFramebuffer{"IntegerColours", GL_RGBA8UI, 0, false, false, "holds integer colours"}),
    [](const testing::TestParamInfo<UnreadableFramebuffer> &info) { return std::string(info.param.name); });

// The check of the read framebuffer leaves a readable one, and the draw framebuffer, as they were.
TEST_F(PictorGL, FramebufferObjectBoundForReadingOnlyIsCaptured)
{
    Framebuffer made = makeFramebuffer(GL_RGBA8, 0);
    // Bound for both uses first, because a clear goes to the draw framebuffer; drawing then
    // returns to the default one and the object stays bound for reading only.
    glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
    glClearColor(0.0f, 0.6f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);

    const std::string path = dir_.path("object.tga");
    OutputCapture capture(STDOUT_FILENO);
    SaveFramebufferToTGA(path.c_str(), 0, 0, 3, 1);
    EXPECT_EQ(capture.text(), "SaveDataToTGA returned 0\n");
    EXPECT_EQ(integer(GL_READ_FRAMEBUFFER_BINDING), GLint(made.framebuffer));
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    TextureData texture{};
    ASSERT_EQ(PictorTextureData(path.c_str(), &texture), 1);
    // One row of three pixels, 9 bytes: 0.6 gives 153 and 0.2 gives 51.
    EXPECT_EQ(Bytes(texture.imageData, texture.imageData + 9), (Bytes{0, 153, 51, 0, 153, 51, 0, 153, 51}));
    std::free(texture.imageData);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteFramebuffer(&made);
}

// ---- captures reaching beyond the framebuffer ----

struct OutsideRectangle {
    const char *name;
    // Lower-left corner, which may be negative, then width and height, all in framebuffer pixels.
    GLint x, y, w, h;
};

void PrintTo(const OutsideRectangle &rectangle, std::ostream *out) { *out << rectangle.name; }

class CaptureBeyond : public PictorGL, public testing::WithParamInterface<OutsideRectangle> {};

// A freed block full of a marker, where the next allocation of that size is likely to land.
void leaveHeapDirty(size_t size)
{
    // Seen from outside, so that the compiler keeps the fill of a block it frees at once.
    static void *volatile seen;
    // A multiplication by 3 in the caller gives the size of a packed picture: 32 x 32 pixels make
    // 3072 bytes.
    void *block = std::malloc(size);
    std::memset(block, 0xA5, size);
    seen = block;
    std::free(seen);
}

// Pixels outside the 16 x 16 framebuffer are saved as zero, never as what the heap held.
TEST_P(CaptureBeyond, TheFramebufferSavesZeroOutsideIt)
{
    const OutsideRectangle r = GetParam();
    Framebuffer made = makeFramebuffer(GL_RGBA8, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const std::string path = dir_.path("beyond.tga");
    OutputCapture capture(STDOUT_FILENO);
    // Done right before the capture, after the path and the output capture have made their own
    // allocations, so that the freed block is still there to be reused.
    leaveHeapDirty(size_t(r.w) * r.h * 3);
    SaveFramebufferToTGA(path.c_str(), r.x, r.y, r.w, r.h);
    EXPECT_EQ(capture.text(), "SaveDataToTGA returned 0\n");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteFramebuffer(&made);

    Bytes expected;
    // Walks the rectangle in framebuffer coordinates from the bottom row up, the order of the
    // saved pixels. From (-8, -8) with 16 x 16, only rows and columns 0 to 7 are inside, which is
    // the upper right quarter.
    for (GLint row = r.y; row < r.y + r.h; ++row)
        for (GLint column = r.x; column < r.x + r.w; ++column) {
            const bool inside = row >= 0 && row < 16 && column >= 0 && column < 16;
            expected = concat({expected, inside ? Bytes{51, 102, 153} : Bytes{0, 0, 0}});
        }
    TextureData texture{};
    ASSERT_EQ(PictorTextureData(path.c_str(), &texture), 1);
    // Fatal, because the next line reads expected.size() bytes from the image and must not run
    // past a smaller one.
    ASSERT_EQ(texture.width * texture.height * 3, expected.size());
    EXPECT_EQ(Bytes(texture.imageData, texture.imageData + expected.size()), expected);
    std::free(texture.imageData);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, CaptureBeyond,
                         testing::Values(OutsideRectangle{"LargerThanIt", 0, 0, 32, 32},
                                         OutsideRectangle{"BelowAndLeftOfIt", -8, -8, 16, 16},
                                         OutsideRectangle{"WhollyOutside", 100, 100, 8, 8}),
                         [](const testing::TestParamInfo<OutsideRectangle> &info) {
                             return std::string(info.param.name);
                         });

// ---- pictures GL cannot take as a texture ----

struct SidesCase {
    const char *name;
    int extraWidth, extraHeight;  // beyond GL_MAX_TEXTURE_SIZE, or 0 for a side of 1
    // 3 for uncompressed or 11 for run-length, both with one byte of grey per pixel.
    uint8_t imageType;
    bool loads;
};

void PrintTo(const SidesCase &sides, std::ostream *out) { *out << sides.name; }

class TextureOfSides : public PictorGL, public testing::WithParamInterface<SidesCase> {};

// A picture with a side beyond what GL takes is refused with a line before it is read, whether the
// file holds its pixels (uncompressed) or declares them in a few bytes (run-length).
TEST_P(TextureOfSides, BeyondTheLargestTextureIsRefusedBeforeReading)
{
    const SidesCase c = GetParam();
    const GLint largest = integer(GL_MAX_TEXTURE_SIZE);
    ASSERT_GT(largest, 0);
    // A TGA side ends at 65535, so with a limit that high no file could go beyond it. Past this
    // check, largest + 1 also fits the uint16_t casts below.
    if (largest + 1 > 0xFFFF)
        GTEST_SKIP() << "GL takes every side a TGA file can hold (" << largest << ")";
    // An extra of 1 gives the limit itself and 2 one pixel more: with a limit of 16384 the sides
    // are 16384 and 16385.
    const uint16_t width = uint16_t(c.extraWidth != 0 ? largest + c.extraWidth - 1 : 1);
    const uint16_t height = uint16_t(c.extraHeight != 0 ? largest + c.extraHeight - 1 : 1);
    TgaHeader header;
    header.imageType = c.imageType;
    header.width = width;
    header.height = height;
    header.depth = 8;
    // The run-length data is a single packet, 128 pixels of value 7, however large the picture is.
    // The file is 20 bytes long, and the case at the limit shows that a picture whose data ends
    // early still loads.
    const Bytes data = c.imageType == 3 ? Bytes(size_t(width) * height, 7) : Bytes{0xFF, 7};
    const std::string path = dir_.path("sides.tga");
    writeFile(path, concat({headerBytes(header), data}));
    GLuint bound = 0;
    glGenTextures(1, &bound);
    glBindTexture(GL_TEXTURE_2D, bound);

    TextureData texture{};
    OutputCapture capture(STDOUT_FILENO);
    const char loaded = PictorTexture(path.c_str(), &texture);
    // Read before the assertions, so that an unexpected refusal can be shown with its message.
    const std::string output = capture.text();
    if (c.loads) {
        ASSERT_EQ(loaded, 1) << output;
        EXPECT_EQ(output, "");
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), width);
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), height);
        std::free(texture.imageData);
        glDeleteTextures(1, &texture.texID);
    } else {
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(output, "texture too large in " + path + ": " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels, at most " + std::to_string(largest) + " a side\n");
        // No buffer is handed out on refusal, so there is nothing to free on this path.
        EXPECT_EQ(texture.imageData, nullptr);
        EXPECT_EQ(texture.texID, 0u);
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(bound));
        GLuint simple = 77;
        // Keeps the second refusal's line out of the test output; its text was compared above.
        OutputCapture quiet(STDOUT_FILENO);
        PictorTextureSimple(path.c_str(), &simple);
        EXPECT_EQ(simple, 0u);
    }
    glDeleteTextures(1, &bound);
}

// The limit is tried from both sides, as width and as height. Both sides beyond it are tried with
// run-length data only: uncompressed, 16385 x 16385 pixels would take over 268 million bytes.
INSTANTIATE_TEST_SUITE_P(Sides, TextureOfSides,
                         testing::Values(SidesCase{"WidthAtTheLimit", 1, 0, 3, true},
                                         SidesCase{"WidthBeyond", 2, 0, 3, false},
                                         SidesCase{"HeightBeyond", 0, 2, 3, false},
                                         SidesCase{"BothBeyondRunLength", 2, 2, 11, false},
                                         SidesCase{"HeightAtTheLimitRunLength", 0, 1, 11, true}),
                         [](const testing::TestParamInfo<SidesCase> &info) { return std::string(info.param.name); });

}  // namespace
