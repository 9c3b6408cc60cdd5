// The application object: the event wait and the dispatch of events.
#include "x11_internal.h"

#include <poll.h>

#include <cstdlib>

namespace plat {

namespace {

// The window's view when it is marked and could be drawn now.
PlatView *viewToDisplay(PlatWindow *window)
{
    PlatView *view = window->contentView();
    if (view != nullptr && view->needsDisplay() && window->isVisible())
        return view;
    return nullptr;
}

// Draws every marked view once; a draw may mark again for the next pass.
void displayMarkedViews(PlatApplication *app)
{
    for (PlatWindow *window : app->windows()) {
        if (PlatView *view = viewToDisplay(window)) {
            view->setNeedsDisplay(false);
            view->drawRect(view->frame());
        }
    }
}

bool anyViewToDisplay(PlatApplication *app)
{
    for (PlatWindow *window : app->windows())
        if (viewToDisplay(window) != nullptr)
            return true;
    return false;
}

// Blocks until the X connection (if open) has data or `seconds` pass (< 0: no
// limit). ppoll, not poll: a timer's deadline needs better than milliseconds.
void waitForConnection(bool haveDisplay, double seconds)
{
    pollfd descriptor = {haveDisplay ? ConnectionNumber(x11().display) : -1, POLLIN, 0};
    if (seconds < 0) {
        ppoll(&descriptor, 1, nullptr, nullptr);
        return;
    }
    timespec timeout;
    timeout.tv_sec = static_cast<time_t>(seconds);
    timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
    ppoll(&descriptor, 1, &timeout, nullptr);
}

PlatButton buttonFromX(unsigned button)
{
    switch (button) {
    case Button1:
        return PlatButton::Primary;
    case Button2:
        return PlatButton::Middle;
    case Button3:
        return PlatButton::Secondary;
    case Button4:
        return PlatButton::WheelUp;
    case Button5:
        return PlatButton::WheelDown;
    case 6:
        return PlatButton::WheelLeft;
    case 7:
        return PlatButton::WheelRight;
    default:
        return PlatButton::Other;
    }
}

// A motion is a drag of the lowest button held; with none held it is a move.
void setMotionType(PlatEvent *event, unsigned state)
{
    const struct {
        unsigned mask;
        PlatButton button;
    } held[] = {{Button1Mask, PlatButton::Primary},
                {Button2Mask, PlatButton::Middle},
                {Button3Mask, PlatButton::Secondary},
                {Button4Mask, PlatButton::Other},
                {Button5Mask, PlatButton::Other}};
    event->type = PlatEventType::MouseMoved;
    for (const auto &entry : held) {
        if (state & entry.mask) {
            event->type = PlatEventType::MouseDragged;
            event->button = entry.button;
            return;
        }
    }
}

// Both of the event's locations from X's top-down content coordinates.
void setLocation(PlatEvent *event, int x, int y)
{
    double height = event->window != nullptr ? event->window->m_contentHeight : 0;
    event->locationInWindow = {static_cast<double>(x), height - y};
    event->locationInView = {static_cast<double>(x), static_cast<double>(y)};
}

// The next X event as a PlatEvent; false when it is none of ours (or the
// backend handled it).
bool dequeueNativeEvent(PlatApplication *app, PlatEvent *event)
{
    X11State &c = x11();
    XEvent *xevent = &c.event;
    XNextEvent(c.display, xevent);
    if (xevent->type == MappingNotify) {
        XRefreshKeyboardMapping(&xevent->xmapping);
        return false;
    }
    if (popupMenuHandleEvent(app, xevent))
        return false;
    bool isKey = xevent->type == KeyPress || xevent->type == KeyRelease;
    PlatWindow *window = platWindowForX11(xevent->xany.window);
    // Keys grabbed on the root while hidden come with no window of ours.
    bool grabbedKey = isKey && xevent->xany.window == c.root;
    if (window == nullptr && !grabbedKey)
        return false;
    *event = PlatEvent();
    event->window = window;
    switch (xevent->type) {
    case KeyPress:
    case KeyRelease:
        event->type = xevent->type == KeyPress ? PlatEventType::KeyDown : PlatEventType::KeyUp;
        event->key = translateKey(&xevent->xkey);
        setLocation(event, xevent->xkey.x, xevent->xkey.y);
        break;
    case ButtonPress:
    case ButtonRelease:
        event->type = xevent->type == ButtonPress ? PlatEventType::MouseDown : PlatEventType::MouseUp;
        event->button = buttonFromX(xevent->xbutton.button);
        setLocation(event, xevent->xbutton.x, xevent->xbutton.y);
        break;
    case MotionNotify:
        if (isWarpMotion(xevent->xmotion))
            return false;
        setMotionType(event, xevent->xmotion.state);
        setLocation(event, xevent->xmotion.x, xevent->xmotion.y);
        break;
    default:
        event->type = PlatEventType::WindowSystem;
        break;
    }
    return true;
}

}  // namespace

PlatApplication *PlatApplication::sharedApplication(Factory create)
{
    X11State &c = x11();
    if (c.sharedApplication == nullptr)
        c.sharedApplication = create != nullptr ? create() : new PlatApplication;
    return c.sharedApplication;
}

void PlatApplication::finishLaunching()
{
    if (platformOpenDisplay())
        XFlush(x11().display);
}

void PlatApplication::postEvent() { ++m_postedEvents; }

PlatEvent *PlatApplication::nextEvent(double timeoutSeconds)
{
    bool haveDisplay = platformOpenDisplay();
    double deadline = timeoutSeconds < 0 ? -1 : monotonicSeconds() + timeoutSeconds;
    for (;;) {
        PlatTimer::fireDueTimers();
        // Events already queued come first: a backlog (of resizes, say) ends in one draw.
        if (haveDisplay && XPending(x11().display) == 0)
            displayMarkedViews(this);
        if (m_postedEvents > 0) {
            --m_postedEvents;
            m_event = PlatEvent();
            m_event.type = PlatEventType::ApplicationDefined;
            return &m_event;
        }
        if (haveDisplay && XPending(x11().display) > 0) {
            if (dequeueNativeEvent(this, &m_event))
                return &m_event;
            continue;
        }
        double now = monotonicSeconds();
        if (deadline >= 0 && now >= deadline)
            return nullptr;
        double wait = PlatTimer::secondsUntilNextFire();
        if (deadline >= 0 && (wait < 0 || wait > deadline - now))
            wait = deadline - now;
        // A view marked during its draw is drawn again on the next pass.
        if (haveDisplay && anyViewToDisplay(this))
            wait = 0;
        if (!haveDisplay && wait < 0)
            return nullptr;  // nothing could ever arrive
        waitForConnection(haveDisplay, wait);
    }
}

void PlatApplication::sendEvent(PlatEvent *event)
{
    if (event == nullptr || event->type == PlatEventType::ApplicationDefined)
        return;
    if (event->type == PlatEventType::KeyDown && performKeyEquivalent(event->key))
        return;
    if (event->window == nullptr)
        return;  // a grabbed key that no equivalent took
    XEvent *xevent = &x11().event;
    if (event->type == PlatEventType::MouseDown && event->button == PlatButton::Secondary && m_mainMenu != nullptr) {
        popupMenuOpen(this, m_mainMenu, xevent->xbutton.x_root, xevent->xbutton.y_root, xevent->xbutton.time);
        return;
    }
    if (event->type == PlatEventType::WindowSystem)
        handleWindowSystemEvent(event->window, xevent);
    else
        dispatchToView(event);
}

void PlatApplication::terminate(PlatObject *)
{
    // The plain application ends the process, as a platform's own Quit does.
    std::exit(0);
}

void PlatApplication::hide(PlatObject *)
{
    bool hidSome = false;
    for (PlatWindow *window : m_windows) {
        if (window->isVisible() && !window->m_hiddenByApplication) {
            window->m_hiddenByApplication = true;
            window->miniaturize();
            hidSome = true;
        }
    }
    if (hidSome)
        grabShowAllKeys(this, true);
}

void PlatApplication::hideOtherApplications(PlatObject *)
{
    // Other clients' windows are not ours to hide on X11.
}

void PlatApplication::unhideAllApplications(PlatObject *)
{
    bool showedSome = false;
    for (PlatWindow *window : m_windows) {
        if (window->m_hiddenByApplication) {
            window->m_hiddenByApplication = false;
            window->makeKeyAndOrderFront(nullptr);
            showedSome = true;
        }
    }
    if (showedSome)
        grabShowAllKeys(this, false);
}

}  // namespace plat
