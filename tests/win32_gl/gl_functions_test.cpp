// The forwarders of globeshine_wgl against a real context through Wine's opengl32.
#include <gtest/gtest.h>

#include "common/win32_gl.h"
#include "gl_context.h"
#include "scratch.h"

#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// A 3.2 core context has every function the project calls: none is missing.
TEST(WindowsGLFunctions, A32CoreContextHasTheWholeTable)
{
    ASSERT_TRUE(testGLContextCreate(16, 16));
    EXPECT_EQ(globeshineResolveGLFunctions(), 0);
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    EXPECT_NE(shader, 0u);
    glDeleteShader(shader);
    testGLContextDestroy();
}

// As with Linux's libOpenGL: a call without a current context (here before
// any context was made, as when a model is freed after its window) does
// nothing and prints nothing, and a context made later is served.
TEST(WindowsGLFunctions, WithoutAContextACallDoesNothingAndSaysNothing)
{
    OutputCapture err(2);
    EXPECT_EQ(glCreateShader(GL_VERTEX_SHADER), 0u);
    GLuint buffer = 7;
    glDeleteBuffers(1, &buffer);
    EXPECT_EQ(err.text(), "");
    ASSERT_TRUE(testGLContextCreate(16, 16));
    const GLuint program = glCreateProgram();
    EXPECT_NE(program, 0u);
    glDeleteProgram(program);
    testGLContextDestroy();
}

}  // namespace
