// Every line of text Fenestra and its platform layer write, in one place.
#ifndef FENESTRA_MESSAGES_H
#define FENESTRA_MESSAGES_H

// Standard output, one per window resize: width, height.
#define FENESTRA_MSG_RESIZE "Resize to %f %f\n"

// Standard error when glutCreateWindow cannot give a window: the reason.
#define FENESTRA_MSG_NO_WINDOW "Fenestra: no window: %s\n"

// Standard error when a program asks glutInitContextProfile for the compatibility profile.
#define FENESTRA_MSG_COMPATIBILITY_PROFILE \
    "Fenestra: the context is OpenGL 3.2 core; a compatibility profile is not offered\n"

// Reasons, filled into FENESTRA_MSG_NO_WINDOW.
#define FENESTRA_MSG_NO_DISPLAY_REASON "cannot open the X display named by DISPLAY (\"%s\")"
#define FENESTRA_MSG_NO_GLX_REASON "the X display offers no GLX 1.3"
#define FENESTRA_MSG_NO_CONFIG_REASON "the X display offers no window-capable RGBA OpenGL configuration"
#define FENESTRA_MSG_NO_PROFILE_REASON "no OpenGL 3.2 core context: GLX_ARB_create_context_profile is missing"
#define FENESTRA_MSG_CONTEXT_FAILED_REASON "no OpenGL 3.2 core context: the X server refused it (X error %d)"
#define FENESTRA_MSG_NO_X_WINDOW_REASON "the X server refused the window (X error %d)"
#define FENESTRA_MSG_LOST_VISUAL_REASON "the X server lost the OpenGL configuration's visual"
// The same on Windows; the number is GetLastError's.
#define FENESTRA_MSG_NO_WINDOW_CLASS_REASON "Windows refused the window class (error %lu)"
#define FENESTRA_MSG_NO_WGL_REASON "Windows offers no wglChoosePixelFormatARB (error %lu)"
#define FENESTRA_MSG_NO_WGL_CONFIG_REASON "Windows offers no window-capable RGBA OpenGL pixel format"
#define FENESTRA_MSG_NO_WGL_PROFILE_REASON "no OpenGL 3.2 core context: WGL_ARB_create_context_profile is missing"
#define FENESTRA_MSG_WGL_CONTEXT_FAILED_REASON "no OpenGL 3.2 core context: the driver refused it (error %lu)"
#define FENESTRA_MSG_NO_WIN32_WINDOW_REASON "Windows refused the window (error %lu)"
#define FENESTRA_MSG_WIN32_PIXEL_FORMAT_REASON "Windows refused the OpenGL pixel format for the window (error %lu)"

#endif
