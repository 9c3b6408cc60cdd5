// Windows and views: creation, geometry, style, title, focus and their events.
#include "x11_internal.h"

#include "../messages.h"

#include <X11/Xatom.h>

#include <poll.h>
#include <unistd.h>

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

// topDownOrigin() and frame() both flip around this height, so a rectangle that is set and then
// read back comes out the same.
double screenHeight() { return mainScreenFrame().size.height; }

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

// A side of the content: at least 1, at most what the screen shows and GL
// renders (a larger drawable only costs memory, and beyond 16 bits X wraps).
unsigned contentSide(double side, bool horizontal)
{
    X11State &c = x11();
    FNRect screen = mainScreenFrame();
    double limit = horizontal ? screen.size.width : screen.size.height;
    int glLimit = horizontal ? c.glMaximumWidth : c.glMaximumHeight;
    // A GL maximum of 0 sets no limit of its own. On a screen 1920 wide, a GL maximum of 16384
    // leaves the limit at 1920, and one of 1024 lowers it to 1024.
    if (glLimit > 0 && glLimit < limit)
        limit = glLimit;
    if (!(side > 1))  // NaN too
        return 1;
    // The fraction is dropped, so 300.7 becomes 300.
    return static_cast<unsigned>(side < limit ? side : limit);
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
    // readlink() writes no terminator, so one byte of the buffer is held back for it.
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name = "fenestra";
    // The instance name is the executable's base name: /opt/demo/viewer gives "viewer". If the
    // link can't be read, the default stays.
    if (length > 0) {
        path[length] = '\0';
        const char *slash = std::strrchr(path, '/');
        name = slash != nullptr ? slash + 1 : path;
    }
    XClassHint hint;
    // XSetClassHint only reads the strings, which makes the casts harmless; `name` has to outlive
    // the call.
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

// Refreshes m_extents in the order left, right, top, bottom. If the property is absent or has
// another shape, the earlier values stay.
void readFrameExtents(PlatWindow *window)
{
    X11State &c = x11();
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(c.display, window->m_xwindow, c.atoms.netFrameExtents, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 4) {
        // Xlib returns format 32 items as longs, whatever the size of long.
        const long *extents = reinterpret_cast<long *>(data);
        for (int i = 0; i < 4; ++i)
            window->m_extents[i] = static_cast<int>(extents[i]);
    }
    // Xlib may have allocated data even when the checks above turned it down, so it is freed on
    // both paths.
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

/* ---- view ---- */

void PlatView::initWithFrame(FNRect frame, const PlatPixelFormat *drawableFormat)
{
    m_frame = frame;
    // The visual is only noted here; setContentView() creates the X window with it. Without a
    // format the view's visual id is not changed, and an id of 0 there means the parent's visual.
    if (drawableFormat != nullptr) {
        m_visualId = drawableFormat->m_visualId;
        m_visualDepth = drawableFormat->m_visualDepth;
    }
}

/* ---- window ---- */

PlatWindow *PlatWindow::create(int left, int topFromScreenTop, int contentWidth, int contentHeight, unsigned styleMask)
{
    if (!platformOpenDisplay())
        return nullptr;
    X11State &c = x11();
    // The position is already measured from the top of the screen, so unlike in setFrame() nothing
    // is flipped.
    int x = coordinate(left), y = coordinate(topFromScreenTop);
    unsigned width = contentSide(contentWidth, true);
    unsigned height = contentSide(contentHeight, false);

    XSetWindowAttributes attributes;
    attributes.background_pixmap = None;  // the view covers it all: no flash
    attributes.border_pixel = 0;
    attributes.event_mask = kTopLevelEvents;
    X11ErrorTrap trap;
    Window xwindow = XCreateWindow(c.display, c.root, x, y, width, height, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
    // XCreateWindow returns an id even if the server refuses the request, because the error
    // arrives later. Only the trap tells whether the window exists.
    if (trap.failed()) {
        setPlatformXError(FENESTRA_MSG_NO_X_WINDOW_REASON, trap.errorCode());
        return nullptr;
    }

    PlatWindow *window = new PlatWindow;
    window->m_xwindow = xwindow;
    window->m_styleMask = styleMask;
    window->m_contentWidth = width;
    window->m_contentHeight = height;
    // The hints, class and protocols are set while the window is still unmapped, so a manager
    // finds them when it first handles the window.
    setPlacementHints(xwindow, x, y, width, height);
    setClassHint(xwindow);
    // With this protocol a close request arrives as a ClientMessage, which
    // handleWindowSystemEvent() answers, instead of the manager cutting the connection.
    Atom protocols[] = {c.atoms.wmDeleteWindow};
    XSetWMProtocols(c.display, xwindow, protocols, 1);
    setDecorations(xwindow, styleMask != PlatWindowStyleBorderless);
    registerX11Window(xwindow, window);
    PlatApplication::sharedApplication()->addWindow(window);
    return window;
}

// A view that already has a drawable is moved into this window; otherwise its X window is created
// here.
bool PlatWindow::setContentView(PlatView *view)
{
    if (m_destroyed)
        return false;
    X11State &c = x11();
    // Set before anything can fail: after a false return the window may hold a view whose
    // m_drawable is 0, which is why other methods test the drawable as well as the view.
    m_contentView = view;
    view->m_frame = {{0, 0},
                     {static_cast<double>(contentSide(m_contentWidth, true)),
                      static_cast<double>(contentSide(m_contentHeight, false))}};
    if (view->m_drawable != 0) {
        // Reparenting keeps the same X window, and with it the visual it was created with.
        XReparentWindow(c.display, view->m_drawable, m_xwindow, 0, 0);
        XResizeWindow(c.display, view->m_drawable, contentSide(m_contentWidth, true),
                      contentSide(m_contentHeight, false));
        applyHideCountToWindow(this);
        return true;
    }

    int depth = CopyFromParent;
    Visual *visual = CopyFromParent;
    XSetWindowAttributes attributes;
    unsigned long valueMask = CWBorderPixel | CWEventMask | CWBackPixmap;
    // An explicit border pixel is required when the depth differs from the parent's; the inherited
    // border would make the request fail with BadMatch.
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.event_mask = viewEventMask(m_acceptsMouseMoved);
    if (view->m_visualId != 0) {
        visual = visualForId(view->m_visualId, &depth);
        if (visual == nullptr) {
            setPlatformError(FENESTRA_MSG_LOST_VISUAL_REASON);
            return false;
        }
        // A visual other than the parent's needs a colormap made for that visual, or creation
        // fails with BadMatch.
        attributes.colormap = XCreateColormap(c.display, c.root, visual, AllocNone);
        valueMask |= CWColormap;
    }
    X11ErrorTrap trap;
    Window drawable =
        XCreateWindow(c.display, m_xwindow, 0, 0, contentSide(m_contentWidth, true),
                      contentSide(m_contentHeight, false), 0, depth, InputOutput, visual, valueMask, &attributes);
    if (trap.failed()) {
        setPlatformXError(FENESTRA_MSG_NO_X_WINDOW_REASON, trap.errorCode());
        return false;
    }
    view->m_drawable = drawable;
    registerX11Window(drawable, this);
    applyHideCountToWindow(this);
    // Mapping the child shows nothing yet; it appears when the top-level window is mapped.
    XMapWindow(c.display, drawable);
    return true;
}

void PlatWindow::setAcceptsMouseMovedEvents(bool accepts)
{
    // Stored even when there is no drawable yet, since setContentView() builds the event mask from
    // it.
    m_acceptsMouseMoved = accepts;
    if (m_destroyed)
        return;
    if (m_contentView != nullptr && m_contentView->m_drawable != 0)
        XSelectInput(x11().display, m_contentView->m_drawable, viewEventMask(accepts));
}

FNRect PlatWindow::frame() const
{
    // With the X window gone, the last known content size is returned at origin 0, 0.
    if (m_destroyed)
        return {{0, 0}, {m_contentWidth, m_contentHeight}};
    X11State &c = x11();
    Window child;
    int rootX = 0, rootY = 0;
    // The position is translated to the root because XGetGeometry reports x and y relative to the
    // parent, which may be the manager's frame.
    XTranslateCoordinates(c.display, m_xwindow, c.root, 0, 0, &rootX, &rootY, &child);
    Window root;
    int x, y;
    unsigned width = 0, height = 0, border, depth;
    XGetGeometry(c.display, m_xwindow, &root, &x, &y, &width, &height, &border, &depth);
    static const int kNoExtents[4] = {0, 0, 0, 0};
    if (m_styleMask != PlatWindowStyleBorderless)
        readFrameExtents(const_cast<PlatWindow *>(this));
    const int *e = m_styleMask != PlatWindowStyleBorderless ? m_extents : kNoExtents;
    // e: left, right, top, bottom
    double frameHeight = static_cast<double>(height) + e[2] + e[3];
    // Example: screen height 1080, content at rootY 120 with height 300, extents top 20 and bottom
    // 5. Then top is 100, frameHeight is 325 and the bottom-up origin y is 1080 - 100 - 325 = 655.
    double top = rootY - e[2];
    return {{static_cast<double>(rootX - e[0]), screenHeight() - top - frameHeight},
            {static_cast<double>(width) + e[0] + e[1], frameHeight}};
}

void PlatWindow::setFrame(FNRect frame, bool)
{
    if (m_destroyed)
        return;
    // In the manager's full screen the manager owns the geometry.
    if (m_fullScreenRequested)
        return;
    // These are the extents last read; they are not fetched again here.
    const int *e = m_styleMask == PlatWindowStyleBorderless ? nullptr : m_extents;
    FNRect content = frame;
    if (e != nullptr) {
        content.origin.x += e[0];
        // The origin is the bottom edge, so it moves up by the bottom extent. The reverse of the
        // example in frame(): y 655 and height 325 become 660 and 300, which topDownOrigin() turns
        // into 1080 - 960 = 120.
        content.origin.y += e[3];
        content.size.width -= e[0] + e[1];
        content.size.height -= e[2] + e[3];
    }
    int x, y;
    topDownOrigin(content, &x, &y);
    unsigned width = contentSide(content.size.width, true);
    unsigned height = contentSide(content.size.height, false);
    // The hints are renewed along with the move, so they don't go on naming the old place and
    // size.
    setPlacementHints(m_xwindow, x, y, width, height);
    XMoveResizeWindow(x11().display, m_xwindow, x, y, width, height);
    XFlush(x11().display);
}

void PlatWindow::setStyleMask(unsigned styleMask)
{
    if (m_destroyed)
        return;
    bool borderless = styleMask == PlatWindowStyleBorderless;
    // Borderless is taken as full screen if a manager can provide it. Without one, only the
    // decoration hint and the stored mask change, and setFrame() keeps working.
    if (borderless && !m_fullScreenRequested && platformHasWindowManager()) {
        m_fullScreenRequested = true;
        if (m_mapped)
            sendNetWmState(m_xwindow, true, x11().atoms.netWmStateFullscreen);
        else
            setNetWmStateProperty(m_xwindow, true);
    } else if (!borderless && m_fullScreenRequested) {
        // Cleared here so that setFrame() takes effect again; a caller restoring a saved frame has
        // to change the style first.
        m_fullScreenRequested = false;
        if (m_mapped)
            sendNetWmState(m_xwindow, false, x11().atoms.netWmStateFullscreen);
        else
            setNetWmStateProperty(m_xwindow, false);
    }
    setDecorations(m_xwindow, !borderless);
    m_styleMask = styleMask;
    XFlush(x11().display);
}

void PlatWindow::setTitle(const PlatTitle &title)
{
    if (m_destroyed)
        return;
    X11State &c = x11();
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(title.utf8.c_str());
    // X wants the length in bytes, not in characters.
    int length = static_cast<int>(title.utf8.size());
    XChangeProperty(c.display, m_xwindow, c.atoms.netWmName, c.atoms.utf8String, 8, PropModeReplace, bytes, length);
    // The old name property holds Latin-1 text (what XFetchName and older
    // tools read); a title beyond Latin-1 goes there as UTF-8, as managers read it.
    if (title.fitsLatin1)
        XChangeProperty(c.display, m_xwindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(title.latin1.c_str()),
                        static_cast<int>(title.latin1.size()));
    else
        XChangeProperty(c.display, m_xwindow, XA_WM_NAME, c.atoms.utf8String, 8, PropModeReplace, bytes, length);
    XFlush(c.display);
}

void PlatWindow::makeKeyAndOrderFront(PlatObject *)
{
    if (m_destroyed)
        return;
    X11State &c = x11();
    XMapRaised(c.display, m_xwindow);
    // XSetInputFocus fails with BadMatch on a window that is not viewable. After a timeout
    // m_mapped is left for MapNotify to set.
    if (!waitUntilViewable(m_xwindow))
        return;
    // Set without waiting for MapNotify to be handled, so that a setStyleMask() call right after
    // this one already sends a message to the manager.
    m_mapped = true;
    if (platformHasWindowManager()) {
        requestActivation(m_xwindow);
    } else {
        // Nobody else gives a window the focus without a manager.
        X11ErrorTrap trap;
        // The window can stop being viewable between the check and this request; the trap catches
        // that error.
        XSetInputFocus(c.display, m_xwindow, RevertToParent, CurrentTime);
    }
    XFlush(c.display);
}

void PlatWindow::warpPointer(FNPoint contentPoint)
{
    if (m_destroyed)
        return;
    X11State &c = x11();
    Window child;
    int rootX = 0, rootY = 0;
    // The point counts from the content's top-left corner downwards, so it is added to the
    // translated root position without a flip.
    XTranslateCoordinates(c.display, m_xwindow, c.root, 0, 0, &rootX, &rootY, &child);
    warpPointerToRoot(coordinate(rootX + contentPoint.x), coordinate(rootY + contentPoint.y));
}

void PlatWindow::orderOut()
{
    if (m_destroyed)
        return;
    // Withdrawing also sends the root a synthetic UnmapNotify, so the manager lets go of the
    // window even if it was iconified. m_mapped changes when the real UnmapNotify is handled.
    XWithdrawWindow(x11().display, m_xwindow, x11().screen);
    XFlush(x11().display);
}

void PlatWindow::miniaturize()
{
    if (m_destroyed)
        return;
    if (platformHasWindowManager())
        XIconifyWindow(x11().display, m_xwindow, x11().screen);
    else
        XUnmapWindow(x11().display, m_xwindow);  // iconic needs a manager
    XFlush(x11().display);
}

void handleWindowSystemEvent(PlatWindow *window, XEvent *xevent)
{
    X11State &c = x11();
    switch (xevent->type) {
    case ConfigureNotify: {
        if (xevent->xconfigure.window != window->m_xwindow)
            break;
        // Only the newest size counts: a backlog of them gives one resize.
        XEvent later;
        // Takes only this window's queued ConfigureNotify events and doesn't block; other events
        // keep their place in the queue.
        while (XCheckTypedWindowEvent(c.display, window->m_xwindow, ConfigureNotify, &later))
            xevent->xconfigure = later.xconfigure;
        double width = xevent->xconfigure.width, height = xevent->xconfigure.height;
        // A plain move also sends ConfigureNotify; with the size unchanged there is nothing to do.
        if (width == window->m_contentWidth && height == window->m_contentHeight)
            break;
        window->m_contentWidth = width;
        window->m_contentHeight = height;
        PlatView *view = window->m_contentView;
        if (view != nullptr) {
            FNSize size = {static_cast<double>(contentSide(width, true)),
                           static_cast<double>(contentSide(height, false))};
            // The clamped sizes are compared: with a limit of 1920, growing from 2000 to 2100
            // leaves the view at 1920, so there is no redraw and no delegate call.
            if (size.width == view->m_frame.size.width && size.height == view->m_frame.size.height)
                break;
            view->m_frame.size = size;
            if (view->m_drawable != 0)
                XResizeWindow(c.display, view->m_drawable, static_cast<unsigned>(size.width),
                              static_cast<unsigned>(size.height));
            view->setNeedsDisplay(true);
        }
        // Called last, so the delegate finds the window's and the view's new sizes in place.
        if (window->m_delegate != nullptr)
            window->m_delegate->windowDidResize(window);
        break;
    }
    case DestroyNotify:
        if (xevent->xdestroywindow.window != window->m_xwindow)
            break;
        // Destroyed by another client: the same end as closing, with nothing left to order out.
        window->m_destroyed = true;
        // Both flags change before the delegate runs, so window methods it calls return early
        // instead of using the destroyed id.
        window->m_mapped = false;
        if (window->m_delegate != nullptr)
            window->m_delegate->windowWillClose(window);
        break;
    case MapNotify:
        if (xevent->xmap.window != window->m_xwindow)
            break;
        window->m_mapped = true;
        // Shown again by someone else (a manager's task list): the rest follow.
        if (window->m_hiddenByApplication)
            PlatApplication::sharedApplication()->unhideAllApplications(nullptr);
        break;
    case UnmapNotify:
        // Also the path for iconifying and withdrawing, which both unmap the window.
        if (xevent->xunmap.window == window->m_xwindow)
            window->m_mapped = false;
        break;
    case Expose:
        // count is the number of Expose events still to follow in the same series, so a series
        // marks the view once, at its end.
        if (xevent->xexpose.count == 0 && window->m_contentView != nullptr)
            window->m_contentView->setNeedsDisplay(true);
        break;
    case PropertyNotify:
        // The manager may set the extents at any time, often only after mapping; keeping the copy
        // fresh gives setFrame() the right decoration sizes.
        if (xevent->xproperty.atom == c.atoms.netFrameExtents && window->m_styleMask != PlatWindowStyleBorderless)
            readFrameExtents(window);
        break;
    case FocusOut:
        // Focus moving inside the window, or only following the pointer, keeps the keys.
        if (xevent->xfocus.window == window->m_xwindow && xevent->xfocus.detail != NotifyInferior &&
            xevent->xfocus.detail != NotifyPointer && window->m_delegate != nullptr)
            window->m_delegate->windowDidLoseFocus(window);
        break;
    case ClientMessage:
        if (xevent->xclient.message_type == c.atoms.wmProtocols &&
            static_cast<Atom>(xevent->xclient.data.l[0]) == c.atoms.wmDeleteWindow) {
            // The delegate is told first and the window is used again afterwards, so the delegate
            // must not delete it during this call.
            if (window->m_delegate != nullptr)
                window->m_delegate->windowWillClose(window);
            // A close request only withdraws the window: the X window lives on and m_destroyed
            // stays false.
            window->orderOut();
        }
        break;
    default:
        break;
    }
}

}  // namespace plat
