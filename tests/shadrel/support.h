// Shared pieces of the Shadrel tests: a current GL context, a private temp dir
// for shader files, capture of what the library prints, and small GL queries.
#ifndef SHADREL_TEST_SUPPORT_H
#define SHADREL_TEST_SUPPORT_H

#include "shadrel/Shadrel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch.h"

// A GLSL 1.50 pair that compiles and links without any log on Mesa. The vertex
// shader draws one triangle covering the viewport from gl_VertexID alone.
extern const char *const kGoodVertexShader;
extern const char *const kGoodFragmentShader;   // writes uniform-free opaque yellow
extern const char *const kBrokenVertexShader;   // a missing ';'
extern const char *const kUnfedFragmentShader;  // reads a varying no vertex shader writes
extern const char *const kPassGeometryShader;   // passes triangles through

// A comment line unique to this run: Mesa's shader cache skips linking (and so
// the link log) for sources it has linked before, even in an earlier process.
std::string uniqueSourceTag();

// Every test runs with a current 3.2 core context; nothing is left bound between tests.
class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
};

GLint integerState(GLenum name);
// The GL_TEXTURE_2D binding of texture unit GL_TEXTURE0 + unit; unit 0 is left active.
GLint textureOnUnit(int unit);
std::vector<GLint> viewport();
// The shader names attached to `program`, in the order GL reports them.
std::vector<GLuint> attachedShaders(GLuint program);
// Drains the GL error queue without printing; returns the first code or 0.
GLenum takeGLError();

#endif
