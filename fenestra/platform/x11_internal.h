/* What the X11 files of the backend share: its whole state in one record
   (the connection, its atoms, the window registry, the error trap, the
   popup, the pending warps, the compose state), the native records behind
   the seam's opaque slots, and the helpers that work on X types. */
#ifndef FENESTRA_X11_INTERNAL_H
#define FENESTRA_X11_INTERNAL_H

#include "../objects.h"
#include "platform.h"
#include "x11_test_hooks.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>
#include <string>

struct xkb_compose_state;

namespace plat {

struct PlatNativeWindow {
    Window xwindow = 0;
    bool fullScreenRequested = false;  // the manager's full screen asked for
    int extents[4] = {0, 0, 0, 0};     // decorations: left, right, top, bottom
};

struct PlatNativeView {
    Window drawable = 0;  // the view's own window inside the top-level
};

struct PlatNativeFormat {
    void *config = nullptr;  // the GLXFBConfig
    VisualID visualId = 0;
    int visualDepth = 0;
};

struct PlatNativeContext {
    void *context = nullptr;  // the GLXContext
};

struct X11Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState;
    Atom netWmName, utf8String, netWmState, netWmStateFullscreen;
    Atom netSupported, netSupportingWmCheck, netFrameExtents, netActiveWindow;
    Atom motifWmHints;
};

// The popup showing the main menu's items.
struct X11Popup {
    Window window = 0;
    std::vector<PlatPopupItem> items;
    int itemHeight = 0;
    int width = 0;
    int highlighted = -1;
    bool buttonHeld = false;  // the press that opened it is still down
    XFontStruct *font = nullptr;
    GC gc = nullptr;
};

// The warps whose motion has not come back yet: the requests from the first
// to the last of them, and where the last one put the pointer.
struct X11PendingWarps {
    bool pending = false;
    unsigned long firstRequest = 0, lastRequest = 0;
    int rootX = 0, rootY = 0;
};

struct X11State {
    Display *display = nullptr;
    int screen = 0;
    Window root = 0;
    X11Atoms atoms = {};
    bool openTried = false;
    std::string lastError;
    std::map<Window, PlatWindow *> windows;  // top-levels and views
    int trapDepth = 0;
    int trappedError = 0;
    int (*defaultErrorHandler)(Display *, XErrorEvent *) = nullptr;  // Xlib's, which ends the process
    XButtonEvent press = {};  // the button press being delivered, where a popup opens
    X11Popup popup;
    Cursor blankCursor = None;
    X11PendingWarps warps;
    xkb_compose_state *compose = nullptr;  // the locale's dead-key sequences, null when it has none
    bool composeTried = false;
};

// The backend's state; the connection in it is valid only after
// platformOpenDisplay() returned true.
X11State &x11();
void setPlatformError(const std::string &reason);
// The reason from a format that takes the X error code, such as "refused (X error %d)".
void setPlatformXError(const char *format, int errorCode);

// Which platform window an X window belongs to (its top-level or its view).
void registerX11Window(Window xwindow, PlatWindow *window);
PlatWindow *platWindowForX11(Window xwindow);
// True when an EWMH window manager runs on the display.
bool x11HasWindowManager();

// Collects X errors instead of letting Xlib's default handler end the process.
class X11ErrorTrap {
public:
    X11ErrorTrap();
    ~X11ErrorTrap();
    // Syncs with the server, then reports whether an error arrived since the trap began.
    bool failed();
    int errorCode() const;

private:
    int (*m_previous)(Display *, XErrorEvent *);
};

// Whether a motion event only reports a warp of the pointer: a warp moves the
// pointer without a mouse event, and X reports it as motion all the same.
bool isWarpMotion(const XMotionEvent &motion);
// Warps the pointer to root coordinates and remembers the warp's echo.
void warpPointerToRoot(int rootX, int rootY);

// The fact of an X key event.
PlatKeyFact translateKey(XKeyEvent *xkey);
// The seam's key of a keysym.
unsigned keyFromKeysym(KeySym keysym);
// The seam's modifiers of an X modifier state, and back.
unsigned modifiersFromX(unsigned state);
unsigned xModifiersFromKeyboard(unsigned modifiers);

// Configuration, exposure, mapping, close requests and the like of a window.
void handleWindowSystemEvent(PlatWindow *window, XEvent *xevent);

// The popup's own events; false for an event that is not the popup's.
bool popupMenuHandleEvent(XEvent *xevent);

}  // namespace plat

#endif
