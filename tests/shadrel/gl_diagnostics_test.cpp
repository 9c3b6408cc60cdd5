// printError's memory of the last printed error, dumpInfo and the framebuffer
// completeness report, with errors raised by Mesa itself.
#include "support.h"

#include <cstring>
#include <string>

namespace {

using PrintError = GLTest;

constexpr GLenum kBogusCapability = 0xFFFF;

void raiseInvalidEnum() { glEnable(kBogusCapability); }

// glUseProgram with a shader's name: the name exists but is no program.
void raiseInvalidOperation()
{
    // Made on the first call and reused after that. A name GL does not know at all would raise
    // GL_INVALID_VALUE instead.
    static const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glUseProgram(shader);
}

std::string reported(GLenum code, const std::string &label)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(code));
    return "GL error 0x" + std::string(hex) + " detected in " + label + "\n";
}

// Raises one error (or none), reports it at `label` and returns what was printed.
std::string reportAt(void (*raise)(), const std::string &label)
{
    // The error is raised before the capture opens, so the text returned is printError's alone.
    if (raise != nullptr)
        raise();
    OutputCapture err(2);
    printError(label.c_str());
    return err.text();
}

TEST_F(PrintError, RealGLErrorsAreWrittenWithTheirCodeInUpperCaseHex)
{
    // The first two lines are spelled out instead of built by reported(), so a mistake in that
    // helper cannot hide itself.
    EXPECT_EQ(reportAt(raiseInvalidEnum, "codes enable"), "GL error 0x500 detected in codes enable\n");
    EXPECT_EQ(reportAt(raiseInvalidOperation, "init shader"), "GL error 0x502 detected in init shader\n");
    glBindTexture(GL_TEXTURE_2D, 0);
    // GL_REPEAT is a wrap mode and not a filter, hence GL_INVALID_ENUM.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_REPEAT);
    EXPECT_EQ(reportAt(nullptr, "codes filter"), reported(GL_INVALID_ENUM, "codes filter"));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the queue was not drained";
}

TEST_F(PrintError, RepeatsAtOneLabelArePrintedOnceAndAgainAfterAnotherLabel)
{
    // Labels used by no other test here: the memory outlasts a test, and a shared label could
    // silence the first report.
    const std::string first = "repeat first";
    const std::string second = "repeat second";
    EXPECT_EQ(reportAt(raiseInvalidEnum, first), reported(GL_INVALID_ENUM, first));
    EXPECT_EQ(reportAt(raiseInvalidEnum, first), "");
    EXPECT_EQ(reportAt(raiseInvalidEnum, first), "");
    EXPECT_EQ(reportAt(raiseInvalidEnum, second), reported(GL_INVALID_ENUM, second));
    // Only one error is remembered. The report at the second label replaced the first, so the same
    // code at the first label is printed again.
    EXPECT_EQ(reportAt(raiseInvalidEnum, first), reported(GL_INVALID_ENUM, first));
    // Another code at the same label is news, and so is the first code after it.
    EXPECT_EQ(reportAt(raiseInvalidOperation, first), reported(GL_INVALID_OPERATION, first));
    EXPECT_EQ(reportAt(raiseInvalidEnum, first), reported(GL_INVALID_ENUM, first));
}

TEST_F(PrintError, ErrorFreeCallsLeaveTheMemoryAlone)
{
    EXPECT_EQ(reportAt(raiseInvalidEnum, "display"), reported(GL_INVALID_ENUM, "display"));
    EXPECT_EQ(reportAt(nullptr, "display"), "");
    EXPECT_EQ(reportAt(nullptr, "pre display"), "");
    // Still silent: neither call without an error, not even the one at another label, replaced the
    // remembered "display".
    EXPECT_EQ(reportAt(raiseInvalidEnum, "display"), "");
}

TEST_F(PrintError, LongLabelsAreRememberedByTheirFirst1023Bytes)
{
    const std::string stem(1023, 'L');
    const std::string longA = stem + "A-tail";
    const std::string longB = stem + "B-tail";
    // All three labels agree in their first 1023 bytes, so the second and third count as repeats.
    // The printed line still shows the label in full.
    EXPECT_EQ(reportAt(raiseInvalidEnum, longA), reported(GL_INVALID_ENUM, longA));
    EXPECT_EQ(reportAt(raiseInvalidEnum, longB), "");
    EXPECT_EQ(reportAt(raiseInvalidEnum, stem), "");
    // 1022 bytes: a shorter label is a different one, although it matches the start of the
    // remembered text.
    const std::string shorter = stem.substr(1);
    EXPECT_EQ(reportAt(raiseInvalidEnum, shorter), reported(GL_INVALID_ENUM, shorter));
    EXPECT_EQ(reportAt(raiseInvalidEnum, stem), reported(GL_INVALID_ENUM, stem));
}

using DumpInfo = GLTest;

TEST_F(DumpInfo, PrintsTheFourImplementationStringsThenReportsErrors)
{
    auto text = [](GLenum name) { return std::string(reinterpret_cast<const char *>(glGetString(name))); };
    const std::string expected = "Vendor: " + text(GL_VENDOR) + "\n" + "Renderer: " + text(GL_RENDERER) + "\n" +
                                 "Version: " + text(GL_VERSION) + "\n" + "GLSL: " + text(GL_SHADING_LANGUAGE_VERSION) +
                                 "\n";
    raiseInvalidEnum();
    OutputCapture out(1);
    OutputCapture err(2);
    dumpInfo();
    // Both texts are taken before the first expectation, because GoogleTest writes its failures to
    // standard output.
    const std::string printedErrors = err.text();
    const std::string printedInfo = out.text();
    EXPECT_EQ(printedInfo, expected);
    EXPECT_EQ(printedErrors, reported(GL_INVALID_ENUM, "dumpInfo"));
}

using FramebufferStatus = GLTest;

TEST_F(FramebufferStatus, OnlyAnIncompleteFramebufferIsReported)
{
    {
        OutputCapture err(2);
        CHECK_FRAMEBUFFER_STATUS();
        EXPECT_EQ(err.text(), "") << "the default framebuffer is complete";
    }
    GLuint empty = 0;
    glGenFramebuffers(1, &empty);
    // A framebuffer with nothing attached is incomplete, which makes it the simplest case to
    // report.
    glBindFramebuffer(GL_FRAMEBUFFER, empty);
    OutputCapture err(2);
    CHECK_FRAMEBUFFER_STATUS();
    EXPECT_EQ(err.text(), "Framebuffer not complete\n");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &empty);
}

}  // namespace
