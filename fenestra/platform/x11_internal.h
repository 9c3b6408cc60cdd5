/* What the X11 files of the backend share: its whole state in one record
   (the connection, its atoms, the window registry, the error trap, the event
   in hand, the popup, the cursor and the pending warps) and the helpers that
   work on X types. */
#ifndef FENESTRA_X11_INTERNAL_H
#define FENESTRA_X11_INTERNAL_H

#include "platform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>
#include <string>

struct xkb_compose_state;

namespace plat {

struct X11Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState;
    Atom netWmName, utf8String, netWmState, netWmStateFullscreen;
    Atom netSupported, netSupportingWmCheck, netFrameExtents, netActiveWindow;
    Atom motifWmHints;
};

// The popup showing the main menu.
struct X11Popup {
    Window window = 0;
    std::vector<PlatMenuItem *> items;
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
    PlatApplication *sharedApplication = nullptr;
    XEvent event = {};  // the X event behind the PlatEvent in hand
    X11Popup popup;
    int hideCount = 0;
    Cursor blankCursor = None;
    X11PendingWarps warps;
    int glMaximumWidth = 0, glMaximumHeight = 0;  // drawable sides GL renders, 0: not known yet
    xkb_compose_state *compose = nullptr;         // the locale's dead-key sequences, null when it has none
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

// The finished key of an X key event.
PlatKey translateKey(XKeyEvent *xkey);
// What a key with no character delivers, by its unshifted keysym; 0 when the
// keysym is not in the table.
unsigned char keyCodeForKeysym(KeySym keysym);
// The menu's modifier mask of an X key state, and back (Command is Control,
// Option is Alt, Control is Super).
unsigned long equivalentModifiersFromX(unsigned state);
unsigned xModifiersFromEquivalent(unsigned long mask);

// Configuration, exposure, mapping, close requests and the like of a window.
void handleWindowSystemEvent(PlatWindow *window, XEvent *xevent);

// Gives the window and its view the cursor the hide count asks for; a window
// made while the cursor is hidden starts hidden.
void applyHideCountToWindow(PlatWindow *window);
// Warps the pointer to root coordinates and remembers the warp's echo.
void warpPointerToRoot(int rootX, int rootY);

// Popup menu plumbing for the application's dispatch.
void popupMenuOpen(PlatApplication *app, PlatMenu *menu, int rootX, int rootY, Time time);
bool popupMenuHandleEvent(PlatApplication *app, XEvent *xevent);
// While the windows are hidden no window of ours has the focus: the keys of
// the menu's Show all item are then taken from the whole screen.
void grabShowAllKeys(PlatApplication *app, bool grab);

}  // namespace plat

#endif
