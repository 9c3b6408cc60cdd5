// Windows and views: creation, geometry, style, title, focus and their events.
#include "x11_internal.h"

#include "../messages.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <cstring>
#include <initializer_list>

namespace plat {

namespace {

// Maps the platform-neutral window and view calls to Xlib requests, and X events back to stored
// state and delegate calls. A window is a top-level X window whose child, the view's drawable,
// fills it; both are registered to the same PlatWindow. setFrame() and frame() speak of bottom-up
// rectangles that include the decorations, while X is given top-down content rectangles clamped by
// coordinate() and contentSide(). Windows are created unmapped and appear with
// makeKeyAndOrderFront(). Once DestroyNotify sets m_destroyed, the window methods return early
// instead of using the dead X id.
constexpr long kTopLevelEvents =
    StructureNotifyMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | PropertyChangeMask;
// Upper bound on how long makeKeyAndOrderFront() blocks its caller when the window does not become
// viewable.
constexpr double kViewableWaitSeconds = 2.0;

double screenHeight() { return platformScreenFrame().size.height; }

Window xwindowOf(const PlatWindow *window) { return window->native->xwindow; }

// The content side X gets.
unsigned side(double value) { return static_cast<unsigned>(value); }

// X holds a coordinate in 16 signed bits.
int coordinate(double value)
{
    if (!(value > -32768))  // NaN too
        return -32768;
    // The range is settled before the cast because converting a double that does not fit an int is
    // undefined. 40000 gives 32767, and 99.7 gives 99.
    return value < 32767 ? static_cast<int>(value) : 32767;
}

// Content rectangle (bottom-up) to X's top-left corner.
void topDownOrigin(FNRect content, int *x, int *y)
{
    *x = coordinate(content.origin.x);
    *y = coordinate(screenHeight() - (content.origin.y + content.size.height));
}

// Returns the whole mask, because XSelectInput replaces a client's earlier selection instead of
// adding to it. ButtonMotionMask reports motion only while a button is held; PointerMotionMask
// reports it at any time.
long viewEventMask(bool acceptsMouseMoved)
{
    return ExposureMask | ButtonPressMask | ButtonReleaseMask |
           (acceptsMouseMoved ? PointerMotionMask : ButtonMotionMask);
}

// The position hints make the manager honour our placement, and static
// gravity makes positions those of the content, not of the decorations.
void setPlacementHints(Window xwindow, int x, int y, unsigned width, unsigned height)
{
    XSizeHints *hints = XAllocSizeHints();
    // The flags say which fields count. No minimum or maximum size is given, so the hints do not
    // restrict resizing by the user.
    hints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    hints->x = x;
    hints->y = y;
    hints->width = static_cast<int>(width);
    hints->height = static_cast<int>(height);
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(x11().display, xwindow, hints);
    XFree(hints);
}

void setClassHint(Window xwindow)
{
    std::string name = executableName();
    if (name.empty())
        name = "fenestra";
    XClassHint hint;
    hint.res_name = const_cast<char *>(name.c_str());
    hint.res_class = const_cast<char *>("Fenestra");
    XSetClassHint(x11().display, xwindow, &hint);
}

void setDecorations(Window xwindow, bool decorated)
{
    // flags (decorations field valid), functions, decorations, input mode, status
    long hints[5] = {2, 0, decorated ? 1 : 0, 0, 0};
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, so `hints` must
    // not become an array of a 32-bit type.
    XChangeProperty(x11().display, xwindow, x11().atoms.motifWmHints, x11().atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(hints), 5);
}

// A request about `xwindow` to the window manager: a client message to the root.
void sendToWindowManager(Window xwindow, Atom messageType, std::initializer_list<long> data)
{
    XEvent event;
    // Zeroing first means that data items the caller leaves out are sent as 0.
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = messageType;
    event.xclient.format = 32;
    // data.l has room for five values, so the list may hold at most five.
    int i = 0;
    for (long value : data)
        event.xclient.data.l[i++] = value;
    // With these masks the event goes to the clients that selected substructure events on the
    // root, as a window manager does.
    XSendEvent(x11().display, x11().root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// For a mapped window: its state property then belongs to the manager, which has to be asked for a
// change. Before mapping, setNetWmStateProperty() is used instead.
void sendNetWmState(Window xwindow, bool add, Atom state)
{
    // action, first property, second property, source: an ordinary application
    sendToWindowManager(xwindow, x11().atoms.netWmState, {add ? 1 : 0, static_cast<long>(state), 0, 1});
}

// For a window that is not mapped: the manager reads the property when the window is mapped. The
// list is replaced or deleted as a whole, which is enough because full screen is the only state
// written here.
void setNetWmStateProperty(Window xwindow, bool fullScreen)
{
    X11State &c = x11();
    if (fullScreen) {
        Atom state = c.atoms.netWmStateFullscreen;
        XChangeProperty(c.display, xwindow, c.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&state), 1);
    } else {
        XDeleteProperty(c.display, xwindow, c.atoms.netWmState);
    }
}

void requestActivation(Window xwindow)
{
    // source: an ordinary application
    sendToWindowManager(xwindow, x11().atoms.netActiveWindow, {1});
}

// Viewable means that the window and all its ancestors are mapped, which matters when a manager
// has put it inside a frame of its own. A failed query counts as not viewable.
bool isViewable(Window xwindow)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(x11().display, xwindow, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Focus may only go to a viewable window; the manager may take its time to map it.
bool waitUntilViewable(Window xwindow)
{
    // A monotonic clock keeps the limit right when the system time is changed.
    double deadline = monotonicSeconds() + kViewableWaitSeconds;
    while (!isViewable(xwindow)) {
        double left = deadline - monotonicSeconds();
        if (left <= 0)
            return false;
        pollfd descriptor = {ConnectionNumber(x11().display), POLLIN, 0};
        // This only sleeps and its result is not needed, since the loop asks the server again.
        // Events that arrive meanwhile are not taken from Xlib's queue, so the event loop still
        // gets them. The sleep is 5 ms at most, and 1 ms close to the deadline.
        poll(&descriptor, 1, left < 0.005 ? 1 : 5);
    }
    return true;
}

void readFrameExtents(PlatWindow *window)
{
    X11State &c = x11();
    PlatNativeWindow *native = window->native;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(c.display, native->xwindow, c.atoms.netFrameExtents, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 4) {
        const long *extents = reinterpret_cast<long *>(data);
        for (int i = 0; i < 4; ++i)
            native->extents[i] = static_cast<int>(extents[i]);
    }
    if (data != nullptr)
        XFree(data);
}

// Returns null when the screen has no such visual, and then leaves `depth` untouched.
Visual *visualForId(VisualID id, int *depth)
{
    XVisualInfo pattern;
    pattern.visualid = id;
    int count = 0;
    XVisualInfo *info = XGetVisualInfo(x11().display, VisualIDMask, &pattern, &count);
    if (info == nullptr)
        return nullptr;
    // The Visual belongs to the display connection, not to the list, so the pointer outlives
    // XFree(info).
    Visual *visual = info->visual;
    *depth = info->depth;
    XFree(info);
    return visual;
}

}  // namespace

/* ---- window and view ---- */

bool platformCreateWindow(PlatWindow *window, int left, int topFromScreenTop, FNSize content, unsigned styleMask)
{
    X11State &c = x11();
    int x = coordinate(left), y = coordinate(topFromScreenTop);
    unsigned width = side(content.width), height = side(content.height);

    XSetWindowAttributes attributes;
    attributes.background_pixmap = None;  // the view covers it all: no flash
    attributes.border_pixel = 0;
    attributes.event_mask = kTopLevelEvents;
    X11ErrorTrap trap;
    Window xwindow = XCreateWindow(c.display, c.root, x, y, width, height, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
    if (trap.failed()) {
        setPlatformXError(FENESTRA_MSG_NO_X_WINDOW_REASON, trap.errorCode());
        return false;
    }
    window->native = new PlatNativeWindow;
    window->native->xwindow = xwindow;
    setPlacementHints(xwindow, x, y, width, height);
    setClassHint(xwindow);
    Atom protocols[] = {c.atoms.wmDeleteWindow};
    XSetWMProtocols(c.display, xwindow, protocols, 1);
    setDecorations(xwindow, styleMask != PlatWindowStyleBorderless);
    registerX11Window(xwindow, window);
    return true;
}

bool platformCreateView(PlatWindow *window, PlatView *view)
{
    X11State &c = x11();
    int depth = CopyFromParent;
    Visual *visual = CopyFromParent;
    XSetWindowAttributes attributes;
    unsigned long valueMask = CWBorderPixel | CWEventMask | CWBackPixmap;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.event_mask = viewEventMask(window->m_acceptsMouseMoved);
    if (view->m_drawableFormat != nullptr) {
        visual = visualForId(view->m_drawableFormat->native->visualId, &depth);
        if (visual == nullptr) {
            setPlatformError(FENESTRA_MSG_LOST_VISUAL_REASON);
            return false;
        }
        attributes.colormap = XCreateColormap(c.display, c.root, visual, AllocNone);
        valueMask |= CWColormap;
    }
    FNSize size = view->frame().size;
    X11ErrorTrap trap;
    Window drawable = XCreateWindow(c.display, xwindowOf(window), 0, 0, side(size.width), side(size.height), 0, depth,
                                    InputOutput, visual, valueMask, &attributes);
    if (trap.failed()) {
        setPlatformXError(FENESTRA_MSG_NO_X_WINDOW_REASON, trap.errorCode());
        return false;
    }
    view->native = new PlatNativeView;
    view->native->drawable = drawable;
    registerX11Window(drawable, window);
    XMapWindow(c.display, drawable);
    return true;
}

void platformSetMouseMoveEvents(PlatWindow *window, bool accepts)
{
    XSelectInput(x11().display, window->contentView()->native->drawable, viewEventMask(accepts));
}

FNRect platformWindowFrame(const PlatWindow *window)
{
    X11State &c = x11();
    Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(c.display, xwindowOf(window), c.root, 0, 0, &rootX, &rootY, &child);
    Window root;
    int x, y;
    unsigned width = 0, height = 0, border, depth;
    XGetGeometry(c.display, xwindowOf(window), &root, &x, &y, &width, &height, &border, &depth);
    static const int kNoExtents[4] = {0, 0, 0, 0};
    bool decorated = window->m_styleMask != PlatWindowStyleBorderless;
    if (decorated)
        readFrameExtents(const_cast<PlatWindow *>(window));
    const int *e = decorated ? window->native->extents : kNoExtents;
    // e: left, right, top, bottom
    double frameHeight = static_cast<double>(height) + e[2] + e[3];
    double top = rootY - e[2];
    return {{static_cast<double>(rootX - e[0]), screenHeight() - top - frameHeight},
            {static_cast<double>(width) + e[0] + e[1], frameHeight}};
}

void platformSetWindowFrame(PlatWindow *window, FNRect frame)
{
    PlatNativeWindow *native = window->native;
    // In the manager's full screen the manager owns the geometry.
    if (native->fullScreenRequested)
        return;
    const int *e = window->m_styleMask == PlatWindowStyleBorderless ? nullptr : native->extents;
    FNRect content = frame;
    if (e != nullptr) {
        content.origin.x += e[0];
        content.origin.y += e[3];
        content.size.width -= e[0] + e[1];
        content.size.height -= e[2] + e[3];
    }
    int x, y;
    topDownOrigin(content, &x, &y);
    FNSize size = clampedContentSize(content.size);
    unsigned width = side(size.width), height = side(size.height);
    setPlacementHints(native->xwindow, x, y, width, height);
    XMoveResizeWindow(x11().display, native->xwindow, x, y, width, height);
    XFlush(x11().display);
}

void platformSetWindowStyle(PlatWindow *window, unsigned styleMask)
{
    PlatNativeWindow *native = window->native;
    bool borderless = styleMask == PlatWindowStyleBorderless;
    if (borderless && !native->fullScreenRequested && x11HasWindowManager()) {
        native->fullScreenRequested = true;
        if (window->m_mapped)
            sendNetWmState(native->xwindow, true, x11().atoms.netWmStateFullscreen);
        else
            setNetWmStateProperty(native->xwindow, true);
    } else if (!borderless && native->fullScreenRequested) {
        native->fullScreenRequested = false;
        if (window->m_mapped)
            sendNetWmState(native->xwindow, false, x11().atoms.netWmStateFullscreen);
        else
            setNetWmStateProperty(native->xwindow, false);
    }
    setDecorations(native->xwindow, !borderless);
    XFlush(x11().display);
}

void platformSetWindowTitle(PlatWindow *window, const PlatTitle &title)
{
    X11State &c = x11();
    Window xwindow = xwindowOf(window);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(title.utf8.c_str());
    int length = static_cast<int>(title.utf8.size());
    XChangeProperty(c.display, xwindow, c.atoms.netWmName, c.atoms.utf8String, 8, PropModeReplace, bytes, length);
    // The old name property holds Latin-1 text (what XFetchName and older
    // tools read); a title beyond Latin-1 goes there as UTF-8, as managers read it.
    if (title.fitsLatin1)
        XChangeProperty(c.display, xwindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(title.latin1.c_str()),
                        static_cast<int>(title.latin1.size()));
    else
        XChangeProperty(c.display, xwindow, XA_WM_NAME, c.atoms.utf8String, 8, PropModeReplace, bytes, length);
    XFlush(c.display);
}

bool platformShowWindow(PlatWindow *window)
{
    X11State &c = x11();
    Window xwindow = xwindowOf(window);
    XMapRaised(c.display, xwindow);
    if (!waitUntilViewable(xwindow))
        return false;
    if (x11HasWindowManager()) {
        requestActivation(xwindow);
    } else {
        // Nobody else gives a window the focus without a manager.
        X11ErrorTrap trap;
        XSetInputFocus(c.display, xwindow, RevertToParent, CurrentTime);
    }
    XFlush(c.display);
    return true;
}

void platformWarpPointer(PlatWindow *window, FNPoint contentPoint)
{
    X11State &c = x11();
    Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(c.display, xwindowOf(window), c.root, 0, 0, &rootX, &rootY, &child);
    warpPointerToRoot(coordinate(rootX + contentPoint.x), coordinate(rootY + contentPoint.y));
}

void platformHideWindow(PlatWindow *window)
{
    XWithdrawWindow(x11().display, xwindowOf(window), x11().screen);
    XFlush(x11().display);
}

void platformMiniaturizeWindow(PlatWindow *window)
{
    if (x11HasWindowManager())
        XIconifyWindow(x11().display, xwindowOf(window), x11().screen);
    else
        XUnmapWindow(x11().display, xwindowOf(window));  // iconic needs a manager
    XFlush(x11().display);
}

void platformSetViewSize(PlatView *view, FNSize size)
{
    XResizeWindow(x11().display, view->native->drawable, side(size.width), side(size.height));
}

void handleWindowSystemEvent(PlatWindow *window, XEvent *xevent)
{
    X11State &c = x11();
    Window xwindow = xwindowOf(window);
    switch (xevent->type) {
    case ConfigureNotify: {
        if (xevent->xconfigure.window != xwindow)
            break;
        // Only the newest size counts: a backlog of them gives one resize.
        XEvent later;
        while (XCheckTypedWindowEvent(c.display, xwindow, ConfigureNotify, &later))
            xevent->xconfigure = later.xconfigure;
        windowResized(window, xevent->xconfigure.width, xevent->xconfigure.height);
        break;
    }
    case DestroyNotify:
        if (xevent->xdestroywindow.window == xwindow)
            windowDestroyed(window);
        break;
    case MapNotify:
        if (xevent->xmap.window == xwindow)
            windowMapped(window, true);
        break;
    case UnmapNotify:
        if (xevent->xunmap.window == xwindow)
            windowMapped(window, false);
        break;
    case Expose:
        if (xevent->xexpose.count == 0)
            windowExposed(window);
        break;
    case PropertyNotify:
        if (xevent->xproperty.atom == c.atoms.netFrameExtents && window->m_styleMask != PlatWindowStyleBorderless)
            readFrameExtents(window);
        break;
    case FocusOut:
        // Focus moving inside the window, or only following the pointer, keeps the keys.
        if (xevent->xfocus.window == xwindow && xevent->xfocus.detail != NotifyInferior &&
            xevent->xfocus.detail != NotifyPointer)
            windowLostFocus(window);
        break;
    case ClientMessage:
        if (xevent->xclient.message_type == c.atoms.wmProtocols &&
            static_cast<Atom>(xevent->xclient.data.l[0]) == c.atoms.wmDeleteWindow)
            windowCloseRequested(window);
        break;
    default:
        break;
    }
}

unsigned long x11TestWindow(const PlatWindow *window) { return window->native != nullptr ? xwindowOf(window) : 0; }

unsigned long x11TestDrawable(const PlatView *view) { return view->native != nullptr ? view->native->drawable : 0; }

}  // namespace plat
