// The library's process-wide state and the fixed pixel format.
#include "internal.h"

extern "C" {
int gWindowInitWidth = 400;
int gWindowInitHeight = 400;
int gWindowInitPositionX = 30;
int gWindowInitPositionY = 60;
char gTitle[255] = "Fenestra window";
char gRunning = 1;

void (*gDisplay)(void) = nullptr;
void (*gReshape)(int, int) = nullptr;
void (*gKey)(unsigned char, int, int) = nullptr;
void (*gKeyUp)(unsigned char, int, int) = nullptr;
void (*gMouseFunc)(int, int, int, int) = nullptr;
void (*gMouseDragged)(int, int) = nullptr;
void (*gMouseMoved)(int, int) = nullptr;

char gKeymap[256] = {0};
char gButtonPressed[10] = {0};
FNPoint gMousePosition = {0, 0};
float lastWidth = 0, lastHeight = 0;
char gFullScreen = 0;
FNRect gSavedWindowPosition = {{0, 0}, {0, 0}};
char hidden = 0;
int windowCount = 0;
}

namespace fenestra {

plat::PlatApplication *NSApp = nullptr;
plat::PlatWindow *window = nullptr;
NanoView *theView = nullptr;
plat::PlatTimer *gTimer = nullptr;
TimerController *myTimerController = nullptr;
plat::PlatTimeOfDay timeStart = {0, 0};

void (*gSpecial)(int, int, int) = nullptr;
void (*gSpecialUp)(int, int, int) = nullptr;
void (*gCharacter)(unsigned int, int, int) = nullptr;
void (*gIdle)(void) = nullptr;
void (*gMouseWheel)(int, int, int, int) = nullptr;
void (*gClose)(void) = nullptr;
bool gIgnoreKeyRepeat = false;
int gActionOnWindowClose = GLUT_ACTION_GLUTMAINLOOP_RETURNS;

// The platform's attribute numbering: profile 99, colour 8, alpha 11, double
// buffer 5, accelerated 73, no recovery 72, depth 12, multisample 59,
// stencil 13, sample buffers 55, samples 56.
const unsigned pixelFormatAttributes[kPixelFormatAttributeCount] = {
    99, 0x3200, 8, 24, 11, 8, 5, 73, 72, 12, 32, 59, 13, 8, 55, 1, 56, 4, 0,
};

}  // namespace fenestra
