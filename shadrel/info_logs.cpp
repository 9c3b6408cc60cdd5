// Shader and program info logs, printed under a header naming the source files.
#include "shadrel/Shadrel.h"
#include "messages.h"

#include <cstdio>
#include <cstdlib>

namespace {

using LogFetcher = void (*)(GLuint, GLsizei, GLsizei *, GLchar *);

// GL's length counts the terminator, so 2 is a one-character log: not worth showing.
bool worthPrinting(GLint length) { return length > 2; }

// Needs a length of at least 1 for both terminator writes; the callers' worthPrinting test ensures
// it.
void printLogText(GLuint object, GLint length, LogFetcher fetch)
{
    char *log = static_cast<char *>(std::malloc(static_cast<size_t>(length)));
    if (log == nullptr)
        return;
    // malloc leaves the bytes unset, so this makes the log an empty string should the fetch fail
    // and write nothing.
    log[0] = '\0';
    fetch(object, length, nullptr, log);
    log[length - 1] = '\0';
    std::fprintf(stderr, SHADREL_MSG_LOG_TEXT, log);
    std::free(log);
}

// Picks the format by the first null label, so every label after vfn reaches printf only where it
// was tested non-null; vfn has no such test and goes through shadrelText.
void printProgramHeader(const char *vfn, const char *ffn, const char *gfn, const char *tcfn, const char *tefn)
{
    if (ffn == nullptr)
        std::fprintf(stderr, SHADREL_MSG_LOG_FROM_1, shadrelText(vfn));
    else if (gfn == nullptr)
        std::fprintf(stderr, SHADREL_MSG_LOG_FROM_2, shadrelText(vfn), ffn);
    else if (tcfn == nullptr || tefn == nullptr)
        std::fprintf(stderr, SHADREL_MSG_LOG_FROM_3, shadrelText(vfn), ffn, gfn);
    else
        std::fprintf(stderr, SHADREL_MSG_LOG_FROM_5, shadrelText(vfn), ffn, gfn, tcfn, tefn);
}

}  // namespace

extern "C" void printShaderInfoLog(GLuint obj, const char *fn)
{
    // Stays 0 if GL rejects the name and writes no length, and then nothing is printed.
    GLint length = 0;
    glGetShaderiv(obj, GL_INFO_LOG_LENGTH, &length);
    if (!worthPrinting(length))
        return;
    std::fprintf(stderr, SHADREL_MSG_LOG_FROM_1, shadrelText(fn));
    printLogText(obj, length, glGetShaderInfoLog);
}

extern "C" void printProgramInfoLog(GLuint obj, const char *vfn, const char *ffn, const char *gfn, const char *tcfn,
                                    const char *tefn)
{
    GLint length = 0;
    glGetProgramiv(obj, GL_INFO_LOG_LENGTH, &length);
    if (!worthPrinting(length))
        return;
    // Printed only once the length has passed, so a header never stands without a log worth
    // showing, unless printLogText cannot get its buffer.
    printProgramHeader(vfn, ffn, gfn, tcfn, tefn);
    printLogText(obj, length, glGetProgramInfoLog);
}
