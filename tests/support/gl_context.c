#include "gl_context.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <EGL/eglext.h>
#include <stdio.h>

static EGLDisplay sDisplay = EGL_NO_DISPLAY;
static EGLContext sContext = EGL_NO_CONTEXT;
static EGLSurface sSurface = EGL_NO_SURFACE;

static EGLDisplay openSurfacelessDisplay(void)
{
    /* The function belongs to an EGL extension, so it is looked up at run time, and a null result
       is treated as having no display. */
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (getPlatformDisplay == NULL)
        return EGL_NO_DISPLAY;
    /* Surfaceless needs no X server and no GPU: Mesa renders with llvmpipe. */
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL);
}

static int fail(const char *what)
{
    /* eglGetError has to be read before the teardown, whose own EGL calls would replace the code.
       The constant 0 lets testGLContextCreate end with "return fail(...)". */
    fprintf(stderr, "test GL context: %s (EGL error 0x%x)\n", what, (unsigned)eglGetError());
    testGLContextDestroy();
    return 0;
}

int testGLContextCreate(int width, int height)
{
    /* The sizes are minimums, so the chosen config may have more bits per channel than asked for. */
    static const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                              EGL_PBUFFER_BIT,
                                              EGL_RENDERABLE_TYPE,
                                              EGL_OPENGL_BIT,
                                              EGL_RED_SIZE,
                                              8,
                                              EGL_GREEN_SIZE,
                                              8,
                                              EGL_BLUE_SIZE,
                                              8,
                                              EGL_ALPHA_SIZE,
                                              8,
                                              EGL_DEPTH_SIZE,
                                              24,
                                              EGL_STENCIL_SIZE,
                                              8,
                                              EGL_NONE};
    static const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                               3,
                                               EGL_CONTEXT_MINOR_VERSION,
                                               2,
                                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                               EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE,
                                               EGL_TRUE,
                                               EGL_NONE};
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLConfig config;
    EGLint configCount = 0;

    /* Width and height are ignored here: a second call asking for 128x128 after a 64x64 one still
       gets the 64x64 pbuffer. */
    if (sContext != EGL_NO_CONTEXT)
        return eglMakeCurrent(sDisplay, sSurface, sSurface, sContext) == EGL_TRUE;

    sDisplay = openSurfacelessDisplay();
    if (sDisplay == EGL_NO_DISPLAY)
        return fail("no surfaceless EGL display");
    if (!eglInitialize(sDisplay, NULL, NULL))
        return fail("eglInitialize failed");
    /* EGL starts out bound to OpenGL ES, and eglCreateContext makes a context for the bound API,
       so this must come before it. */
    if (!eglBindAPI(EGL_OPENGL_API))
        return fail("desktop OpenGL is not available");
    /* eglChooseConfig can succeed while matching nothing, hence the separate test of the count;
       config is not set in that case. */
    if (!eglChooseConfig(sDisplay, configAttributes, &config, 1, &configCount) || configCount < 1)
        return fail("no RGBA8 pbuffer config with depth and stencil");
    sSurface = eglCreatePbufferSurface(sDisplay, config, surfaceAttributes);
    if (sSurface == EGL_NO_SURFACE)
        return fail("pbuffer creation failed");
    sContext = eglCreateContext(sDisplay, config, EGL_NO_CONTEXT, contextAttributes);
    if (sContext == EGL_NO_CONTEXT)
        return fail("no OpenGL 3.2 core context");
    if (!eglMakeCurrent(sDisplay, sSurface, sSurface, sContext))
        return fail("eglMakeCurrent failed");
    return 1;
}

void testGLContextDestroy(void)
{
    if (sDisplay == EGL_NO_DISPLAY)
        return;
    /* A context that is still current is not really destroyed until it is released, so it is
       unbound first. */
    eglMakeCurrent(sDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (sContext != EGL_NO_CONTEXT)
        eglDestroyContext(sDisplay, sContext);
    if (sSurface != EGL_NO_SURFACE)
        eglDestroySurface(sDisplay, sSurface);
    eglTerminate(sDisplay);
    /* With the handles back at their empty values, a second destroy returns at once and the next
       create builds everything again. */
    sDisplay = EGL_NO_DISPLAY;
    sContext = EGL_NO_CONTEXT;
    sSurface = EGL_NO_SURFACE;
}
