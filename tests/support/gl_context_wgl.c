/* The Windows form of the test context: WGL has no context without a
   drawable, so a hidden window's pixel format reaches the ARB functions and a
   pbuffer of the size asked for is the default framebuffer. */
#include "gl_context.h"

#include <windows.h>
#include <GL/gl.h>
#include <GL/wglext.h>
#include <stdio.h>

#include "common/win32_gl.h"

static HWND sWindow;
static HDC sWindowDC;
static HGLRC sDummy;
static HPBUFFERARB sPbuffer;
static HDC sPbufferDC;
static HGLRC sContext;

static PFNWGLCHOOSEPIXELFORMATARBPROC sChoosePixelFormat;
static PFNWGLCREATECONTEXTATTRIBSARBPROC sCreateContextAttribs;
static PFNWGLCREATEPBUFFERARBPROC sCreatePbuffer;
static PFNWGLGETPBUFFERDCARBPROC sGetPbufferDC;
static PFNWGLRELEASEPBUFFERDCARBPROC sReleasePbufferDC;
static PFNWGLDESTROYPBUFFERARBPROC sDestroyPbuffer;

static int fail(const char *what)
{
    fprintf(stderr, "test GL context: %s (Windows error %lu)\n", what, (unsigned long)GetLastError());
    testGLContextDestroy();
    return 0;
}

/* WGL gives its extension functions only while a context is current. */
static int openDummyContext(void)
{
    PIXELFORMATDESCRIPTOR wanted = {0};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 24;
    sWindow = CreateWindowExW(0, L"STATIC", L"test GL context", WS_POPUP, 0, 0, 16, 16, NULL, NULL,
                              GetModuleHandleW(NULL), NULL);
    if (sWindow == NULL)
        return 0;
    sWindowDC = GetDC(sWindow);
    const int format = ChoosePixelFormat(sWindowDC, &wanted);
    if (format == 0 || !SetPixelFormat(sWindowDC, format, &wanted))
        return 0;
    sDummy = wglCreateContext(sWindowDC);
    return sDummy != NULL && wglMakeCurrent(sWindowDC, sDummy);
}

#define RESOLVE(slot, type, name) (slot = (type)(void *)wglGetProcAddress(name)) != NULL

static int resolveWGLFunctions(void)
{
    return RESOLVE(sChoosePixelFormat, PFNWGLCHOOSEPIXELFORMATARBPROC, "wglChoosePixelFormatARB") &&
           RESOLVE(sCreateContextAttribs, PFNWGLCREATECONTEXTATTRIBSARBPROC, "wglCreateContextAttribsARB") &&
           RESOLVE(sCreatePbuffer, PFNWGLCREATEPBUFFERARBPROC, "wglCreatePbufferARB") &&
           RESOLVE(sGetPbufferDC, PFNWGLGETPBUFFERDCARBPROC, "wglGetPbufferDCARB") &&
           RESOLVE(sReleasePbufferDC, PFNWGLRELEASEPBUFFERDCARBPROC, "wglReleasePbufferDCARB") &&
           RESOLVE(sDestroyPbuffer, PFNWGLDESTROYPBUFFERARBPROC, "wglDestroyPbufferARB");
}

int testGLContextCreate(int width, int height)
{
    static const int formatAttributes[] = {WGL_DRAW_TO_PBUFFER_ARB,
                                           1,
                                           WGL_SUPPORT_OPENGL_ARB,
                                           1,
                                           WGL_PIXEL_TYPE_ARB,
                                           WGL_TYPE_RGBA_ARB,
                                           WGL_RED_BITS_ARB,
                                           8,
                                           WGL_GREEN_BITS_ARB,
                                           8,
                                           WGL_BLUE_BITS_ARB,
                                           8,
                                           WGL_ALPHA_BITS_ARB,
                                           8,
                                           WGL_DEPTH_BITS_ARB,
                                           24,
                                           WGL_STENCIL_BITS_ARB,
                                           8,
                                           0};
    static const int contextAttributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                                            3,
                                            WGL_CONTEXT_MINOR_VERSION_ARB,
                                            2,
                                            WGL_CONTEXT_PROFILE_MASK_ARB,
                                            WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                                            WGL_CONTEXT_FLAGS_ARB,
                                            WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
                                            0};
    const int pbufferAttributes[] = {0};
    int format = 0;
    UINT formatCount = 0;

    if (sContext != NULL)
        return wglMakeCurrent(sPbufferDC, sContext) == TRUE;

    if (!openDummyContext())
        return fail("no OpenGL context on a hidden window");
    if (!resolveWGLFunctions())
        return fail("WGL lacks the pixel format, context or pbuffer functions");
    if (!sChoosePixelFormat(sWindowDC, formatAttributes, NULL, 1, &format, &formatCount) || formatCount < 1)
        return fail("no RGBA8 pbuffer format with depth and stencil");
    sPbuffer = sCreatePbuffer(sWindowDC, format, width, height, pbufferAttributes);
    if (sPbuffer == NULL)
        return fail("pbuffer creation failed");
    sPbufferDC = sGetPbufferDC(sPbuffer);
    sContext = sCreateContextAttribs(sPbufferDC, NULL, contextAttributes);
    if (sContext == NULL)
        return fail("no OpenGL 3.2 core context");
    if (!wglMakeCurrent(sPbufferDC, sContext))
        return fail("wglMakeCurrent failed");
    /* The window only led to the pixel format: Wine would otherwise keep
       copying its never-shown surface to the X server. */
    wglDeleteContext(sDummy);
    ReleaseDC(sWindow, sWindowDC);
    DestroyWindow(sWindow);
    sDummy = NULL;
    sWindowDC = NULL;
    sWindow = NULL;
    globeshineResolveGLFunctions();
    return 1;
}

void testGLContextDestroy(void)
{
    wglMakeCurrent(NULL, NULL);
    if (sContext != NULL)
        wglDeleteContext(sContext);
    if (sDummy != NULL)
        wglDeleteContext(sDummy);
    if (sPbufferDC != NULL)
        sReleasePbufferDC(sPbuffer, sPbufferDC);
    if (sPbuffer != NULL)
        sDestroyPbuffer(sPbuffer);
    if (sWindowDC != NULL)
        ReleaseDC(sWindow, sWindowDC);
    if (sWindow != NULL)
        DestroyWindow(sWindow);
    sWindow = NULL;
    sWindowDC = NULL;
    sDummy = NULL;
    sPbuffer = NULL;
    sPbufferDC = NULL;
    sContext = NULL;
}
