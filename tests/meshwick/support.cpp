/*
 * Runs code with an output descriptor captured and loads meshes or models from text through a temp
 * file. Loads leave their materials and library name in globals, so the fixture clears these
 * before each load and again after each test.
 */
#include "support.h"

#include <cstdlib>

#include "gl_context.h"

namespace {

std::string CapturedOutput(int fd, const std::function<void()> &run)
{
    OutputCapture capture(fd);
    run();
    return capture.text();
}

}  // namespace

std::string CapturedStdout(const std::function<void()> &run) { return CapturedOutput(1, run); }

std::string CapturedStderr(const std::function<void()> &run) { return CapturedOutput(2, run); }

std::vector<int> ListOf(const int *list, int count)
{
    if (list == nullptr)
        return {};
    return std::vector<int>(list, list + count);
}

// Counts matches that do not overlap: "aa" occurs once in "aaa". The piece needs at least one
// character, since the search advances by its length.
int CountOf(const std::string &text, const std::string &piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

void ReleaseLoadLeftovers()
{
    ReleaseMtlNameList();
    DisposeMtlList(gMaterials);
    // Resetting both pointers keeps a repeated call from freeing the same memory twice.
    gMaterials = nullptr;
    free(gMtlLibName);
    gMtlLibName = nullptr;
}

void MeshwickTest::TearDown() { ReleaseLoadLeftovers(); }

MeshPtr MeshwickTest::LoadText(const std::string &text, const std::string &name)
{
    ReleaseLoadLeftovers();
    return MeshPtr(LoadOBJ(dir_.write(name, text).c_str()));
}

ModelPtr MeshwickTest::ModelOfText(const std::string &text, const std::string &name)
{
    ReleaseLoadLeftovers();
    return ModelPtr(ModelFromOBJ(dir_.write(name, text).c_str()));
}

bool EnsureGLContext() { return testGLContextCreate(64, 64) == 1; }

GLuint BuildProgram(const char *vertexSource, const char *fragmentSource)
{
    return testGLProgram(vertexSource, fragmentSource, "outColor");
}
