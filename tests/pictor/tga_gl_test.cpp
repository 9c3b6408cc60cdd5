// Textures and frame-buffer capture with a real OpenGL 3.2 core context.
#include "gl_context.h"
#include "pictor/Pictor.h"
#include "pictor_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class PictorGL : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testGLContextCreate(64, 64)); }
    static void TearDownTestSuite() { testGLContextDestroy(); }

    void SetUp() override
    {
        ASSERT_TRUE(testGLContextCreate(64, 64));
        PictorSetMipmapping(1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void TearDown() override
    {
        PictorSetMipmapping(1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // A 5 x 3 image (rows of 5, 15 or 20 bytes: none a multiple of four) written as a TGA file.
    std::string writeImage(unsigned char depth, Bytes *pixels)
    {
        const size_t size = 5 * 3 * (depth / 8);
        pixels->resize(size);
        for (size_t i = 0; i < size; ++i)
            (*pixels)[i] = uint8_t(i * 11 + 5);
        const std::string path = dir_.path("image" + std::to_string(depth) + ".tga");
        EXPECT_EQ(SaveDataToTGA(path.c_str(), 5, 3, depth, pixels->data()), 0);
        return path;
    }

    TempDir dir_;
};

GLint levelParameter(GLint level, GLenum name)
{
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

GLint textureParameter(GLenum name)
{
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

struct DepthFormat {
    unsigned char depth;
    GLenum format;
};

void PrintTo(const DepthFormat &param, std::ostream *out)
{
    *out << int(param.depth) << " bits";
}

class TextureOfDepth : public PictorGL, public testing::WithParamInterface<DepthFormat> {};

TEST_P(TextureOfDepth, HasTheImagesFormatSizeAndPixels)
{
    const DepthFormat param = GetParam();
    Bytes pixels;
    const std::string path = writeImage(param.depth, &pixels);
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

    Bytes back(pixels.size() + 16, 0xEE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, param.format, GL_UNSIGNED_BYTE, back.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + long(pixels.size())), pixels);
    EXPECT_EQ(Bytes(back.begin() + long(pixels.size()), back.end()), Bytes(16, 0xEE));
    // The pixel buffer stays with the caller.
    EXPECT_EQ(Bytes(texture.imageData, texture.imageData + pixels.size()), pixels);
    std::free(texture.imageData);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDeleteTextures(1, &texture.texID);
}

INSTANTIATE_TEST_SUITE_P(Depths, TextureOfDepth,
                         testing::Values(DepthFormat{8, GL_RED}, DepthFormat{24, GL_RGB}, DepthFormat{32, GL_RGBA}),
                         [](const testing::TestParamInfo<DepthFormat> &info) {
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
    EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(levelParameter(2, GL_TEXTURE_WIDTH), 1);
    std::free(texture.imageData);
    glDeleteTextures(1, &texture.texID);
}

TEST_F(PictorGL, MipmappingOffKeepsLinearAndOneLevel)
{
    Bytes pixels;
    const std::string path = writeImage(32, &pixels);
    PictorSetMipmapping(0);
    EXPECT_EQ(gMipmap, 0);
    TextureData texture{};
    ASSERT_EQ(PictorTexture(path.c_str(), &texture), 1);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 0);
    std::free(texture.imageData);
    glDeleteTextures(1, &texture.texID);
}

TEST_F(PictorGL, FailedLoadMakesNoTexture)
{
    GLuint bound = 0;
    glGenTextures(1, &bound);
    glBindTexture(GL_TEXTURE_2D, bound);
    TextureData texture{};
    const std::string path = dir_.path("missing.tga");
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
    glActiveTexture(GL_TEXTURE1);
    GLuint tex = 0;
    PictorTextureSimple(path.c_str(), &tex);
    ASSERT_NE(tex, 0u);
    EXPECT_TRUE(glIsTexture(tex));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(tex));
    glDeleteTextures(1, &tex);

    const std::string missing = dir_.path("missing.tga");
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
    glScissor(2, 1, 5, 1);
    glClearColor(1.0f, 0.0f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    const std::string path = dir_.path("frame.tga");
    OutputCapture capture(STDOUT_FILENO);
    SaveFramebufferToTGA(path.c_str(), 2, 1, 5, 2);
    EXPECT_EQ(capture.text(), "SaveDataToTGA returned 0\n");
    EXPECT_EQ(integer(GL_PACK_ALIGNMENT), 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    const Bytes file = readFile(path);
    EXPECT_EQ(file.size(), 18u + 5 * 2 * 3);
    TextureData texture{};
    ASSERT_EQ(PictorTextureData(path.c_str(), &texture), 1);
    EXPECT_EQ(texture.width, 5u);
    EXPECT_EQ(texture.height, 2u);
    EXPECT_EQ(texture.bpp, 24u);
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
    const std::string path = dir_.path("no/such/folder.tga");
    OutputCapture capture(STDOUT_FILENO);
    SaveFramebufferToTGA(path.c_str(), 0, 0, 3, 3);
    EXPECT_EQ(capture.text(), "SaveDataToTGA returned -5\n");
}

TEST_F(PictorGL, FramebufferCaptureOfAnImpossibleSizeWritesNothing)
{
    const std::string path = dir_.path("never.tga");
    OutputCapture capture(STDOUT_FILENO);
    SaveFramebufferToTGA(path.c_str(), 0, 0, -3, 2);
    SaveFramebufferToTGA(path.c_str(), 0, 0, 70000, 1);
    EXPECT_EQ(capture.text(), "cannot capture -3 x 2 pixels into " + path + "\n" +
                                    "cannot capture 70000 x 1 pixels into " + path + "\n");
    EXPECT_TRUE(readFile(path).empty());
}

}  // namespace
