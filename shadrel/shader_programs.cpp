// Shader programs from source texts and from source files.
#include "shadrel/Shadrel.h"
#include "messages.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kStageCount = 5;

// Stage order fixes creation, attachment and log printing alike.
constexpr GLenum kStageTypes[kStageCount] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER,
                                             GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER};

// Returns the shader name whether or not compiling succeeded. The null length argument makes GL
// read the source up to its NUL, and GL keeps its own copy of the text.
GLuint compileStage(GLenum type, const char *source)
{
    GLuint shader = glCreateShader(type);
    // A vertex shader is always made; without a source it is only compiled empty.
    if (source != nullptr)
        glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

extern "C" GLuint compileShaders(const char *vs, const char *fs, const char *gs, const char *tcs, const char *tes,
                                 const char *vfn, const char *ffn, const char *gfn, const char *tcfn, const char *tefn)
{
    const char *const sources[kStageCount] = {vs, fs, gs, tcs, tes};
    const char *const labels[kStageCount] = {vfn, ffn, gfn, tcfn, tefn};
    GLuint shaders[kStageCount] = {0, 0, 0, 0, 0};

    shaders[0] = compileStage(kStageTypes[0], vs);
    for (int stage = 1; stage < kStageCount; ++stage)
        if (sources[stage] != nullptr)
            shaders[stage] = compileStage(kStageTypes[stage], sources[stage]);

    GLuint program = glCreateProgram();
    // Attaching has to come before glLinkProgram, which links only what is attached at that
    // moment. The test is on the source, so a stage without one stays out.
    for (int stage = 0; stage < kStageCount; ++stage)
        if (sources[stage] != nullptr)
            glAttachShader(program, shaders[stage]);
    glLinkProgram(program);
    glUseProgram(program);

    // Each shader keeps its own compile log, so linking first loses nothing.
    for (int stage = 0; stage < kStageCount; ++stage)
        if (sources[stage] != nullptr)
            printShaderInfoLog(shaders[stage], labels[stage]);
    printProgramInfoLog(program, vfn, ffn, gfn, tcfn, tefn);
    return program;
}

extern "C" GLuint loadShadersGT(const char *vertFileName, const char *fragFileName, const char *geomFileName,
                                const char *tcFileName, const char *teFileName)
{
    const char *const paths[kStageCount] = {vertFileName, fragFileName, geomFileName, tcFileName, teFileName};
    char *sources[kStageCount];
    // A null path gives a null source, since readFile accepts one. All five files are tried before
    // anything is reported, so one call names every file that failed.
    for (int stage = 0; stage < kStageCount; ++stage)
        sources[stage] = readFile(paths[stage]);

    for (int stage = 0; stage < kStageCount; ++stage) {
        // The vertex file is required, so even a null vertex path is reported.
        const bool named = stage == 0 || paths[stage] != nullptr;
        // Other stages with a null path were left out on purpose and stay silent.
        if (named && sources[stage] == nullptr)
            std::fprintf(stderr, SHADREL_MSG_READ_FAILED, shadrelText(paths[stage]));
    }

    GLuint program = 0;
    // Sources 2 to 4 may be null here, and compileShaders then skips those stages: an unreadable
    // geometry file costs a message, not the program.
    if (sources[0] != nullptr && sources[1] != nullptr)
        program = compileShaders(sources[0], sources[1], sources[2], sources[3], sources[4], vertFileName, fragFileName,
                                 geomFileName, tcFileName, teFileName);

    // Runs whether or not a program was built. Freeing is possible this early because GL has
    // copied the texts, and free ignores the null entries.
    for (char *source : sources)
        std::free(source);
    return program;
}

extern "C" GLuint loadShaders(const char *vertFileName, const char *fragFileName)
{
    return loadShadersGT(vertFileName, fragFileName, nullptr, nullptr, nullptr);
}

extern "C" GLuint loadShadersG(const char *vertFileName, const char *fragFileName, const char *geomFileName)
{
    // The null tessellation paths drop both stages without a message.
    return loadShadersGT(vertFileName, fragFileName, geomFileName, nullptr, nullptr);
}
