// GL error reports, implementation strings and framebuffer completeness.
#include "shadrel/Shadrel.h"
#include "messages.h"

#include <cstdio>
#include <cstring>

namespace {

// The last error printed: an error repeating at one checkpoint is shown once.
// Never reset, so an error-free call in between does not make it print again.
GLenum lastError = 0;
constexpr size_t kLabelMemorySize = 1024;
char lastErrorFunction[kLabelMemorySize] = "";

// Labels are remembered and compared by their first 1023 bytes only.
bool isLastPrinted(GLenum error, const char *label)
{
    return error == lastError && std::strncmp(label, lastErrorFunction, kLabelMemorySize - 1) == 0;
}

void rememberPrinted(GLenum error, const char *label)
{
    std::strncpy(lastErrorFunction, label, kLabelMemorySize - 1);
    lastErrorFunction[kLabelMemorySize - 1] = '\0';
    lastError = error;
}

}  // namespace

extern "C" void printError(const char *functionName)
{
    const char *label = shadrelText(functionName);
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (isLastPrinted(error, label))
            continue;
        std::fprintf(stderr, SHADREL_MSG_GL_ERROR, static_cast<unsigned>(error), label);
        rememberPrinted(error, label);
    }
}

extern "C" void dumpInfo(void)
{
    std::printf(SHADREL_MSG_INFO_VENDOR, shadrelText(glGetString(GL_VENDOR)));
    std::printf(SHADREL_MSG_INFO_RENDERER, shadrelText(glGetString(GL_RENDERER)));
    std::printf(SHADREL_MSG_INFO_VERSION, shadrelText(glGetString(GL_VERSION)));
    std::printf(SHADREL_MSG_INFO_GLSL, shadrelText(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    printError(SHADREL_MSG_INFO_ERROR_LABEL);
}

extern "C" void CHECK_FRAMEBUFFER_STATUS(void)
{
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::fprintf(stderr, SHADREL_MSG_FRAMEBUFFER_INCOMPLETE);
}
