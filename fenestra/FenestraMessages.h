// Every line of text Fenestra and its platform layer write, in one place.
#ifndef FENESTRA_MESSAGES_H
#define FENESTRA_MESSAGES_H

// Standard output, one per window resize: width, height.
constexpr const char kFenestraResize[] = "Resize to %f %f\n";

// Standard error when glutCreateWindow cannot give a window: the reason.
constexpr const char kFenestraNoWindow[] = "Fenestra: no window: %s\n";

// Reasons, filled into kFenestraNoWindow.
constexpr const char kFenestraNoDisplayReason[] =
    "cannot open the X display named by DISPLAY (\"%s\")";
constexpr const char kFenestraNoGLXReason[] = "the X display offers no GLX 1.3";
constexpr const char kFenestraNoConfigReason[] =
    "the X display offers no window-capable RGBA OpenGL configuration";
constexpr const char kFenestraNoProfileReason[] =
    "no OpenGL 3.2 core context: GLX_ARB_create_context_profile is missing";
constexpr const char kFenestraContextFailedReason[] =
    "no OpenGL 3.2 core context: the X server refused it (X error %d)";
constexpr const char kFenestraNoXWindowReason[] = "the X server refused the window (X error %d)";
constexpr const char kFenestraLostVisualReason[] = "the X server lost the OpenGL configuration's visual";

#endif
