/* What the Win32 files of the backend share: its state in one record (the
   instance, the window registry, the wait's timer, the
   popup, the pending warp, the characters of held keys), the native records
   behind the seam's opaque slots, and the helpers that work on Win32 types. */
#ifndef FENESTRA_WIN32_INTERNAL_H
#define FENESTRA_WIN32_INTERNAL_H

#include "../objects.h"
#include "platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <map>
#include <string>

namespace plat {

struct PlatNativeWindow {
    HWND hwnd = nullptr;
    bool fullScreen = false;
    DWORD savedStyle = 0;  // the titled style and outer frame full screen replaced
    RECT savedFrame = {0, 0, 0, 0};
    bool cursorHidden = false;
    PlatCursorShape cursorShape = PlatCursorShape::Standard;
    bool minimized = false;
    bool inSizeLoop = false;     // inside the frame's modal size and move loop
    bool pointerInside = false;  // over the content, as last delivered
};

struct PlatNativeView {
    HWND hwnd = nullptr;  // the top-level itself: GL draws on its content
    HDC dc = nullptr;     // its own device context (CS_OWNDC), with the pixel format set
};

struct PlatNativeFormat {
    int index = 0;  // the pixel format's number on this display
    PIXELFORMATDESCRIPTOR descriptor = {};
    HWND window = nullptr;  // a hidden window of this format, where contexts are made
    HDC dc = nullptr;
};

struct PlatNativeContext {
    HGLRC context = nullptr;
    HDC formatDC = nullptr;          // its format's hidden window, current where no view is
    bool resolved = false;           // GL's entry points looked up in it
    bool wasOnFormatWindow = false;  // current on its format's 1 x 1 window before any view
    bool onAView = false;
};

// The warp whose motion has not come back yet.
struct Win32PendingWarp {
    bool pending = false;
    POINT screen = {0, 0};
};

struct Win32State {
    bool openTried = false, open = false;
    HINSTANCE instance = nullptr;
    std::string lastError;
    std::map<HWND, PlatWindow *> windows;
    HANDLE waitTimer = nullptr;  // the wait's deadline
    bool delivering = false;     // inside platformHandleNextEvent
    bool popupOpen = false;
    Win32PendingWarp warp;
    std::map<unsigned, unsigned> heldCharacters;  // scancode: the character its press typed
    int wheelRemainder = 0, horizontalWheelRemainder = 0;
    unsigned highSurrogate = 0;  // the first half of a character typed as WM_CHAR
};

Win32State &win32();
void setPlatformError(const std::string &reason);
// The reason from a format that takes the Windows error code, such as "refused (error %lu)".
void setPlatformWin32Error(const char *format);

void registerWin32Window(HWND hwnd, PlatWindow *window);
void unregisterWin32Window(HWND hwnd);
PlatWindow *platWindowForWin32(HWND hwnd);

// UTF-8 to UTF-16 and back, for titles, paths and menu items.
std::wstring wideFromUtf8(const std::string &text);
std::string utf8FromWide(const std::wstring &text);

// The fact of a key message; false for a message that carries no key of ours.
bool translateKey(UINT message, WPARAM wParam, LPARAM lParam, PlatKeyFact *fact);
unsigned modifiersHeldNow();

// The window procedure of Fenestra's windows.
LRESULT CALLBACK fenestraWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The private messages: facts a primitive learned that are delivered at the next event.
enum : UINT {
    kWin32PopupChosen = WM_APP + 1,  // wParam: the item's index
    kWin32Resized,                   // the window's size changed outside the loop
    kWin32Mapped,                    // wParam: shown (1) or hidden (0) outside the loop
    kWin32LostFocus,                 // the keyboard went elsewhere outside the loop
    kWin32Destroyed,                 // wParam: the PlatWindow whose window someone destroyed
};

}  // namespace plat

#endif
