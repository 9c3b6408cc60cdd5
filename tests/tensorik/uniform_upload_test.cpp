// Uniform uploads against a real Mesa context. The warning count is
// process-wide and never reset, so each counting scenario runs in a fresh
// child process of this binary (`--scenario=NAME`) and its standard error
// is compared byte for byte.
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "gl_context.h"
#include "tensorik/Tensorik.hpp"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// creates its context under the same environment.
extern char **environ;

namespace {

// Each uniform feeds gl_Position or color. A GLSL linker may drop a uniform that affects no
// output, and its location would then be -1, which would make a found name look like a missing
// one.
const char *const kVertexShader = R"(#version 150
uniform mat4 uMatrix;
uniform int uInt;
uniform float uFloat;
uniform float uFloats[3];
uniform vec3 uVec;
uniform vec3 uVecs[2];
in vec3 inPosition;
out vec4 color;
void main() {
  gl_Position = uMatrix * vec4(inPosition, 1.0);
  color = vec4(uVec + uVecs[0] + uVecs[1],
               uFloat + uFloats[0] + uFloats[1] + uFloats[2] + float(uInt));
}
)";

// Passes color on, so the uniforms summed into it still count towards the final output.
const char *const kFragmentShader = R"(#version 150
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
)";

// The test program with every uniform kind the helpers upload; 0 on failure.
GLuint buildTestProgram() { return testGLProgram(kVertexShader, kFragmentShader, nullptr); }

// Starts from -1 so that a query that writes nothing is not mistaken for 0, GL's value for "no
// program current".
GLint currentProgram()
{
    GLint p = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return p;
}

// All sixteen values differ, so a swap of rows and columns cannot go unnoticed.
const mat4 kMatrix = SetMat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

// ---- child-process scenarios: everything they print goes to stderr ----

void missTenTimesThroughFloat(GLuint program)
{
    // Ten misses reach past both limits: the first eight warn, the ninth prints the notice and the
    // tenth must be silent. Repeating one name shows that misses are counted, not distinct names.
    for (int i = 0; i < 10; i++)
        uploadUniformFloatToShader(program, "missingUniform", 1.0f);
}

void missThroughMat4ThenVec3(GLuint program)
{
    // Five misses here leave room for three warnings from the next loop, whose fourth miss then
    // brings the notice and whose fifth prints nothing.
    for (int i = 0; i < 5; i++)
        uploadMat4ToShader(program, "noMatrix", kMatrix);
    for (int i = 0; i < 5; i++)
        uploadUniformVec3ToShader(program, "noVector", SetVector(1, 2, 3));
}

// Null names and found uniforms neither print nor count.
void missThroughEveryHelper(GLuint program)
{
    const GLfloat floats[3] = {1, 2, 3};
    const vec3 vectors[2] = {SetVector(1, 2, 3), SetVector(4, 5, 6)};
    // One null-name call for each of the six helpers. If these counted, only two of the eight
    // warnings would be left for the misses below.
    uploadMat4ToShader(program, nullptr, kMatrix);
    uploadUniformIntToShader(program, nullptr, 1);
    uploadUniformFloatToShader(program, nullptr, 1);
    uploadUniformFloatArrayToShader(program, nullptr, floats, 3);
    uploadUniformVec3ToShader(program, nullptr, vectors[0]);
    uploadUniformVec3ArrayToShader(program, nullptr, vectors, 2);
    uploadMat4ToShader(program, "uMatrix", kMatrix);
    uploadUniformFloatToShader(program, "uFloat", 1);

    // The digit in each name is its place in the count: m1 to va8 use up the eight warnings, i9
    // triggers the notice and m10 is already silent.
    uploadMat4ToShader(program, "m1", kMatrix);
    uploadUniformIntToShader(program, "i2", 1);
    uploadUniformFloatToShader(program, "f3", 1);
    uploadUniformFloatArrayToShader(program, "fa4", floats, 3);
    uploadUniformVec3ToShader(program, "v5", vectors[0]);
    uploadUniformVec3ArrayToShader(program, "va6", vectors, 2);
    uploadUniformFloatArrayToShader(program, "fa7", floats, 3);
    uploadUniformVec3ArrayToShader(program, "va8", vectors, 2);
    uploadUniformIntToShader(program, "i9", 1);
    uploadMat4ToShader(program, "m10", kMatrix);
    uploadUniformVec3ToShader(program, nullptr, vectors[0]);
}

// Body of the child process. The exit code tells the parent what went wrong: 2 for no context, 3
// for no program, 4 for an unknown scenario, 0 when the scenario ran.
int runScenario(const std::string &name)
{
    if (!testGLContextCreate(16, 16))
        return 2;
    const GLuint program = buildTestProgram();
    if (program == 0)
        return 3;
    if (name == "float_limit")
        missTenTimesThroughFloat(program);
    else if (name == "shared_count")
        missThroughMat4ThenVec3(program);
    else if (name == "every_helper")
        missThroughEveryHelper(program);
    else
        return 4;
    std::fflush(stderr);
    return 0;
}

// Runs this binary with --scenario=name; returns its standard error and
// sets exitCode (-1 when it did not end within the time limit).
std::string stderrOfScenario(const std::string &name, int *exitCode)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "<pipe failed>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard error becomes the write end of the pipe. The child also closes the
    // read end, which only the parent uses.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string arg = "--scenario=" + name;
    // On Linux this path names the running binary, whatever the working directory or argv[0]. It
    // is a writable array because argv holds char * without const.
    char self[] = "/proc/self/exe";
    // Exactly one argument, because main accepts a scenario only when argc is 2. The strings
    // behind these pointers must outlive the posix_spawn call.
    char *argv[] = {self, const_cast<char *>(arg.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end: a pipe reports end of file only when no writer is
    // left, so the loop below would otherwise wait out the full time limit after the child had
    // exited.
    close(fds[1]);
    std::string text;
    // One deadline for the whole run, not one per read, on a clock that adjustments of the system
    // time do not move.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A failed spawn is treated as a timeout: nothing is read, exitCode becomes -1, and the pid is
    // neither killed nor waited for.
    bool timedOut = spawned != 0;
    while (!timedOut) {
        pollfd p = {fds[0], POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Waits no longer than the time that is left. When the child has closed the pipe, poll
        // returns a positive count for the hang-up, so the read below gets to see the end of file.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            timedOut = true;
            break;
        }
        char buf[512];
        const ssize_t got = read(fds[0], buf, sizeof buf);
        // 0 means that no writer is left, as when the child has exited.
        if (got <= 0)
            break;
        text.append(buf, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    // The kill must precede waitpid, which would otherwise block on a child that hangs.
    if (spawned == 0 && timedOut)
        kill(pid, SIGKILL);
    // Collects the exit status and keeps the ended child from staying behind as a zombie.
    if (spawned == 0)
        waitpid(pid, &status, 0);
    *exitCode = (timedOut || !WIFEXITED(status)) ? -1 : WEXITSTATUS(status);
    return text;
}

// Spells out the expected line independently of the library, so a change to the helpers' wording
// has to be made here as well.
std::string warning(const char *caller, const char *name)
{
    return std::string(caller) + " warning: '" + name + "' not found in shader!\n";
}

// Spelling included, this has to equal the helpers' output byte for byte.
std::string notice(const char *caller)
{
    return std::string(caller) + ": Number of errors bigger than 8. No more vill be printed.\n";
}

TEST(UploadWarnings, EightWarningsThenOneNoticeThenSilence)
{
    int code = 0;
    const std::string got = stderrOfScenario("float_limit", &code);
    // Streams the captured text, so a child that failed shows its own message in the report.
    ASSERT_EQ(code, 0) << got;
    std::string want;
    for (int i = 0; i < 8; i++)
        want += warning("uploadUniformFloatToShader", "missingUniform");
    // The tenth miss adds nothing to want, and comparing the whole text catches any further
    // output.
    want += notice("uploadUniformFloatToShader");
    EXPECT_EQ(got, want);
}

TEST(UploadWarnings, CountIsSharedAcrossHelpers)
{
    int code = 0;
    const std::string got = stderrOfScenario("shared_count", &code);
    ASSERT_EQ(code, 0) << got;
    std::string want;
    for (int i = 0; i < 5; i++)
        want += warning("uploadMat4ToShader", "noMatrix");
    // 5 + 3 = 8 fills the shared limit. The notice then carries the name of the helper that made
    // the ninth miss, not of the one that began the count.
    for (int i = 0; i < 3; i++)
        want += warning("uploadUniformVec3ToShader", "noVector");
    want += notice("uploadUniformVec3ToShader");
    EXPECT_EQ(got, want);
}

TEST(UploadWarnings, EveryHelperReportsUnderItsOwnName)
{
    int code = 0;
    const std::string got = stderrOfScenario("every_helper", &code);
    ASSERT_EQ(code, 0) << got;
    // The notice belongs to the int helper because i9 is the ninth miss. Neither the null names
    // nor the found uniforms of the scenario appear.
    const std::string want =
        warning("uploadMat4ToShader", "m1") + warning("uploadUniformIntToShader", "i2") +
        warning("uploadUniformFloatToShader", "f3") + warning("uploadUniformFloatArrayToShader", "fa4") +
        warning("uploadUniformVec3ToShader", "v5") + warning("uploadUniformVec3ArrayToShader", "va6") +
        warning("uploadUniformFloatArrayToShader", "fa7") + warning("uploadUniformVec3ArrayToShader", "va8") +
        notice("uploadUniformIntToShader");
    EXPECT_EQ(got, want);
}

// ---- in-process tests on one context ----

class Uploads : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_EQ(testGLContextCreate(16, 16), 1);
        program_ = buildTestProgram();
        ASSERT_NE(program_, 0u);
        // GL can hold several error flags and returns one per call, so the loop drains them all;
        // the tests can then blame any error on their own calls.
        while (glGetError() != GL_NO_ERROR) {}
    }
    void TearDown() override
    {
        // Still 0 when SetUp stopped before the program was built.
        if (program_ != 0)
            glDeleteProgram(program_);
        // The matrix test ends in mode 1; this puts mode 0 back for the next test.
        SetTransposed(0);
    }

    // Reads from program_ by name, whichever program is current. An unknown name has location -1,
    // for which GL records an error and writes nothing, so the result stays -1.
    float readFloat(const char *name)
    {
        float v = -1;
        glGetUniformfv(program_, glGetUniformLocation(program_, name), &v);
        return v;
    }

    GLuint program_ = 0;
};

TEST_F(Uploads, ValuesLandInTheUniforms)
{
    // Each value here is an exact binary fraction, so it can be compared with == after the trip
    // through GL.
    const GLfloat floats[3] = {0.5f, -1.5f, 2.25f};
    const vec3 vectors[2] = {SetVector(1, 2, 3), SetVector(-4, 5, -6)};
    uploadUniformIntToShader(program_, "uInt", -7);
    uploadUniformFloatToShader(program_, "uFloat", 3.5f);
    uploadUniformFloatArrayToShader(program_, "uFloats", floats, 3);
    uploadUniformVec3ToShader(program_, "uVec", SetVector(0.25f, 0.5f, 0.75f));
    uploadUniformVec3ArrayToShader(program_, "uVecs", vectors, 2);
    // Checked before the read-back, so an error here comes from an upload and not from a query.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    GLint i = 0;
    glGetUniformiv(program_, glGetUniformLocation(program_, "uInt"), &i);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(readFloat("uFloat"), 3.5f);
    // The upload used the bare array name, which GL resolves to element 0; reading each element by
    // index shows that the whole array arrived.
    EXPECT_EQ(readFloat("uFloats[0]"), 0.5f);
    EXPECT_EQ(readFloat("uFloats[1]"), -1.5f);
    EXPECT_EQ(readFloat("uFloats[2]"), 2.25f);
    float v[3] = {0, 0, 0};
    glGetUniformfv(program_, glGetUniformLocation(program_, "uVec"), v);
    EXPECT_EQ(v[0], 0.25f);
    EXPECT_EQ(v[2], 0.75f);
    // The second element starts at the fourth float of the source, so -4 here proves that vectors
    // are read three floats apart.
    glGetUniformfv(program_, glGetUniformLocation(program_, "uVecs[1]"), v);
    EXPECT_EQ(v[0], -4.0f);
    EXPECT_EQ(v[1], 5.0f);
    EXPECT_EQ(v[2], -6.0f);
}

// GL_TRUE makes GL read the floats row by row, whatever `transposed` says.
TEST_F(Uploads, Mat4GoesUpTransposedInEitherMode)
{
    for (char mode : {0, 1}) {
        SetTransposed(mode);
        uploadMat4ToShader(program_, "uMatrix", kMatrix);
        float got[16];
        glGetUniformfv(program_, glGetUniformLocation(program_, "uMatrix"), got);
        // GL returns a matrix column by column, so row r, column c is at c * 4 + r. For r = 0, c =
        // 1, got[4] must equal kMatrix.m[1], which is 2.
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                EXPECT_EQ(got[c * 4 + r], kMatrix.m[r * 4 + c]) << "mode " << int(mode) << " " << r << c;
    }
}

TEST_F(Uploads, ProgramStaysCurrentFoundOrNot)
{
    // Clears the current program, so the helper itself must have set it for the check to pass.
    glUseProgram(0);
    uploadUniformFloatToShader(program_, "uFloat", 1);
    EXPECT_EQ(currentProgram(), static_cast<GLint>(program_));
    glUseProgram(0);
    // This miss adds to the warning count of the test process; the scenarios are unaffected, as
    // each counts in its own child.
    uploadUniformFloatToShader(program_, "notInThisProgram", 1);
    EXPECT_EQ(currentProgram(), static_cast<GLint>(program_));
}

TEST_F(Uploads, NullNameTouchesNoProgram)
{
    const GLuint other = buildTestProgram();
    ASSERT_NE(other, 0u);
    // Leaves a known 9 in program_, to be found unchanged after the null-name calls.
    uploadUniformFloatToShader(program_, "uFloat", 9);
    // With another program current, a helper that switched to program_ before looking at the name
    // would be caught.
    glUseProgram(other);
    const GLfloat floats[3] = {1, 2, 3};
    const vec3 vectors[2] = {SetVector(1, 2, 3), SetVector(4, 5, 6)};
    uploadMat4ToShader(program_, nullptr, kMatrix);
    uploadUniformIntToShader(program_, nullptr, 1);
    uploadUniformFloatToShader(program_, nullptr, 1);
    uploadUniformFloatArrayToShader(program_, nullptr, floats, 3);
    uploadUniformVec3ToShader(program_, nullptr, vectors[0]);
    uploadUniformVec3ArrayToShader(program_, nullptr, vectors, 2);
    EXPECT_EQ(currentProgram(), static_cast<GLint>(other));
    EXPECT_EQ(readFloat("uFloat"), 9.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // GL only marks a program for deletion while it is current, so it is released first.
    glUseProgram(0);
    glDeleteProgram(other);
}

TEST_F(Uploads, BindTextureToTextureUnitSelectsTheUnitFirst)
{
    GLuint textures[2];
    glGenTextures(2, textures);
    // Unit 0 is left active with its own texture, so a bind made before the unit switch would
    // overwrite textures[0] and fail the last check.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    bindTextureToTextureUnit(textures[1], 1);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // This query answers for the active unit, which the line above has just read.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE0 + 1);
    EXPECT_EQ(bound, static_cast<GLint>(textures[1]));
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(textures[0])) << "unit 0 keeps its texture";
    glDeleteTextures(2, textures);
}

// A unit GL lacks: glActiveTexture's error is left for the caller, and the
// texture of the unit still active is not replaced.
TEST_F(Uploads, BindTextureToAMissingUnitReplacesNoTexture)
{
    GLuint textures[2];
    glGenTextures(2, textures);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // -1 lies just below the first unit and units just past the last, as valid numbers run from 0
    // to units - 1; 100000 is far outside.
    for (int unit : {-1, units, 100000}) {
        // Unit 3, not the default 0, so a stray switch to unit 0 would show.
        glActiveTexture(GL_TEXTURE0 + 3);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        bindTextureToTextureUnit(textures[1], unit);
        // Reading the error also clears it, so the next unit starts without one.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM)) << unit;
        GLint active = 0, bound = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(active, GL_TEXTURE0 + 3) << unit;
        EXPECT_EQ(bound, static_cast<GLint>(textures[0])) << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(2, textures);
}

// A null array with a count reads nothing: no upload, no crash.
TEST_F(Uploads, NullArraysUploadNothing)
{
    const GLfloat floats[3] = {0.5f, -1.5f, 2.25f};
    // Stores known values first, so that the null upload has something it could spoil.
    uploadUniformFloatArrayToShader(program_, "uFloats", floats, 3);
    uploadUniformFloatArrayToShader(program_, "uFloats", nullptr, 3);
    uploadUniformVec3ArrayToShader(program_, "uVecs", nullptr, 2);
    EXPECT_EQ(readFloat("uFloats[1]"), -1.5f);
    EXPECT_EQ(currentProgram(), static_cast<GLint>(program_));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

// One binary plays two parts: started with --scenario=float_limit it runs that scenario as the
// child and never enters gtest; otherwise it runs the tests.
int main(int argc, char **argv)
{
    const std::string scenarioFlag = "--scenario=";
    if (argc == 2 && std::strncmp(argv[1], scenarioFlag.c_str(), scenarioFlag.size()) == 0)
        return runScenario(argv[1] + scenarioFlag.size());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
