// readFile, the info-log printers, compileShaders and the file loaders, with
// shaders compiled by Mesa.
#include "support.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The log as GL holds it, to compare with what the library printed. The buffer starts as an empty
// string, so an object without a log gives "". A log of 4096 bytes or more would be cut and the
// comparison would fail.
std::string shaderLog(GLuint shader)
{
    char log[4096] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    return log;
}

std::string programLog(GLuint program)
{
    char log[4096] = "";
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    return log;
}

GLint programParameter(GLuint program, GLenum name)
{
    GLint value = -1;
    glGetProgramiv(program, name, &value);
    return value;
}

// Keeps the order in which attachedShaders lists the shaders, since several tests compare the
// result with the order of the stages.
std::vector<GLint> attachedShaderTypes(GLuint program)
{
    std::vector<GLint> types;
    for (GLuint shader : attachedShaders(program)) {
        GLint type = 0;
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        types.push_back(type);
    }
    return types;
}

// Shaders and programs share one name space, so a fresh program's name shows
// whether any GL object was created since the last probe.
GLuint probeName() { return glCreateProgram(); }

std::string failedRead(const std::string &path) { return "Failed to read " + path + " from disk.\n"; }

// 64 MiB, or 67108864 bytes. off_t keeps this and the larger sizes built from it in the tests from
// overflowing an int.
const off_t kSourceLimit = off_t(64) << 20;

std::string tooLarge(const std::string &path, off_t size)
{
    return path + ": " + std::to_string(size) + " bytes, more than the 64 MiB a shader source may have\n";
}

// A sparse file of `size` bytes: no disk used, whatever its size.
std::string writeSparse(const TempDir &dir, const std::string &name, off_t size)
{
    // The file is created empty and then extended by truncate. The added range is a hole that
    // reads as zero bytes.
    const std::string path = dir.write(name, "");
    EXPECT_EQ(truncate(path.c_str(), size), 0) << path;
    return path;
}

// ---- readFile ---------------------------------------------------------------

TEST(ReadFile, CopiesTheWholeFileAndAddsATerminator)
{
    TempDir dir;
    // The length is passed because the data contains a zero byte, at which a string built from the
    // literal alone would end.
    const std::string bytes("line one\r\n\0binary\xff tail", 22);
    const std::string path = dir.write("data.bin", bytes);

    char *text = readFile(path.c_str());
    ASSERT_NE(text, nullptr);
    // Compared by length, not as a C string: the zero byte at offset 10 would otherwise end the
    // comparison after "line one" and its line break.
    EXPECT_EQ(std::string(text, bytes.size()), bytes);
    // The terminator lies one past the file's own bytes, so the block must be at least one byte
    // longer than the file.
    EXPECT_EQ(text[bytes.size()], '\0');
    std::free(text);
}

TEST(ReadFile, EmptyFileGivesOnlyTheTerminator)
{
    TempDir dir;
    char *text = readFile(dir.write("empty.glsl", "").c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], '\0');
    std::free(text);
}

TEST(ReadFile, UnreadablePathsGiveNullSilently)
{
    TempDir dir;
    dir.write("present.txt", "x");
    const std::string missing = dir.path("missing.vert");
    const std::string directory = dir.path("");
    // A null pointer, a path that does not exist and a directory. The cast gives the list a single
    // element type, as nullptr has a type of its own. readFile stays silent for all three; the
    // "Failed to read" lines come from the loaders.
    for (const char *path : {static_cast<const char *>(nullptr), missing.c_str(), directory.c_str()}) {
        OutputCapture err(2);
        EXPECT_EQ(readFile(path), nullptr) << (path ? path : "(null path)");
        EXPECT_EQ(err.text(), "");
    }
}

// Sparse files: a size far beyond any shader costs no disk, and must cost no memory either.
TEST(ReadFile, FilesAboveTheSourceLimitAreRefusedWithALine)
{
    struct Case {
        off_t size;
        bool read;
    };
    // Exactly 64 MiB is still read and one byte more is refused. 4 GiB and 1 TiB follow, sizes
    // that do not fit in 32 bits and must appear unshortened in the message.
    const Case cases[] = {
        {kSourceLimit, true}, {kSourceLimit + 1, false}, {off_t(4) << 30, false}, {off_t(1) << 40, false}};
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes");
        const std::string path = writeSparse(dir, "big.vert", c.size);
        OutputCapture err(2);
        char *text = readFile(path.c_str());
        const std::string printed = err.text();
        if (c.read) {
            ASSERT_NE(text, nullptr);
            // The last byte of the hole, which reads as zero. Reading it also touches the far end
            // of the block.
            EXPECT_EQ(text[c.size - 1], '\0');
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(printed, tooLarge(path, c.size));
        }
        // Also reached with a null pointer in the refused cases, which free accepts.
        std::free(text);
    }
}

// fopen would wait for a writer to open the pipe's other end; readFile must not.
TEST(ReadFile, NamedPipeIsRefusedWithoutWaitingForAWriter)
{
    TempDir dir;
    const std::string pipe = dir.path("pipe.vert");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The mutex guards the flag shared with the rescuer thread, and the condition variable ends
    // its wait early, so a passing test does not take two seconds.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Should readFile wait after all, a writer comes after two seconds to end the test.
    std::thread rescuer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for gives the value of the condition when it returns, so false means that two
        // seconds have passed with readFile still busy. As the flag is checked before sleeping, a
        // signal sent before this thread gets here is not lost.
        if (!finished.wait_for(lock, std::chrono::seconds(2), [&] { return done; })) {
            // Opening for writing releases a reader that is waiting in open, and closing then
            // gives it the end of the file. With O_NONBLOCK the call fails at once if there is no
            // reader, so the rescuer cannot get stuck itself.
            const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    char *text = readFile(pipe.c_str());
    const auto waited = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    // The thread uses the pipe's path and this function's locals, so it must have ended before the
    // pipe is removed and the locals go.
    rescuer.join();
    std::remove(pipe.c_str());
    EXPECT_EQ(text, nullptr);
    // A null result alone is not enough: readFile could also return it after waiting for the
    // rescuer, but only once the two seconds were over.
    EXPECT_LT(waited, std::chrono::seconds(2));
    std::free(text);
}

// ---- info logs --------------------------------------------------------------

using InfoLog = GLTest;

TEST_F(InfoLog, ProgramHeaderNamesTheFilesByTheFirstRuleThatApplies)
{
    // Linking with nothing attached gives Mesa's "no shaders attached" log.
    const GLuint program = glCreateProgram();
    glLinkProgram(program);
    const std::string log = programLog(program);
    // The log has to hold some text, because for an object without a log the printers leave out
    // the header too.
    ASSERT_GT(log.size(), 1u);

    struct Case {
        const char *vfn, *ffn, *gfn, *tcfn, *tefn;
        const char *header;
    };
    // The first row has no fragment name, so only the vertex name is used although the others are
    // given. Without a geometry name it is vertex and fragment. With one, the tessellation names
    // are added only if both are there: a single one is dropped, as in the fifth and sixth rows.
    const Case cases[] = {
        {"a.vert", nullptr, "a.geom", "a.tesc", "a.tese", "[From a.vert:]\n"},
        {"a.vert", "a.frag", nullptr, nullptr, nullptr, "[From a.vert+a.frag:]\n"},
        // Tessellation without geometry is labelled with vertex and fragment only.
        {"a.vert", "a.frag", nullptr, "a.tesc", "a.tese", "[From a.vert+a.frag:]\n"},
        {"a.vert", "a.frag", "a.geom", nullptr, nullptr, "[From a.vert+a.frag+a.geom:]\n"},
        {"a.vert", "a.frag", "a.geom", "a.tesc", nullptr, "[From a.vert+a.frag+a.geom:]\n"},
        {"a.vert", "a.frag", "a.geom", nullptr, "a.tese", "[From a.vert+a.frag+a.geom:]\n"},
        {"a.vert", "a.frag", "a.geom", "a.tesc", "a.tese", "[From a.vert+a.frag+a.geom+a.tesc+a.tese:]\n"},
    };
    for (const Case &c : cases) {
        OutputCapture err(2);
        // The same program is printed under each set of names, so only the header changes from row
        // to row and the log stays the same.
        printProgramInfoLog(program, c.vfn, c.ffn, c.gfn, c.tcfn, c.tefn);
        EXPECT_EQ(err.text(), c.header + log + "\n");
    }
}

TEST_F(InfoLog, ObjectsWithoutALogPrintNothingNotEvenTheHeader)
{
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const GLuint program = glCreateProgram();
    GLint shaderLength = -1;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &shaderLength);
    // GL counts the terminator in this length and gives 0 when there is no log. The check makes
    // sure that both objects really are without one before silence is expected of the printers.
    ASSERT_LE(shaderLength, 2);
    ASSERT_LE(programParameter(program, GL_INFO_LOG_LENGTH), 2);

    OutputCapture err(2);
    printShaderInfoLog(shader, "quiet.frag");
    printProgramInfoLog(program, "quiet.vert", "quiet.frag", nullptr, nullptr, nullptr);
    EXPECT_EQ(err.text(), "");
}

// ---- building and loading programs -------------------------------------------

using Shaders = GLTest;

TEST_F(Shaders, GoodPairLinksSilentlyAndBecomesCurrent)
{
    TempDir dir;
    const std::string vert = dir.write("good.vert", kGoodVertexShader);
    const std::string frag = dir.write("good.frag", kGoodFragmentShader);

    OutputCapture err(2);
    const GLuint program = loadShaders(vert.c_str(), frag.c_str());
    EXPECT_EQ(err.text(), "");
    ASSERT_NE(program, 0u);
    EXPECT_EQ(programParameter(program, GL_LINK_STATUS), GL_TRUE);
    // The loader not only links the program but also makes it current, so callers need no
    // glUseProgram of their own.
    EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), static_cast<GLint>(program));
    EXPECT_EQ(attachedShaderTypes(program), (std::vector<GLint>{GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}));
}

TEST_F(Shaders, BrokenVertexShaderIsLoggedAndItsProgramStillReturned)
{
    TempDir dir;
    const std::string vert = dir.write("broken.vert", kBrokenVertexShader);
    const std::string frag = dir.write("good.frag", kGoodFragmentShader);
    // Compiling a good pair makes it the current program, giving the check below something the
    // broken program could wrongly replace.
    const GLuint previous = compileShaders(kGoodVertexShader, kGoodFragmentShader, nullptr, nullptr, nullptr, "v", "f",
                                           nullptr, nullptr, nullptr);

    OutputCapture err(2);
    const GLuint program = loadShaders(vert.c_str(), frag.c_str());
    const std::string printed = err.text();

    ASSERT_NE(program, 0u);
    EXPECT_EQ(glIsProgram(program), GL_TRUE);
    EXPECT_EQ(programParameter(program, GL_LINK_STATUS), GL_FALSE);
    const std::vector<GLuint> shaders = attachedShaders(program);
    // The broken shader is attached like the good one. The list starts with the vertex shader, so
    // shaders[0] is the one whose log must hold the error.
    ASSERT_EQ(shaders.size(), 2u);
    const std::string vertexLog = shaderLog(shaders[0]);
    EXPECT_NE(vertexLog.find("error"), std::string::npos) << vertexLog;
    // The vertex shader's log comes first under its own path, then the link log under both paths.
    // The fragment shader compiled without a log, so it has no header in between.
    EXPECT_EQ(printed, "[From " + vert + ":]\n" + vertexLog + "\n" + "[From " + vert + "+" + frag + ":]\n" +
                           programLog(program) + "\n");

    // GL refuses to make an unlinked program current and says so.
    EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), static_cast<GLint>(previous));
    // Making the unlinked program current raised GL_INVALID_OPERATION, the 0x502 below, and the
    // loader left it pending for the caller. printError also takes it from GL, so it does not
    // spill into a later test.
    OutputCapture errors(2);
    printError("after the broken shader");
    EXPECT_EQ(errors.text(), "GL error 0x502 detected in after the broken shader\n");
}

TEST_F(Shaders, MissingRequiredFilesAreNamedInStageOrderAndCreateNothing)
{
    TempDir dir;
    const std::string vert = dir.write("good.vert", kGoodVertexShader);
    const std::string frag = dir.write("good.frag", kGoodFragmentShader);
    const std::string noVert = dir.path("none.vert");
    const std::string noFrag = dir.path("none.frag");
    // One byte above the limit: the file exists but readFile refuses it, so the loader treats it
    // like a missing one, with readFile's reason printed as well.
    const std::string bigVert = writeSparse(dir, "big.vert", kSourceLimit + 1);
    const std::string bigFrag = writeSparse(dir, "big.frag", kSourceLimit + 1);
    struct Case {
        std::string vert, frag, expected;
    };
    const Case cases[] = {
        {noVert, frag, failedRead(noVert)},
        {vert, noFrag, failedRead(noFrag)},
        {noVert, noFrag, failedRead(noVert) + failedRead(noFrag)},
        // readFile's own line comes as each file is read, before the loader's lines.
        {bigVert, frag, tooLarge(bigVert, kSourceLimit + 1) + failedRead(bigVert)},
        {bigVert, bigFrag,
         tooLarge(bigVert, kSourceLimit + 1) + tooLarge(bigFrag, kSourceLimit + 1) + failedRead(bigVert) +
             failedRead(bigFrag)},
    };
    for (const Case &c : cases) {
        // Starts with no current program, so the last check of the round can show that the failed
        // load has not set one.
        glUseProgram(0);
        const GLuint before = probeName();
        OutputCapture err(2);
        EXPECT_EQ(loadShaders(c.vert.c_str(), c.frag.c_str()), 0u);
        EXPECT_EQ(err.text(), c.expected);
        // The probe before the load took one name. If the loader had created a shader or a
        // program, the next free name would be further on than before + 1.
        EXPECT_EQ(probeName(), before + 1) << "a GL object was created for " << c.expected;
        EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), 0);
    }
}

TEST_F(Shaders, NullFragmentPathGivesZeroWithoutAMessage)
{
    TempDir dir;
    const std::string vert = dir.write("good.vert", kGoodVertexShader);
    const std::string geom = dir.write("pass.geom", kPassGeometryShader);
    const GLuint before = probeName();

    OutputCapture err(2);
    // Without a fragment path the loader gives up with no message, although the vertex and
    // geometry files are both present. A null vertex path, in the next test, does get a line.
    EXPECT_EQ(loadShadersG(vert.c_str(), nullptr, geom.c_str()), 0u);
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(probeName(), before + 1);
}

TEST_F(Shaders, NullVertexInputsAreReportedWithoutCrashing)
{
    TempDir dir;
    const std::string frag = dir.write("good.frag", kGoodFragmentShader);
    {
        OutputCapture err(2);
        EXPECT_EQ(loadShaders(nullptr, frag.c_str()), 0u);
        // A missing path is shown as the text (null).
        EXPECT_EQ(err.text(), "Failed to read (null) from disk.\n");
    }
    OutputCapture err(2);
    // compileShaders skips the stage whose source is null and still returns a program, with the
    // fragment shader alone attached.
    const GLuint program = compileShaders(nullptr, kGoodFragmentShader, nullptr, nullptr, nullptr, nullptr, "good.frag",
                                          nullptr, nullptr, nullptr);
    // The text is not compared: this test asks only for a program that holds the right stage.
    err.text();
    ASSERT_NE(program, 0u);
    EXPECT_EQ(attachedShaderTypes(program), (std::vector<GLint>{GL_FRAGMENT_SHADER}));
    takeGLError();
}

TEST_F(Shaders, MissingGeometryFileLeavesTheStageOutButKeepsItsNameInTheHeader)
{
    TempDir dir;
    const std::string vert = dir.write("good.vert", kGoodVertexShader);
    // Linking succeeds with a warning, so the program log is there to be headed.
    const std::string frag = dir.write("unfed.frag", kUnfedFragmentShader + uniqueSourceTag());
    // Only the path is made up; the file is never written, so reading it fails.
    const std::string geom = dir.path("none.geom");

    OutputCapture err(2);
    const GLuint program = loadShadersG(vert.c_str(), frag.c_str(), geom.c_str());
    const std::string printed = err.text();

    ASSERT_NE(program, 0u);
    EXPECT_EQ(programParameter(program, GL_LINK_STATUS), GL_TRUE);
    EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), static_cast<GLint>(program));
    EXPECT_EQ(attachedShaderTypes(program), (std::vector<GLint>{GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}));
    const std::string log = programLog(program);
    // Without a log there would be no header, and the comparison below would have nothing to say
    // about the names in it.
    ASSERT_GT(log.size(), 1u);
    // Unlike a missing vertex or fragment file, a missing geometry file does not stop the load.
    // The header is built from the paths passed in and not from the attached shaders, so it names
    // the geometry file as well.
    EXPECT_EQ(printed, failedRead(geom) + "[From " + vert + "+" + frag + "+" + geom + ":]\n" + log + "\n");
}

// With Mesa's shader cache on, the vertex text compiled as a fragment shader
// is taken from the cache as compiled, and glLinkProgram then reads freed
// memory inside Mesa (see docs/robustness.md); only without the cache is this
// our code's behaviour alone.
TEST_F(Shaders, VertexFileGivenAsFragmentShaderIsLoggedAndGivesAnUnlinkedProgram)
{
    // The test runs only if the variable is exactly "true"; unset or with another value, it is
    // skipped.
    const char *cache = std::getenv("MESA_SHADER_CACHE_DISABLE");
    if (cache == nullptr || std::strcmp(cache, "true") != 0)
        GTEST_SKIP() << "needs MESA_SHADER_CACHE_DISABLE=true: Mesa's shader cache reads freed memory here";
    TempDir dir;
    const std::string vert = dir.write("good.vert", kGoodVertexShader);
    const GLuint previous = compileShaders(kGoodVertexShader, kGoodFragmentShader, nullptr, nullptr, nullptr, "v", "f",
                                           nullptr, nullptr, nullptr);

    OutputCapture err(2);
    // The same path twice: the text compiles as a vertex shader and fails as a fragment shader,
    // where gl_Position cannot be written.
    const GLuint program = loadShaders(vert.c_str(), vert.c_str());
    const std::string printed = err.text();

    ASSERT_NE(program, 0u);
    EXPECT_EQ(programParameter(program, GL_LINK_STATUS), GL_FALSE);
    EXPECT_EQ(attachedShaderTypes(program), (std::vector<GLint>{GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}));
    const std::vector<GLuint> shaders = attachedShaders(program);
    ASSERT_EQ(shaders.size(), 2u);
    // gl_Position is no fragment shader output.
    const std::string fragmentLog = shaderLog(shaders[1]);
    EXPECT_NE(fragmentLog.find("gl_Position"), std::string::npos) << fragmentLog;
    // The first header is the fragment shader's, as the vertex shader had nothing to log. Both
    // stages have the same path, so only the log under the header shows which one failed.
    EXPECT_EQ(printed, "[From " + vert + ":]\n" + fragmentLog + "\n" + "[From " + vert + "+" + vert + ":]\n" +
                           programLog(program) + "\n");
    EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), static_cast<GLint>(previous));
    // The refused attempt to make the unlinked program current leaves an error behind, which is
    // taken here so that it does not stay pending.
    takeGLError();
}

TEST_F(Shaders, GeometryStageIsAttachedAfterTheFragmentStage)
{
    TempDir dir;
    const std::string vert = dir.write("good.vert", kGoodVertexShader);
    const std::string frag = dir.write("good.frag", kGoodFragmentShader);
    const std::string geom = dir.write("pass.geom", kPassGeometryShader);

    OutputCapture err(2);
    const GLuint program = loadShadersG(vert.c_str(), frag.c_str(), geom.c_str());
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(programParameter(program, GL_LINK_STATUS), GL_TRUE);
    EXPECT_EQ(attachedShaderTypes(program),
              (std::vector<GLint>{GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER}));
}

TEST_F(Shaders, FiveStagesAreBuiltInStageOrder)
{
    // Starts at 0, so a query that gives no answer skips the test instead of running it on a
    // context that may be too old.
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 4)
        GTEST_SKIP() << "tessellation shaders need OpenGL 4.0; the context is " << major << ".x";

    const char *vs = "#version 400\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    const char *tcs = "#version 400\nlayout(vertices = 3) out;\n"
                      "void main() {\n"
                      "    gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
                      "    gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0; gl_TessLevelOuter[2] = 1.0;\n"
                      "    gl_TessLevelInner[0] = 1.0;\n"
                      "}\n";
    // Puts each vertex in the same place, which is enough here: the program is linked but nothing
    // is drawn with it.
    const char *tes = "#version 400\nlayout(triangles) in;\n"
                      "void main() { gl_Position = gl_in[0].gl_Position; }\n";
    TempDir dir;
    // The array follows the parameters of loadShadersGT: vertex, fragment, geometry, tessellation
    // control, tessellation evaluation. That is also the order of attachment checked below, and
    // not the order in which the stages run.
    const std::string paths[] = {dir.write("t.vert", vs), dir.write("t.frag", kGoodFragmentShader),
                                 dir.write("t.geom", kPassGeometryShader), dir.write("t.tesc", tcs),
                                 dir.write("t.tese", tes)};

    OutputCapture err(2);
    const GLuint program =
        loadShadersGT(paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str(), paths[4].c_str());
    EXPECT_EQ(err.text(), "");
    // The link log is added to a failure message, since a failed link is otherwise hard to
    // explain.
    EXPECT_EQ(programParameter(program, GL_LINK_STATUS), GL_TRUE) << programLog(program);
    EXPECT_EQ(attachedShaderTypes(program),
              (std::vector<GLint>{GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER, GL_TESS_CONTROL_SHADER,
                                  GL_TESS_EVALUATION_SHADER}));
}

}  // namespace
