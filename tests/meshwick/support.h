// Fixtures shared by Meshwick's tests: temporary files, captured output,
// meshes loaded from text, and a GL context with small shader programs.
#ifndef MESHWICK_TEST_SUPPORT_H
#define MESHWICK_TEST_SUPPORT_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "meshwick/load/load.h"
#include "meshwick/mtl/mtl.h"
#include "meshwick/runtime/runtime.h"
#include "scratch.h"

std::string CapturedStdout(const std::function<void()> &run);
std::string CapturedStderr(const std::function<void()> &run);

struct MeshDeleter {
    void operator()(Mesh *m) const { DisposeMesh(m); }
};
using MeshPtr = std::unique_ptr<Mesh, MeshDeleter>;

struct ModelDeleter {
    void operator()(Model *m) const { DisposeModel(m); }
};
using ModelPtr = std::unique_ptr<Model, ModelDeleter>;

std::vector<int> ListOf(const int *list, int count);
int CountOf(const std::string &text, const std::string &piece);

// Frees what a load leaves to its caller: gMaterials, gMtlLibName, and the
// name list of a mesh from LoadOBJ.
void ReleaseLoadLeftovers();

// Base of the tests that load files: a temp folder, and the material list and
// library name a load leaves to its caller released afterwards.
class MeshwickTest : public ::testing::Test {
protected:
    void TearDown() override;
    // LoadOBJ of text written as name into the temp folder.
    MeshPtr LoadText(const std::string &text, const std::string &name = "model.obj");
    // LoadOBJ, DecomposeToTriangles, GenerateNormals, GenerateModel: LoadModel without GL.
    ModelPtr ModelOfText(const std::string &text, const std::string &name = "model.obj");
    TempDir dir_;
};

// Makes the process's 64 x 64 test context current; false when there is none.
bool EnsureGLContext();
// Links a program of the two GLSL 1.50 sources with fragment output "outColor";
// 0 (with the log on standard error) when a stage does not build.
GLuint BuildProgram(const char *vertexSource, const char *fragmentSource);

#endif
