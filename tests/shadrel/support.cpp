/*
 * Gives GL tests their shader sources, a fixture that starts each test from a known GL state, and
 * small queries of the current context. The suite set-up makes the context; SetUp then confirms it
 * is current, empties the error queue and resets what printError remembers. TearDown unbinds what
 * a test may have left and fails the test if a GL error is still queued. The queries read
 * whichever context is current, so they must run inside a GLTest or after testGLContextCreate.
 */
#include "support.h"

#include "gl_context.h"

#include <ctime>
#include <unistd.h>

std::string uniqueSourceTag()
{
    // The counter keeps two calls within the same second of one process apart.
    static int counter = 0;
    return "// " + std::to_string(getpid()) + "-" + std::to_string(std::time(nullptr)) + "-" +
           std::to_string(++counter) + "\n";
}

// Vertex ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), a triangle whose inside holds
// the whole clip square, so no vertex buffer is needed.
const char *const kGoodVertexShader =
    "#version 150\n"
    "void main()\n"
    "{\n"
    "    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
    "    gl_Position = vec4(corner, 0.0, 1.0);\n"
    "}\n";

const char *const kGoodFragmentShader = "#version 150\n"
                                        "out vec4 color;\n"
                                        "void main()\n"
                                        "{\n"
                                        "    color = vec4(1.0, 1.0, 0.0, 1.0);\n"
                                        "}\n";

const char *const kBrokenVertexShader = "#version 150\n"
                                        "void main()\n"
                                        "{\n"
                                        "    gl_Position = vec4(0.0)\n"
                                        "}\n";

const char *const kUnfedFragmentShader = "#version 150\n"
                                         "in vec4 unfed;\n"
                                         "out vec4 color;\n"
                                         "void main()\n"
                                         "{\n"
                                         "    color = unfed;\n"
                                         "}\n";

const char *const kPassGeometryShader = "#version 150\n"
                                        "layout(triangles) in;\n"
                                        "layout(triangle_strip, max_vertices = 3) out;\n"
                                        "void main()\n"
                                        "{\n"
                                        "    for (int i = 0; i < 3; ++i) {\n"
                                        "        gl_Position = gl_in[i].gl_Position;\n"
                                        "        EmitVertex();\n"
                                        "    }\n"
                                        "    EndPrimitive();\n"
                                        "}\n";

// The result is not checked here: without a context, the glGetString test in SetUp fails each test
// instead.
void GLTest::SetUpTestSuite() { testGLContextCreate(64, 64); }

// printError remembers the last error it printed for the whole process; leave
// it at a code and label no test expects, so tests also pass when repeated.
static void forgetPrintedError()
{
    // A shader name is not a program, so glUseProgram raises GL_INVALID_OPERATION and leaves the
    // current program as it was. The capture must exist before printError runs, or the message
    // would reach the test log.
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glUseProgram(shader);
    OutputCapture err(2);
    printError("shadrel test set-up");
    glDeleteShader(shader);
}

void GLTest::SetUp()
{
    ASSERT_NE(glGetString(GL_VERSION), nullptr) << "no current GL context";
    takeGLError();
    forgetPrintedError();
}

void GLTest::TearDown()
{
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 64, 64);
    // Counting down leaves unit 0 active. Units above 1 are not reset, so a test that binds
    // textures there has to unbind them itself.
    for (int unit = 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    EXPECT_EQ(takeGLError(), static_cast<GLenum>(GL_NO_ERROR)) << "a test left a GL error behind";
}

GLint integerState(GLenum name)
{
    // The -1 survives when GL rejects the name. Pass names with a single value; one such as
    // GL_VIEWPORT would write past this variable.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint textureOnUnit(int unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    const GLint texture = integerState(GL_TEXTURE_BINDING_2D);
    glActiveTexture(GL_TEXTURE0);
    return texture;
}

std::vector<GLint> viewport()
{
    std::vector<GLint> box(4, -1);
    glGetIntegerv(GL_VIEWPORT, box.data());
    return box;
}

std::vector<GLuint> attachedShaders(GLuint program)
{
    // At most 8 names are reported; if GL refuses the program, count stays 0 and the result is
    // empty.
    GLuint names[8] = {0};
    GLsizei count = 0;
    glGetAttachedShaders(program, 8, &count, names);
    return std::vector<GLuint>(names, names + count);
}

GLenum takeGLError()
{
    const GLenum first = glGetError();
    if (first != GL_NO_ERROR)
        while (glGetError() != GL_NO_ERROR)
            continue;
    return first;
}
