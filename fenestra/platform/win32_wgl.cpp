// Pixel formats and OpenGL contexts on WGL. Its ARB functions are reached
// through a dummy context on a hidden window, made once.
#include "win32_internal.h"

#include "../messages.h"
#include "common/win32_gl.h"

#include <GL/gl.h>
#include <GL/wglext.h>

#include <cstring>
#include <vector>

namespace plat {

namespace {

constexpr int kProfile32Core = 0x3200;
const wchar_t kFormatWindowClass[] = L"FenestraPixelFormat";

struct WGLFunctions {
    bool tried = false;
    PFNWGLGETPIXELFORMATATTRIBIVARBPROC getAttributes = nullptr;
    PFNWGLCREATECONTEXTATTRIBSARBPROC createContext = nullptr;
};
WGLFunctions gWGL;

HWND hiddenWindow()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = win32().instance;
        windowClass.lpszClassName = kFormatWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered)
        return nullptr;
    return CreateWindowExW(0, kFormatWindowClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, win32().instance,
                           nullptr);
}

template <typename Function>
Function wglFunction(const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void *>(wglGetProcAddress(name)));
}

// The ARB functions exist only while some context is current: a legacy
// context on a window of any accelerated format lends them once.
const WGLFunctions &wglFunctions()
{
    if (gWGL.tried)
        return gWGL;
    gWGL.tried = true;
    HWND window = hiddenWindow();
    if (window == nullptr)
        return gWGL;
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR wanted = {};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 24;
    const int format = ChoosePixelFormat(dc, &wanted);
    HGLRC previous = wglGetCurrentContext();
    HDC previousDC = wglGetCurrentDC();
    if (format != 0 && SetPixelFormat(dc, format, &wanted)) {
        HGLRC dummy = wglCreateContext(dc);
        if (dummy != nullptr && wglMakeCurrent(dc, dummy)) {
            gWGL.getAttributes = wglFunction<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>("wglGetPixelFormatAttribivARB");
            gWGL.createContext = wglFunction<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
        }
        wglMakeCurrent(previousDC, previous);
        if (dummy != nullptr)
            wglDeleteContext(dummy);
    }
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return gWGL;
}

enum FormatAttribute {
    kDrawToWindow,
    kSupportOpenGL,
    kAcceleration,
    kPixelType,
    kRedBits,
    kGreenBits,
    kBlueBits,
    kAlphaBits,
    kDepthBits,
    kStencilBits,
    kDoubleBuffer,
    kSampleBuffers,
    kSamples,
    kAttributeCount
};
const int kAttributeNames[kAttributeCount] = {
    WGL_DRAW_TO_WINDOW_ARB, WGL_SUPPORT_OPENGL_ARB, WGL_ACCELERATION_ARB, WGL_PIXEL_TYPE_ARB, WGL_RED_BITS_ARB,
    WGL_GREEN_BITS_ARB,     WGL_BLUE_BITS_ARB,      WGL_ALPHA_BITS_ARB,   WGL_DEPTH_BITS_ARB, WGL_STENCIL_BITS_ARB,
    WGL_DOUBLE_BUFFER_ARB,  WGL_SAMPLE_BUFFERS_ARB, WGL_SAMPLES_ARB};

struct FormatValues {
    int value[kAttributeCount] = {};
    int colorBits() const { return value[kRedBits] + value[kGreenBits] + value[kBlueBits]; }
};

PlatFormatScore scoreFormat(const FormatValues &f, const PlatPixelFormatRequest &request)
{
    PlatFormatCandidate candidate;
    candidate.colorBits = f.colorBits();
    candidate.alphaBits = f.value[kAlphaBits];
    candidate.depthBits = f.value[kDepthBits];
    candidate.stencilBits = f.value[kStencilBits];
    candidate.sampleBuffers = f.value[kSampleBuffers];
    candidate.samples = f.value[kSamples];
    candidate.doubleBuffer = f.value[kDoubleBuffer] != 0;
    // Windows' own GDI renderer, in software.
    candidate.slow = f.value[kAcceleration] == WGL_NO_ACCELERATION_ARB;
    return scorePixelFormat(request, candidate);
}

bool usableForWindows(const FormatValues &f)
{
    return f.value[kDrawToWindow] != 0 && f.value[kSupportOpenGL] != 0 && f.value[kPixelType] == WGL_TYPE_RGBA_ARB;
}

// A hidden window of the format, where contexts of that format are made.
bool makeFormatWindow(PlatNativeFormat *native)
{
    native->window = hiddenWindow();
    if (native->window == nullptr)
        return false;
    native->dc = GetDC(native->window);
    DescribePixelFormat(native->dc, native->index, sizeof native->descriptor, &native->descriptor);
    return SetPixelFormat(native->dc, native->index, &native->descriptor) != 0;
}

}  // namespace

bool platformChoosePixelFormat(const PlatPixelFormatRequest &request, PlatPixelFormat *format)
{
    const WGLFunctions &wgl = wglFunctions();
    if (wgl.getAttributes == nullptr) {
        setPlatformWin32Error(FENESTRA_MSG_NO_WGL_REASON);
        return false;
    }
    HWND window = hiddenWindow();
    HDC dc = window != nullptr ? GetDC(window) : nullptr;
    const int countName = WGL_NUMBER_PIXEL_FORMATS_ARB;
    int count = 0;
    if (dc != nullptr)
        wgl.getAttributes(dc, 0, 0, 1, &countName, &count);
    int best = 0;
    PlatFormatScore bestScore;
    FormatValues bestValues;
    for (int index = 1; index <= count; ++index) {
        FormatValues values;
        if (!wgl.getAttributes(dc, index, 0, kAttributeCount, kAttributeNames, values.value) ||
            !usableForWindows(values))
            continue;
        const PlatFormatScore score = scoreFormat(values, request);
        if (best == 0 || score.better(bestScore)) {
            best = index;
            bestScore = score;
            bestValues = values;
        }
    }
    if (dc != nullptr)
        ReleaseDC(window, dc);
    if (window != nullptr)
        DestroyWindow(window);
    if (best == 0) {
        setPlatformError(FENESTRA_MSG_NO_WGL_CONFIG_REASON);
        return false;
    }
    format->colorBits = bestValues.colorBits();
    format->alphaBits = bestValues.value[kAlphaBits];
    format->depthBits = bestValues.value[kDepthBits];
    format->stencilBits = bestValues.value[kStencilBits];
    format->samples = bestValues.value[kSamples];
    format->doubleBuffer = bestValues.value[kDoubleBuffer] != 0;
    format->native = new PlatNativeFormat;
    format->native->index = best;
    if (!makeFormatWindow(format->native)) {
        setPlatformWin32Error(FENESTRA_MSG_WIN32_PIXEL_FORMAT_REASON);
        return false;
    }
    return true;
}

PlatNativeContext *platformCreateContext(const PlatPixelFormat *format, const PlatGLContext *share)
{
    HDC dc = format->native->dc;
    HGLRC shared = share != nullptr ? share->native->context : nullptr;
    HGLRC context = nullptr;
    if (format->profileVersion == kProfile32Core) {
        const WGLFunctions &wgl = wglFunctions();
        if (wgl.createContext == nullptr) {
            setPlatformError(FENESTRA_MSG_NO_WGL_PROFILE_REASON);
            return nullptr;
        }
        const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                                  3,
                                  WGL_CONTEXT_MINOR_VERSION_ARB,
                                  2,
                                  WGL_CONTEXT_PROFILE_MASK_ARB,
                                  WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                                  WGL_CONTEXT_FLAGS_ARB,
                                  WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
                                  0};
        context = wgl.createContext(dc, shared, attributes);
    } else {
        context = wglCreateContext(dc);
        if (context != nullptr && shared != nullptr)
            wglShareLists(shared, context);
    }
    if (context == nullptr) {
        setPlatformWin32Error(FENESTRA_MSG_WGL_CONTEXT_FAILED_REASON);
        return nullptr;
    }
    PlatNativeContext *native = new PlatNativeContext;
    native->context = context;
    native->formatDC = dc;
    return native;
}

void platformReleaseFormat(PlatNativeFormat *native)
{
    if (native == nullptr)
        return;
    ReleaseDC(native->window, native->dc);
    DestroyWindow(native->window);
    delete native;
}

void platformReleaseContext(PlatNativeContext *native)
{
    if (native == nullptr)
        return;
    if (wglGetCurrentContext() == native->context)
        wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(native->context);
    delete native;
}

void platformMakeContextCurrent(const PlatGLContext *context, const PlatView *view)
{
    PlatNativeContext *native = context->native;
    // Without a view the context is current on its format's hidden window:
    // WGL has no current context without a device context.
    HDC dc = view != nullptr && view->native != nullptr ? view->native->dc : native->formatDC;
    if (wglGetCurrentContext() == native->context && wglGetCurrentDC() == dc)
        return;
    wglMakeCurrent(dc, native->context);
    if (!native->resolved) {
        native->resolved = true;
        globeshineResolveGLFunctions();
    }
    // GL sizes the viewport to the drawable a context is first current on; a
    // context first current on its format's 1 x 1 window gets it from the
    // first view instead, as where it had no drawable before.
    if (dc == native->formatDC) {
        native->wasOnFormatWindow = true;
    } else if (!native->onAView) {
        native->onAView = true;
        RECT client;
        GetClientRect(view->native->hwnd, &client);
        if (native->wasOnFormatWindow)
            glViewport(0, 0, client.right - client.left, client.bottom - client.top);
    }
}

bool platformContextIsCurrent(const PlatGLContext *context)
{
    return wglGetCurrentContext() == context->native->context;
}

void platformClearCurrentContext()
{
    if (wglGetCurrentContext() != nullptr)
        wglMakeCurrent(nullptr, nullptr);
}

void platformSwapBuffers(const PlatView *view) { SwapBuffers(view->native->dc); }

}  // namespace plat
