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

namespace {

GLuint CompileStage(GLenum type, const char *source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        fprintf(stderr, "test shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint BuildProgram(const char *vertexSource, const char *fragmentSource)
{
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0)
        return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindFragDataLocation(program, 0, "outColor");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE ? program : 0;
}
