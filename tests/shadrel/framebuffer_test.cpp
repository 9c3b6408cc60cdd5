// initFBO, initFBO2 and useFBO on real Mesa framebuffers.
#include "support.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The record is C heap memory, so it is released with free and not delete. Only the record goes:
// the GL names stored in it are not deleted here.
struct FreeRecord {
    void operator()(FBOstruct *fbo) const { std::free(fbo); }
};
using FBO = std::unique_ptr<FBOstruct, FreeRecord>;

// Builds an FBO with its lines kept out of the test log.
template <typename Make>
FBO make(Make makeRecord)
{
    // Descriptor 2 is standard error. The capture is opened before the constructor runs and lasts
    // until the record is in its owner, and its text is dropped.
    OutputCapture err(2);
    return FBO(makeRecord());
}

// Asks about one attachment point of a framebuffer and leaves framebuffer 0 bound. Tests that
// check which framebuffer a constructor left bound must therefore do so before calling this. The
// -1 start value shows up in the comparison if GL rejects the query and writes nothing.
GLint attachment(GLuint framebuffer, GLenum point, GLenum name)
{
    GLint value = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, name, &value);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return value;
}

// Leaves the texture bound on the active unit, so a check of GL_TEXTURE_BINDING_2D has to come
// before the first call.
GLint textureLevel(GLuint texture, GLenum name)
{
    GLint value = -1;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

GLint textureParameter(GLuint texture, GLenum name)
{
    GLint value = -1;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Leaves the renderbuffer bound, so GL_RENDERBUFFER_BINDING has to be checked before the first
// call.
GLint renderbufferParameter(GLuint renderbuffer, GLenum name)
{
    GLint value = -1;
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    return value;
}

std::string number(GLuint name) { return std::to_string(name); }

// Leaves the screen as the target with the given viewport.
void screenViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    // The viewport belongs to the context and not to a framebuffer, so binding 0 does not bring an
    // earlier screen viewport back. Both have to be set for a known starting point.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(x, y, w, h);
}

// ---- constructors ---------------------------------------------------------------

using InitFBO = GLTest;

TEST_F(InitFBO, FloatColourTextureAndDepthRenderbuffer)
{
    // With some other framebuffer bound at the start, a binding of 0 after the constructor can
    // only be the constructor's doing.
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);

    OutputCapture err(2);
    FBO fbo(initFBO(48, 24, 0));
    const std::string printed = err.text();
    ASSERT_NE(fbo, nullptr);
    EXPECT_EQ(printed, number(fbo->texid) + " \nFramebuffer object " + number(fbo->fb) + "\n");
    EXPECT_EQ(fbo->width, 48);
    EXPECT_EQ(fbo->height, 24);
    EXPECT_EQ(fbo->depth, 0u);

    // The screen is the target afterwards, not the framebuffer bound before.
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    // The bindings are read before any of the attachment, texture or renderbuffer helpers run,
    // because those helpers change them.
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(fbo->texid));
    EXPECT_EQ(integerState(GL_RENDERBUFFER_BINDING), static_cast<GLint>(fbo->rb));

    // Colour must be a texture, so that a later pass can sample it. Depth is a renderbuffer here,
    // which is why the record's depth texture name is 0.
    EXPECT_EQ(attachment(fbo->fb, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_TEXTURE);
    EXPECT_EQ(attachment(fbo->fb, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(fbo->texid));
    EXPECT_EQ(attachment(fbo->fb, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_RENDERBUFFER);
    EXPECT_EQ(attachment(fbo->fb, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(fbo->rb));

    EXPECT_EQ(textureLevel(fbo->texid, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F);
    EXPECT_EQ(textureLevel(fbo->texid, GL_TEXTURE_WIDTH), 48);
    EXPECT_EQ(textureLevel(fbo->texid, GL_TEXTURE_HEIGHT), 24);
    EXPECT_EQ(textureParameter(fbo->texid, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(fbo->texid, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(renderbufferParameter(fbo->rb, GL_RENDERBUFFER_INTERNAL_FORMAT), GL_DEPTH_COMPONENT24);
    EXPECT_EQ(renderbufferParameter(fbo->rb, GL_RENDERBUFFER_WIDTH), 48);
    EXPECT_EQ(renderbufferParameter(fbo->rb, GL_RENDERBUFFER_HEIGHT), 24);
    glDeleteFramebuffers(1, &other);
}

TEST_F(InitFBO, Rgba8WithoutDepthTextureHasNoDepthBuffer)
{
    OutputCapture err(2);
    // The third argument is the filter method and the fourth asks for a depth texture. With 0
    // there, the depth attachment stays empty and the colour texture is still bound at the end.
    FBO fbo(initFBO2(20, 10, 1, 0));
    const std::string printed = err.text();
    ASSERT_NE(fbo, nullptr);
    EXPECT_EQ(printed, number(fbo->texid) + " \nFramebuffer object " + number(fbo->fb) + "\n");
    EXPECT_EQ(fbo->depth, 0u);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(fbo->texid));
    EXPECT_EQ(integerState(GL_RENDERBUFFER_BINDING), static_cast<GLint>(fbo->rb));

    EXPECT_EQ(attachment(fbo->fb, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(fbo->texid));
    EXPECT_EQ(attachment(fbo->fb, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
    EXPECT_EQ(textureLevel(fbo->texid, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    EXPECT_EQ(textureLevel(fbo->texid, GL_TEXTURE_WIDTH), 20);
    // The renderbuffer exists (it was bound) but has no storage.
    EXPECT_EQ(glIsRenderbuffer(fbo->rb), GL_TRUE);
    // A renderbuffer that was never given storage reports a width of 0, its initial value.
    EXPECT_EQ(renderbufferParameter(fbo->rb, GL_RENDERBUFFER_WIDTH), 0);
}

TEST_F(InitFBO, Rgba8WithDepthTexture)
{
    OutputCapture err(2);
    FBO fbo(initFBO2(16, 8, 0, 1));
    const std::string printed = err.text();
    ASSERT_NE(fbo, nullptr);
    ASSERT_NE(fbo->depth, 0u);
    // Asking for a depth texture adds a line of its own between the colour texture's name and the
    // framebuffer's.
    EXPECT_EQ(printed, number(fbo->texid) + " \ndepthtexture: " + number(fbo->depth) + "\nFramebuffer object " +
                           number(fbo->fb) + "\n");
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    // Unlike the variant without a depth texture, which leaves the colour texture bound, this path
    // ends with no texture bound.
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), 0);

    EXPECT_EQ(attachment(fbo->fb, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_TEXTURE);
    EXPECT_EQ(attachment(fbo->fb, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(fbo->depth));
    // The depth texture has 16 bits, while initFBO's renderbuffer has 24, so the two constructors
    // differ in depth precision.
    EXPECT_EQ(textureLevel(fbo->depth, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT16);
    EXPECT_EQ(textureLevel(fbo->depth, GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(textureLevel(fbo->depth, GL_TEXTURE_HEIGHT), 8);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T})
        EXPECT_EQ(textureParameter(fbo->depth, wrap), GL_CLAMP_TO_EDGE);
    for (GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER})
        EXPECT_EQ(textureParameter(fbo->depth, filter), GL_LINEAR);
    EXPECT_EQ(textureLevel(fbo->texid, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
}

TEST_F(InitFBO, FilterIsNearestOnlyForMethodZero)
{
    struct Case {
        int method;
        GLint filter;
    };
    // 2 and -1 show that the choice is zero against everything else. A test for method == 1 or
    // method > 0 would give one of them GL_NEAREST.
    const Case cases[] = {{0, GL_NEAREST}, {1, GL_LINEAR}, {2, GL_LINEAR}, {-1, GL_LINEAR}};
    for (const Case &c : cases) {
        FBO first = make([&] { return initFBO(4, 4, c.method); });
        // The depth texture is asked for as well, to show that its creation does not disturb the
        // colour texture's filter.
        FBO second = make([&] { return initFBO2(4, 4, c.method, 1); });
        for (const FBOstruct *fbo : {first.get(), second.get()}) {
            ASSERT_NE(fbo, nullptr);
            EXPECT_EQ(textureParameter(fbo->texid, GL_TEXTURE_MAG_FILTER), c.filter) << c.method;
            EXPECT_EQ(textureParameter(fbo->texid, GL_TEXTURE_MIN_FILTER), c.filter) << c.method;
        }
    }
}

TEST_F(InitFBO, IncompleteFramebufferIsReportedAndReturned)
{
    for (bool second : {false, true}) {
        OutputCapture err(2);
        // Zero is within the permitted range of sides, so no refusal is printed. An attached image
        // without width or height makes the framebuffer incomplete, though, and the caller still
        // gets a record, with the complaint printed between the two usual lines.
        FBO fbo(second ? initFBO2(0, 0, 0, 0) : initFBO(0, 0, 0));
        const std::string printed = err.text();
        ASSERT_NE(fbo, nullptr);
        EXPECT_EQ(printed,
                  number(fbo->texid) + " \nFramebuffer not complete\nFramebuffer object " + number(fbo->fb) + "\n");
        EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    }
}

// Mesa's glTexImage2D smashes its stack on sides far beyond its limit, so the
// constructors must refuse them before any GL call that allocates.
TEST_F(InitFBO, SidesBeyondTheGLLimitsAreRefusedBeforeAnyAllocation)
{
    // The smaller limit counts, because initFBO uses the same sides for a texture and for a
    // renderbuffer. initFBO2 is expected to quote the same number.
    const GLint limit = std::min(integerState(GL_MAX_TEXTURE_SIZE), integerState(GL_MAX_RENDERBUFFER_SIZE));
    const int huge = 33554432;
    // Covers a bad width alone, a bad height alone and both together, from one past the limit up
    // to INT_MAX, and negative sides down to INT_MIN. The good side of a pair is small, so the
    // refusal can only be due to the other.
    const std::array<int, 2> sides[] = {{huge, 1},      {1, huge}, {INT_MAX, INT_MAX}, {INT_MAX, 4}, {limit + 1, 4},
                                        {4, limit + 1}, {-1, 4},   {4, INT_MIN}};
    GLuint callers = 0;
    glGenFramebuffers(1, &callers);
    for (const auto &side : sides) {
        for (bool second : {false, true}) {
            const char *constructor = second ? "initFBO2" : "initFBO";
            SCOPED_TRACE(std::string(constructor) + " " + std::to_string(side[0]) + " x " + std::to_string(side[1]));
            // Any GL object made would take the next free name; every constructor ends by binding 0.
            GLuint before = 0;
            // Takes the next free texture name as a marker. If it is 7 and the constructor makes
            // no texture, the name taken afterwards is 8; had the constructor taken one colour
            // texture, it would be 9.
            glGenTextures(1, &before);
            glBindFramebuffer(GL_FRAMEBUFFER, callers);
            OutputCapture err(2);
            FBO fbo(second ? initFBO2(side[0], side[1], 0, 1) : initFBO(side[0], side[1], 0));
            const std::string printed = err.text();
            EXPECT_EQ(fbo, nullptr);
            // The message names the constructor called, both sides as passed and the limit, so
            // negative values appear in it unchanged.
            EXPECT_EQ(printed, std::string(constructor) + ": framebuffer sides " + std::to_string(side[0]) + " x " +
                                   std::to_string(side[1]) + " refused: each must lie in 0.." + std::to_string(limit) +
                                   ", the GL limit\n");
            EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(callers));
            GLuint after = 0;
            glGenTextures(1, &after);
            EXPECT_EQ(after, before + 1);
            // Both markers are given back, so the names do not pile up over the sixteen rounds.
            glDeleteTextures(1, &before);
            glDeleteTextures(1, &after);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &callers);
}

// The other side of the boundary: limit itself is allowed where limit + 1 is refused.
TEST_F(InitFBO, SidesAtTheGLLimitAreAccepted)
{
    const GLint limit = std::min(integerState(GL_MAX_TEXTURE_SIZE), integerState(GL_MAX_RENDERBUFFER_SIZE));
    // The second side is 1 to keep the storage small. With 16 bytes per RGBA32F texel, a limit of
    // 16384 costs 256 KiB this way, but 4 GiB as a square.
    FBO first = make([&] { return initFBO(limit, 1, 0); });
    FBO second = make([&] { return initFBO2(1, limit, 0, 1); });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(textureLevel(first->texid, GL_TEXTURE_WIDTH), limit);
    EXPECT_EQ(renderbufferParameter(first->rb, GL_RENDERBUFFER_WIDTH), limit);
    EXPECT_EQ(textureLevel(second->texid, GL_TEXTURE_HEIGHT), limit);
    EXPECT_EQ(textureLevel(second->depth, GL_TEXTURE_HEIGHT), limit);
}

// A pixel unpack buffer of the caller's is no source for the new textures:
// they get storage of their own size and the caller's buffer stays bound.
TEST_F(InitFBO, CallersUnpackBufferIsNotReadIntoTheTextures)
{
    // While a buffer is bound to GL_PIXEL_UNPACK_BUFFER, glTexImage2D takes its data pointer as an
    // offset into that buffer, so a null pointer means "read from byte 0" and no longer "no data".
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    // Deliberately too short: a 16 x 8 image of four bytes per texel needs 512 bytes. Reading from
    // this buffer would raise GL_INVALID_OPERATION and leave the texture without storage.
    const unsigned char bytes[16] = {200, 200, 200, 200};
    glBufferData(GL_PIXEL_UNPACK_BUFFER, sizeof bytes, bytes, GL_STATIC_DRAW);
    // The error state is shown to be empty here, so that the check after the constructors speaks
    // for them alone.
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    FBO first = make([] { return initFBO(16, 8, 0); });
    FBO second = make([] { return initFBO2(16, 8, 0, 1); });
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The constructors may unbind the buffer while they work, but must bind it again before they
    // return.
    EXPECT_EQ(integerState(GL_PIXEL_UNPACK_BUFFER_BINDING), static_cast<GLint>(buffer));
    for (const FBOstruct *fbo : {first.get(), second.get()}) {
        ASSERT_NE(fbo, nullptr);
        EXPECT_EQ(textureLevel(fbo->texid, GL_TEXTURE_WIDTH), 16);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo->fb);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    EXPECT_EQ(textureLevel(second->depth, GL_TEXTURE_WIDTH), 16);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

// ---- useFBO ---------------------------------------------------------------------

class UseFBO : public GLTest {
protected:
    // Prepares two framebuffers without depth textures. Their sizes differ from each other and
    // from the screen sizes used in the tests, so the viewport alone tells which target useFBO has
    // set up.
    void SetUp() override
    {
        GLTest::SetUp();
        first = make([] { return initFBO2(32, 16, 0, 0); });
        second = make([] { return initFBO2(8, 4, 0, 0); });
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }

    // Makes 800 x 600 the remembered screen size and leaves `first` as the target.
    void remember800x600()
    {
        // The screen has to be bound when useFBO is called, since only a switch away from
        // framebuffer 0 measures the viewport. The remembered size is shared by the whole process
        // and outlasts a test, so tests that compare against it set it first.
        screenViewport(0, 0, 800, 600);
        useFBO(first.get(), nullptr, nullptr);
    }

    FBO first;
    FBO second;
};

TEST_F(UseFBO, LeavingTheScreenRemembersItsViewportAndComingBackRestoresIt)
{
    // Stale bindings that useFBO must replace.
    for (int unit = 0; unit < 2; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, second->texid);
    }
    // Unit 1 is active going in, so finding GL_TEXTURE0 active afterwards proves that useFBO
    // selected it.
    glActiveTexture(GL_TEXTURE1);
    screenViewport(0, 0, 800, 600);

    // The first argument is the new target, null meaning the screen; the second and third are the
    // sources for texture units 0 and 1. A null source unbinds whatever its unit held, which is
    // why both units read 0 below.
    useFBO(first.get(), nullptr, nullptr);
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(first->fb));
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 32, 16}));
    EXPECT_EQ(textureOnUnit(1), 0);
    EXPECT_EQ(textureOnUnit(0), 0);

    // The target being left is a framebuffer, so nothing is measured and the 800 x 600 from the
    // call before is put back. The framebuffer just drawn becomes the source on unit 0.
    useFBO(nullptr, first.get(), nullptr);
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 800, 600}));
    EXPECT_EQ(textureOnUnit(0), static_cast<GLint>(first->texid));
    EXPECT_EQ(textureOnUnit(1), 0);
}

TEST_F(UseFBO, SwitchingBetweenFramebuffersMeasuresNothing)
{
    remember800x600();
    // Set while a framebuffer is the target, so it must not be taken for the screen's size. If it
    // were, 300 x 200 would turn up in the last viewport check.
    glViewport(0, 0, 300, 200);

    useFBO(second.get(), first.get(), nullptr);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(second->fb));
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 8, 4}));
    EXPECT_EQ(textureOnUnit(0), static_cast<GLint>(first->texid));
    EXPECT_EQ(textureOnUnit(1), 0);

    // A source passed third goes to unit 1 and leaves unit 0 empty, yet unit 0 is the active one
    // at the end.
    useFBO(nullptr, nullptr, second.get());
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 800, 600}));
    EXPECT_EQ(textureOnUnit(0), 0);
    EXPECT_EQ(textureOnUnit(1), static_cast<GLint>(second->texid));
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
}

TEST_F(UseFBO, ImplausibleScreenViewportsAreNotRemembered)
{
    // Width and height are measured less the origin.
    const std::array<GLint, 4> implausible[] = {
        {0, 0, 0, 600}, {0, 0, 640, 0}, {100, 0, 50, 50}, {0, 300, 100, 200}, {640, 0, 640, 480}};
    for (const auto &box : implausible) {
        // Sets a known size anew for each box, so a box that was wrongly accepted shows up in its
        // own round and does not affect the next.
        remember800x600();
        screenViewport(box[0], box[1], box[2], box[3]);
        useFBO(first.get(), nullptr, nullptr);
        useFBO(nullptr, nullptr, nullptr);
        EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 800, 600}))
            << box[0] << "," << box[1] << "," << box[2] << "," << box[3];
    }
}

TEST_F(UseFBO, OffsetAndLargestViewportsAreRememberedLessTheOrigin)
{
    GLint largest[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    // The first box gives 110 - 10 by 220 - 20, that is 100 x 200. The other two are the ends of
    // the accepted range: one pixel, and the largest viewport GL allows.
    const std::array<GLint, 4> boxes[] = {{10, 20, 110, 220}, {0, 0, 1, 1}, {0, 0, largest[0], largest[1]}};
    for (const auto &box : boxes) {
        remember800x600();
        screenViewport(box[0], box[1], box[2], box[3]);
        useFBO(first.get(), nullptr, nullptr);
        useFBO(nullptr, nullptr, nullptr);
        // The restored viewport starts at 0, 0 even if the measured one had an offset; only the
        // size is remembered.
        EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, box[2] - box[0], box[3] - box[1]}));
    }
}

TEST_F(UseFBO, ReportedScreenSizeIsUsedWithoutARangeTest)
{
    remember800x600();
    // Reported while a framebuffer is the target, so the switch back to the screen measures
    // nothing and the reported size stands.
    updateScreenSizeForFBOHandler(320, 240);
    useFBO(nullptr, nullptr, nullptr);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 320, 240}));

    useFBO(first.get(), nullptr, nullptr);
    // The switch just before measured 320 x 240 from the screen. The reported 0 x 0 replaces it,
    // although an empty viewport would be refused as a measurement.
    updateScreenSizeForFBOHandler(0, 0);
    useFBO(nullptr, nullptr, nullptr);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 0, 0}));
}

// ---- rendering through FBOs ----------------------------------------------------

const char *const kFlatVertexShader =
    "#version 150\n"
    "uniform float depth;\n"
    "void main()\n"
    "{\n"
    "    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
    "    gl_Position = vec4(corner, depth, 1.0);\n"
    "}\n";

const char *const kFlatFragmentShader = "#version 150\n"
                                        "uniform vec4 paint;\n"
                                        "out vec4 color;\n"
                                        "void main()\n"
                                        "{\n"
                                        "    color = paint;\n"
                                        "}\n";

// Copies texel for texel from the texture on unit 0.
const char *const kCopyFragmentShader = "#version 150\n"
                                        "uniform sampler2D source;\n"
                                        "out vec4 color;\n"
                                        "void main()\n"
                                        "{\n"
                                        "    color = texelFetch(source, ivec2(gl_FragCoord.xy), 0);\n"
                                        "}\n";

// The draws use no vertex attributes, as the vertex shader works from gl_VertexID alone. A core
// profile context still demands a bound vertex array object, so an empty one is kept bound for
// each test.
class RenderFBO : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
    }

    void TearDown() override
    {
        // Depth and scissor tests are switched off here as well as in the tests, because a failed
        // assertion can end a test before it does so.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
        GLTest::TearDown();
    }

    static GLuint build(const char *vs, const char *fs)
    {
        OutputCapture err(2);
        // Sources come first, then the names used in messages, both in the order vertex, fragment,
        // geometry, tessellation control, tessellation evaluation. The null stages are left out.
        const GLuint program =
            compileShaders(vs, fs, nullptr, nullptr, nullptr, "t.vert", "t.frag", nullptr, nullptr, nullptr);
        // An EXPECT and not an ASSERT, since GoogleTest's fatal assertions can be used only in
        // functions returning void.
        EXPECT_EQ(err.text(), "");
        return program;
    }

    static void drawFlat(GLuint program, float depth, std::array<float, 4> paint)
    {
        // glUniform calls act on the current program, so it has to be made current before the
        // values are set.
        glUseProgram(program);
        glUniform1f(glGetUniformLocation(program, "depth"), depth);
        glUniform4fv(glGetUniformLocation(program, "paint"), 1, paint.data());
        // Vertex ids 0, 1 and 2 become the corners (-1, -1), (3, -1) and (-1, 3). This single
        // triangle covers the whole viewport, so each pixel gets the paint unless the scissor or
        // depth test stops it.
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    GLuint vertexArray = 0;
};

// Reads from the current target, since binding to GL_FRAMEBUFFER sets the framebuffer for reading
// as well as for drawing. Call it before useFBO moves on to another target.
std::array<GLubyte, 4> bytePixel(int x, int y)
{
    std::array<GLubyte, 4> pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// Values read as floats from a floating-point colour buffer are not clamped to 0..1, which the
// test of out-of-range colours relies on.
std::array<float, 4> floatPixel(int x, int y)
{
    std::array<float, 4> pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
    return pixel;
}

TEST_F(RenderFBO, APassReadsWhatThePassBeforeDrewIntoTheFBO)
{
    using Bytes = std::array<GLubyte, 4>;
    const Bytes yellow{255, 255, 0, 255};
    const Bytes blue{0, 0, 255, 255};
    const GLuint flat = build(kFlatVertexShader, kFlatFragmentShader);
    const GLuint copy = build(kFlatVertexShader, kCopyFragmentShader);
    // 8 x 8 is smaller than the 64 x 64 screen viewport, so the check after the switch back can
    // tell the two apart.
    FBO target = make([] { return initFBO2(8, 8, 0, 0); });

    screenViewport(0, 0, 64, 64);
    useFBO(target.get(), nullptr, nullptr);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor test also limits glClear, so it is switched on only after the blue clear has
    // filled the whole target, and off again before the next clear.
    glEnable(GL_SCISSOR_TEST);
    // Limits the yellow draw to columns 0 to 3. The texture then has two halves, and the second
    // pass cannot pass the test with one uniform colour.
    glScissor(0, 0, 4, 8);
    drawFlat(flat, 0.0f, {1, 1, 0, 1});
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(bytePixel(1, 6), yellow);
    EXPECT_EQ(bytePixel(6, 1), blue);

    useFBO(nullptr, target.get(), nullptr);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 64, 64}));
    // The screen is cleared to transparent black, so yellow and blue can reach it only through the
    // copy.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(copy);
    // A sampler uniform holds the number of a texture unit, not a texture's name. Unit 0 is where
    // useFBO has put its second argument.
    glUniform1i(glGetUniformLocation(copy, "source"), 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The copy shader fetches the texel at the pixel's own coordinates, without scaling. Pixel (2,
    // 3) reads column 2 in the yellow half, and (5, 3) reads column 5 in the blue one.
    EXPECT_EQ(bytePixel(2, 3), yellow);
    EXPECT_EQ(bytePixel(5, 3), blue);
}

TEST_F(RenderFBO, DepthBufferDecidesWhichSurfaceWins)
{
    const GLuint flat = build(kFlatVertexShader, kFlatFragmentShader);
    struct Case {
        const char *what;
        FBO fbo;
        bool hasDepth;
    };
    Case cases[] = {
        {"initFBO", make([] { return initFBO(4, 4, 0); }), true},
        {"initFBO2 with depth texture", make([] { return initFBO2(4, 4, 0, 1); }), true},
        {"initFBO2 without depth", make([] { return initFBO2(4, 4, 0, 0); }), false},
    };
    // Depth testing stays on for all three targets. On one without a depth buffer GL lets each
    // fragment through, so the same draws end differently there.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    for (Case &c : cases) {
        useFBO(c.fbo.get(), nullptr, nullptr);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The near surface is drawn first and the far one second. With the default depth range
        // they lie at 0.25 and 0.75: where depth is stored, 0.75 is not less than 0.25 and red
        // stays; without it, the later green wins.
        drawFlat(flat, -0.5f, {1, 0, 0, 1});
        drawFlat(flat, 0.5f, {0, 1, 0, 1});
        const std::array<float, 4> expected =
            c.hasDepth ? std::array<float, 4>{1, 0, 0, 1} : std::array<float, 4>{0, 1, 0, 1};
        // The colours use only 0 and 1, which an 8-bit channel holds exactly, so one exact
        // comparison serves both the float and the RGBA8 targets.
        EXPECT_EQ(floatPixel(2, 2), expected) << c.what;
    }
}

TEST_F(RenderFBO, InitFBOKeepsColoursOutsideTheByteRange)
{
    const GLuint flat = build(kFlatVertexShader, kFlatFragmentShader);
    FBO target = make([] { return initFBO(4, 4, 1); });
    useFBO(target.get(), nullptr, nullptr);
    // An 8-bit target would clamp 2.5 to 1 and -0.25 to 0. The values are sums of powers of two,
    // exact in a 32-bit float, so they can be compared without a tolerance.
    drawFlat(flat, 0.0f, {2.5f, -0.25f, 0.125f, 1.0f});
    EXPECT_EQ(floatPixel(1, 1), (std::array<float, 4>{2.5f, -0.25f, 0.125f, 1.0f}));
}

}  // namespace
