// The X connection, its atoms, the window registry, the error trap and what X can do.
#include "x11_internal.h"

#include "../messages.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

// The one record that x11() hands out by reference, so what the other X11 code writes through it
// lands here. Its display stays null until platformOpenDisplay() succeeds, and the trap and the
// property readers below use it without a check.
X11State sState;

int recordError(Display *, XErrorEvent *error)
{
    // The first error is kept: if error 3 is followed by error 9, the trap reports 3. An Xlib
    // error handler must not send requests itself, so this one just stores the code.
    if (sState.trappedError == 0)
        sState.trappedError = error->error_code;
    return 0;
}

// A window of ours can be destroyed by another client while requests about
// it are on their way (draws above all): their errors end nothing. Every
// other error goes to Xlib's handler, which ends the process.
int ignoreErrorsAboutOurWindows(Display *display, XErrorEvent *error)
{
    // The id the failed request named is looked up in the registry, so the leniency covers just
    // the windows given to registerX11Window(). An error about another resource, such as a font,
    // falls through to the saved handler.
    if (sState.windows.count(static_cast<Window>(error->resourceid)) != 0)
        return 0;
    return sState.defaultErrorHandler(display, error);
}

X11Atoms internAtoms(Display *display)
{
    X11Atoms atoms;
    // With False as the last argument the server creates a name it does not know yet, so an atom
    // is usable even when no window manager has introduced it.
    atoms.wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    atoms.wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    atoms.wmState = XInternAtom(display, "WM_STATE", False);
    atoms.netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    atoms.utf8String = XInternAtom(display, "UTF8_STRING", False);
    atoms.netWmState = XInternAtom(display, "_NET_WM_STATE", False);
    atoms.netWmStateFullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    atoms.netSupported = XInternAtom(display, "_NET_SUPPORTED", False);
    atoms.netSupportingWmCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    atoms.netFrameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    atoms.netActiveWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    atoms.motifWmHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    return atoms;
}

// The window named by `owner`'s _NET_SUPPORTING_WM_CHECK, or 0.
Window supportingWmCheck(Window owner)
{
    X11State &c = sState;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    Window result = 0;
    X11ErrorTrap trap;  // the check window may vanish under us
    // A missing property also gives Success, with type None and no items, so type, format and
    // count are tested before the value is read. Xlib delivers format 32 data as an array of
    // longs, even where a long has 64 bits, hence the cast.
    if (XGetWindowProperty(c.display, owner, c.atoms.netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && type == XA_WINDOW && format == 32 && count == 1)
        result = static_cast<Window>(reinterpret_cast<unsigned long *>(data)[0]);
    if (data != nullptr)
        XFree(data);
    // An error voids the result even if a value was read; failed() syncs, so a late one counts
    // too.
    if (trap.failed())
        return 0;
    return result;
}

bool rootSupportsFullscreen()
{
    X11State &c = sState;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    bool found = false;
    // The length is in 32-bit units, one for each atom, so the search covers the first 4096
    // entries of the list. The root window lasts as long as the connection, so no trap is set
    // here.
    if (XGetWindowProperty(c.display, c.root, c.atoms.netSupported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && type == XA_ATOM && format == 32) {
        const unsigned long *atoms = reinterpret_cast<unsigned long *>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == c.atoms.netWmStateFullscreen;
    }
    if (data != nullptr)
        XFree(data);
    return found;
}

}  // namespace

X11State &x11() { return sState; }

void setPlatformError(const std::string &reason) { sState.lastError = reason; }

void setPlatformXError(const char *format, int errorCode)
{
    char line[256];
    // Text beyond 255 characters is cut off. The format "refused (X error %d)" with code 8 gives
    // "refused (X error 8)".
    std::snprintf(line, sizeof line, format, errorCode);
    sState.lastError = line;
}

const std::string &platformLastError() { return sState.lastError; }

bool platformOpenDisplay()
{
    if (sState.display != nullptr)
        return true;
    if (sState.openTried)
        return false;
    // Set before the attempt, so that a failed open is final: later calls return false at once
    // instead of trying to connect again.
    sState.openTried = true;
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char *name = std::getenv("DISPLAY");
        char line[512];
        snprintf(line, sizeof line, FENESTRA_MSG_NO_DISPLAY_REASON, name != nullptr ? name : "");
        setPlatformError(line);
        return false;
    }
    sState.display = display;
    sState.screen = DefaultScreen(display);
    sState.root = RootWindow(display, sState.screen);
    sState.atoms = internAtoms(display);
    // XSetErrorHandler() returns the handler it replaces. It must be kept, because
    // ignoreErrorsAboutOurWindows() passes on to it the errors it does not swallow.
    sState.defaultErrorHandler = XSetErrorHandler(ignoreErrorsAboutOurWindows);
    // Held keys then give repeated presses without releases in between.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    return true;
}

bool x11HasWindowManager()
{
    if (!platformOpenDisplay())
        return false;
    Window check = supportingWmCheck(sState.root);
    // A stale property outlives its manager: the child must name itself.
    return check != 0 && supportingWmCheck(check) == check && rootSupportsFullscreen();
}

// Registering an id again replaces its window. An entry here also makes the error handler ignore
// errors about that id.
void registerX11Window(Window xwindow, PlatWindow *window) { sState.windows[xwindow] = window; }

PlatWindow *platWindowForX11(Window xwindow)
{
    auto found = sState.windows.find(xwindow);
    return found == sState.windows.end() ? nullptr : found->second;
}

X11ErrorTrap::X11ErrorTrap()
{
    // Errors of requests sent earlier arrive during this sync and go to the handler still in
    // place, so they are not blamed on the code inside the trap.
    XSync(sState.display, False);
    // The outermost trap alone clears the code. A nested one takes the depth from 1 to 2 and
    // leaves it, so an error already caught outside makes the inner failed() true as well.
    if (sState.trapDepth++ == 0)
        sState.trappedError = 0;
    m_previous = XSetErrorHandler(recordError);
}

X11ErrorTrap::~X11ErrorTrap()
{
    // Errors of requests still in flight must reach our handler, not the old one.
    XSync(sState.display, False);
    // Each trap puts back the handler it found, so nested traps must end in reverse order, as
    // local objects do.
    XSetErrorHandler(m_previous);
    --sState.trapDepth;
}

bool X11ErrorTrap::failed()
{
    XSync(sState.display, False);
    return sState.trappedError != 0;
}

int X11ErrorTrap::errorCode() const { return sState.trappedError; }

// X places, raises and warps, tells the live modifiers and grabs keys.
PlatCapabilities platformCapabilities() { return PlatCapabilities(); }

FNRect platformScreenFrame()
{
    if (!platformOpenDisplay())
        return {{0, 0}, {0, 0}};
    return {{0, 0},
            {static_cast<double>(DisplayWidth(sState.display, sState.screen)),
             static_cast<double>(DisplayHeight(sState.display, sState.screen))}};
}

_XDisplay *x11TestDisplay() { return sState.display; }

}  // namespace plat
