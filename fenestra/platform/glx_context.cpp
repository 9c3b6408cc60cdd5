// Pixel formats and OpenGL contexts on GLX.
#include "x11_internal.h"

#include "../messages.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <climits>
#include <cstring>

namespace plat {

namespace {

constexpr int kProfile32Core = 0x3200;

int configAttribute(Display *display, GLXFBConfig config, int attribute)
{
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

PlatFormatScore scoreConfig(Display *display, GLXFBConfig config, const PlatPixelFormatRequest &request)
{
    PlatFormatCandidate candidate;
    candidate.colorBits = configAttribute(display, config, GLX_RED_SIZE) +
                          configAttribute(display, config, GLX_GREEN_SIZE) +
                          configAttribute(display, config, GLX_BLUE_SIZE);
    candidate.alphaBits = configAttribute(display, config, GLX_ALPHA_SIZE);
    candidate.depthBits = configAttribute(display, config, GLX_DEPTH_SIZE);
    candidate.stencilBits = configAttribute(display, config, GLX_STENCIL_SIZE);
    candidate.sampleBuffers = configAttribute(display, config, GLX_SAMPLE_BUFFERS);
    candidate.samples = configAttribute(display, config, GLX_SAMPLES);
    candidate.doubleBuffer = configAttribute(display, config, GLX_DOUBLEBUFFER) != 0;
    candidate.slow = configAttribute(display, config, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
    return scorePixelFormat(request, candidate);
}

// Hard requirements, tested before scoring. A configuration without a visual ID could not be used
// to create an X window.
bool usableForWindows(Display *display, GLXFBConfig config)
{
    return (configAttribute(display, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0 &&
           (configAttribute(display, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0 &&
           configAttribute(display, config, GLX_X_RENDERABLE) != 0 &&
           configAttribute(display, config, GLX_VISUAL_ID) != 0;
}

bool hasExtension(Display *display, int screen, const char *name)
{
    const char *extensions = glXQueryExtensionsString(display, screen);
    if (extensions == nullptr)
        return false;
    size_t length = std::strlen(name);
    // The name must stand as a whole word in the space-separated list. A plain substring search
    // would accept GLX_EXT_swap_control where only GLX_EXT_swap_control_tear is listed, so a hit
    // followed by an underscore is passed over and the search resumes one character on.
    for (const char *p = std::strstr(extensions, name); p != nullptr; p = std::strstr(p + 1, name))
        if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

}  // namespace

bool platformChoosePixelFormat(const PlatPixelFormatRequest &request, PlatPixelFormat *format)
{
    X11State &c = x11();
    int major = 0, minor = 0;
    if (!glXQueryVersion(c.display, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        setPlatformError(FENESTRA_MSG_NO_GLX_REASON);
        return false;
    }
    int count = 0;
    GLXFBConfig *configs = glXGetFBConfigs(c.display, c.screen, &count);
    int best = -1;
    PlatFormatScore bestScore;
    for (int i = 0; i < count; ++i) {
        if (!usableForWindows(c.display, configs[i]))
            continue;
        PlatFormatScore score = scoreConfig(c.display, configs[i], request);
        if (best < 0 || score.better(bestScore)) {
            best = i;
            bestScore = score;
        }
    }
    if (best < 0) {
        if (configs != nullptr)
            XFree(configs);
        setPlatformError(FENESTRA_MSG_NO_CONFIG_REASON);
        return false;
    }
    GLXFBConfig config = configs[best];
    XFree(configs);

    format->colorBits = configAttribute(c.display, config, GLX_RED_SIZE) +
                        configAttribute(c.display, config, GLX_GREEN_SIZE) +
                        configAttribute(c.display, config, GLX_BLUE_SIZE);
    format->alphaBits = configAttribute(c.display, config, GLX_ALPHA_SIZE);
    format->depthBits = configAttribute(c.display, config, GLX_DEPTH_SIZE);
    format->stencilBits = configAttribute(c.display, config, GLX_STENCIL_SIZE);
    format->samples = configAttribute(c.display, config, GLX_SAMPLES);
    format->doubleBuffer = configAttribute(c.display, config, GLX_DOUBLEBUFFER) != 0;
    format->native = new PlatNativeFormat;
    format->native->config = config;
    format->native->visualId = static_cast<VisualID>(configAttribute(c.display, config, GLX_VISUAL_ID));
    XVisualInfo *visual = glXGetVisualFromFBConfig(c.display, config);
    if (visual != nullptr) {
        format->native->visualDepth = visual->depth;
        XFree(visual);
    }
    return true;
}

PlatNativeContext *platformCreateContext(const PlatPixelFormat *format, const PlatGLContext *share)
{
    X11State &c = x11();
    GLXFBConfig config = static_cast<GLXFBConfig>(format->native->config);
    GLXContext shared = share != nullptr ? static_cast<GLXContext>(share->native->context) : nullptr;
    GLXContext context = nullptr;
    X11ErrorTrap trap;
    if (format->profileVersion == kProfile32Core) {
        if (!hasExtension(c.display, c.screen, "GLX_ARB_create_context_profile")) {
            setPlatformError(FENESTRA_MSG_NO_PROFILE_REASON);
            return nullptr;
        }
        auto createContext = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXCreateContextAttribsARB")));
        if (createContext == nullptr) {
            setPlatformError(FENESTRA_MSG_NO_PROFILE_REASON);
            return nullptr;
        }
        const int attributes[] = {
            GLX_CONTEXT_MAJOR_VERSION_ARB,
            3,
            GLX_CONTEXT_MINOR_VERSION_ARB,
            2,
            GLX_CONTEXT_PROFILE_MASK_ARB,
            GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
            GLX_CONTEXT_FLAGS_ARB,
            GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
            None,
        };
        context = createContext(c.display, config, shared, True, attributes);
    } else {
        context = glXCreateNewContext(c.display, config, GLX_RGBA_TYPE, shared, True);
    }
    if (trap.failed() || context == nullptr) {
        setPlatformXError(FENESTRA_MSG_CONTEXT_FAILED_REASON, trap.errorCode());
        return nullptr;
    }
    PlatNativeContext *native = new PlatNativeContext;
    native->context = context;
    return native;
}

void platformReleaseFormat(PlatNativeFormat *native) { delete native; }

void platformReleaseContext(PlatNativeContext *native)
{
    if (native == nullptr)
        return;
    if (glXGetCurrentContext() == static_cast<GLXContext>(native->context))
        glXMakeContextCurrent(x11().display, None, None, nullptr);
    glXDestroyContext(x11().display, static_cast<GLXContext>(native->context));
    delete native;
}

void platformMakeContextCurrent(const PlatGLContext *context, const PlatView *view)
{
    GLXDrawable drawable = view != nullptr && view->native != nullptr ? view->native->drawable : None;
    GLXContext glx = static_cast<GLXContext>(context->native->context);
    // Re-binding the same pair costs Mesa a drawable check per call: skip it.
    if (glXGetCurrentContext() == glx && glXGetCurrentDrawable() == drawable)
        return;
    glXMakeContextCurrent(x11().display, drawable, drawable, glx);
}

bool platformContextIsCurrent(const PlatGLContext *context)
{
    return glXGetCurrentContext() == static_cast<GLXContext>(context->native->context);
}

void platformClearCurrentContext()
{
    if (glXGetCurrentContext() != nullptr)
        glXMakeContextCurrent(x11().display, None, None, nullptr);
}

void platformSwapBuffers(const PlatView *view) { glXSwapBuffers(x11().display, view->native->drawable); }

unsigned long x11TestVisualId(const PlatPixelFormat *format) { return format->native->visualId; }

}  // namespace plat
