/* What the X11 files of the platform layer share: the connection, its atoms,
   the window registry, the error trap and the key translation. */
#ifndef FENESTRA_X11_INTERNAL_H
#define FENESTRA_X11_INTERNAL_H

#include "platform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plat {

struct X11Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState;
    Atom netWmName, utf8String, netWmState, netWmStateFullscreen;
    Atom netSupported, netSupportingWmCheck, netFrameExtents, netActiveWindow;
    Atom motifWmHints;
};

struct X11Connection {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    X11Atoms atoms = {};
};

// The open connection; only valid after platformOpenDisplay() returned true.
X11Connection& x11();
void setPlatformError(const std::string& reason);
// The reason from a format that takes the X error code, such as "refused (X error %d)".
void setPlatformXError(const char* format, int errorCode);

// Which platform window an X window belongs to (its top-level or its view).
void registerX11Window(Window xwindow, PlatWindow* window);
PlatWindow* platWindowForX11(Window xwindow);

// Collects X errors instead of letting Xlib's default handler end the process.
class X11ErrorTrap {
public:
    X11ErrorTrap();
    ~X11ErrorTrap();
    // Syncs with the server, then reports whether an error arrived since the trap began.
    bool failed();
    int errorCode() const;
private:
    int (*m_previous)(Display*, XErrorEvent*);
};

// Seconds on the monotonic clock.
double monotonicSeconds();

// Whether a motion event only reports a warp of the pointer: a warp moves the
// pointer without a mouse event, and X reports it as motion all the same.
bool isWarpMotion(const XMotionEvent& motion);

// Fills the key fields of a PlatEvent from an X key event.
void translateKeyEvent(XKeyEvent* xkey, PlatEvent* event);
// The menu's modifier mask of an X key state, and back (Command is Control,
// Option is Alt, Control is Super).
unsigned long equivalentModifiersFromX(unsigned state);
unsigned xModifiersFromEquivalent(unsigned long mask);
// Shift, Control, Alt and the like alone: they give the view no key event.
bool isModifierOnlyKey(XKeyEvent* xkey);

// Gives the window and its view the cursor the hide count asks for; a window
// made while the cursor is hidden starts hidden.
void applyHideCountToWindow(PlatWindow* window);

// Popup menu plumbing for the application's dispatch.
void popupMenuOpen(PlatApplication* app, PlatMenu* menu, int rootX, int rootY, Time time);
bool popupMenuHandleEvent(PlatApplication* app, XEvent* xevent);
// While the windows are hidden no window of ours has the focus: the keys of
// the menu's Show all item are then taken from the whole screen.
void grabShowAllKeys(PlatApplication* app, bool grab);

} // namespace plat

#endif
