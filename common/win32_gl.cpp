// Windows' opengl32.dll exports GL 1.1 only and Debian ships no loader for
// mingw: this file defines each newer function the project calls as a
// forwarder to the driver's entry point.
#include "win32_gl.h"

#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <cstdint>
#include <cstdio>

namespace {

struct GLFunction {
    const char *name;
    void *address;
    bool reported;
};

enum GLFunctionIndex {
#define GLOBESHINE_GL(ret, name, params, args) k_##name,
#include "win32_gl_functions.inc"
#undef GLOBESHINE_GL
    kGLFunctionCount
};

GLFunction gFunctions[kGLFunctionCount] = {
#define GLOBESHINE_GL(ret, name, params, args) {#name, nullptr, false},
#include "win32_gl_functions.inc"
#undef GLOBESHINE_GL
};

void *DriverAddress(const char *name)
{
    const PROC found = wglGetProcAddress(name);
    // Some drivers answer 1, 2, 3 or -1 for a name they lack instead of null.
    const std::intptr_t value = reinterpret_cast<std::intptr_t>(found);
    return value >= -1 && value <= 3 ? nullptr : reinterpret_cast<void *>(found);
}

// Without a current context a call does nothing and says nothing, as with
// Linux's libOpenGL: freeing a model after its context is gone is no fault,
// and a driver's entry point may not be called then.
void *Address(GLFunctionIndex index)
{
    GLFunction &function = gFunctions[index];
    if (wglGetCurrentContext() == nullptr)
        return nullptr;
    if (function.address == nullptr)
        function.address = DriverAddress(function.name);
    if (function.address == nullptr && !function.reported) {
        function.reported = true;
        std::fprintf(stderr, GLOBESHINE_MSG_GL_FUNCTION_MISSING, function.name);
    }
    return function.address;
}

// What a call without an entry point answers: nothing, zero or null.
template <typename Result>
Result Nothing()
{
    return Result();
}

}  // namespace

extern "C" int globeshineResolveGLFunctions(void)
{
    int missing = 0;
    for (GLFunction &function : gFunctions) {
        function.address = DriverAddress(function.name);
        missing += function.address == nullptr;
    }
    return missing;
}

#define GLOBESHINE_GL(ret, name, params, args)                                     \
    extern "C" ret APIENTRY name params                                            \
    {                                                                              \
        const auto entry = reinterpret_cast<decltype(&::name)>(Address(k_##name)); \
        if (entry == nullptr)                                                      \
            return Nothing<ret>();                                                 \
        return entry args;                                                         \
    }
#include "win32_gl_functions.inc"
#undef GLOBESHINE_GL
