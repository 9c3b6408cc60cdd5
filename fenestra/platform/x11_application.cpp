// The application object: the event wait and the dispatch of events.
#include "x11_internal.h"

#include <poll.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

PlatApplication* sSharedApplication = nullptr;

// The window's view when it is marked and could be drawn now.
PlatView* viewToDisplay(PlatWindow* window)
{
    PlatView* view = window->contentView();
    if (view != nullptr && view->needsDisplay() && window->isVisible())
        return view;
    return nullptr;
}

// Draws every marked view once; a draw may mark again for the next pass.
void displayMarkedViews(PlatApplication* app)
{
    for (PlatWindow* window : app->windows()) {
        if (PlatView* view = viewToDisplay(window)) {
            view->setNeedsDisplay(false);
            view->drawRect(view->frame());
        }
    }
}

bool anyViewToDisplay(PlatApplication* app)
{
    for (PlatWindow* window : app->windows())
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

PlatEventType buttonEventType(unsigned button, bool press)
{
    if (button == Button1)
        return press ? PlatEventType::LeftMouseDown : PlatEventType::LeftMouseUp;
    if (button == Button3)
        return press ? PlatEventType::RightMouseDown : PlatEventType::RightMouseUp;
    return press ? PlatEventType::OtherMouseDown : PlatEventType::OtherMouseUp;
}

PlatEventType motionEventType(unsigned state)
{
    if (state & Button1Mask)
        return PlatEventType::LeftMouseDragged;
    if (state & (Button2Mask | Button3Mask | Button4Mask | Button5Mask))
        return PlatEventType::OtherMouseDragged;
    return PlatEventType::MouseMoved;
}

FNPoint windowLocation(PlatWindow* window, int x, int y)
{
    return {static_cast<double>(x), window->m_contentHeight - y};
}

void dispatchToView(PlatEvent* event)
{
    PlatWindow* window = event->window();
    XEvent* xevent = reinterpret_cast<XEvent*>(event->m_native);
    PlatView* responder = window->firstResponder();
    PlatView* content = window->contentView();
    switch (event->type()) {
    case PlatEventType::KeyDown:
        if (responder != nullptr && !isModifierOnlyKey(&xevent->xkey))
            responder->keyDown(event);
        break;
    case PlatEventType::KeyUp:
        if (responder != nullptr && !isModifierOnlyKey(&xevent->xkey))
            responder->keyUp(event);
        break;
    case PlatEventType::LeftMouseDown:
        if (content != nullptr)
            content->mouseDown(event);
        break;
    case PlatEventType::LeftMouseUp:
        if (content != nullptr)
            content->mouseUp(event);
        break;
    case PlatEventType::LeftMouseDragged:
        if (content != nullptr)
            content->mouseDragged(event);
        break;
    case PlatEventType::MouseMoved:
        if (content != nullptr && window->m_acceptsMouseMoved)
            content->mouseMoved(event);
        break;
    case PlatEventType::WindowSystem:
        window->handleNativeEvent(event);
        break;
    default:
        break;
    }
}

} // namespace

PlatApplication* PlatApplication::sharedApplication(Factory create)
{
    if (sSharedApplication == nullptr)
        sSharedApplication = create != nullptr ? create() : new PlatApplication;
    return sSharedApplication;
}

void PlatApplication::finishLaunching()
{
    if (platformOpenDisplay())
        XFlush(x11().display);
}

void PlatApplication::postEvent() { ++m_postedEvents; }

bool PlatApplication::dequeueNativeEvent(PlatEvent* event)
{
    X11Connection& c = x11();
    XEvent* xevent = reinterpret_cast<XEvent*>(event->m_native);
    XNextEvent(c.display, xevent);
    if (xevent->type == MappingNotify) {
        XRefreshKeyboardMapping(&xevent->xmapping);
        return false;
    }
    if (popupMenuHandleEvent(this, xevent))
        return false;
    bool isKey = xevent->type == KeyPress || xevent->type == KeyRelease;
    PlatWindow* window = platWindowForX11(xevent->xany.window);
    // Keys grabbed on the root while hidden come with no window of ours.
    bool grabbedKey = isKey && xevent->xany.window == c.root;
    if (window == nullptr && !grabbedKey)
        return false;
    event->m_window = window;
    event->m_hasCharacters = false;
    event->m_location = {0, 0};
    if (isKey) {
        event->m_type = xevent->type == KeyPress ? PlatEventType::KeyDown : PlatEventType::KeyUp;
        translateKeyEvent(&xevent->xkey, event);
        if (window != nullptr)
            event->m_location = windowLocation(window, xevent->xkey.x, xevent->xkey.y);
        return true;
    }
    switch (xevent->type) {
    case ButtonPress:
    case ButtonRelease:
        event->m_type = buttonEventType(xevent->xbutton.button, xevent->type == ButtonPress);
        event->m_location = windowLocation(window, xevent->xbutton.x, xevent->xbutton.y);
        break;
    case MotionNotify:
        if (isWarpMotion(xevent->xmotion))
            return false;
        event->m_type = motionEventType(xevent->xmotion.state);
        event->m_location = windowLocation(window, xevent->xmotion.x, xevent->xmotion.y);
        break;
    default:
        event->m_type = PlatEventType::WindowSystem;
        break;
    }
    return true;
}

PlatEvent* PlatApplication::nextEvent(double timeoutSeconds)
{
    bool haveDisplay = platformOpenDisplay();
    double deadline = timeoutSeconds < 0 ? -1 : monotonicSeconds() + timeoutSeconds;
    for (;;) {
        PlatTimer::fireDueTimers();
        if (haveDisplay)
            displayMarkedViews(this);
        if (m_postedEvents > 0) {
            --m_postedEvents;
            m_event.m_type = PlatEventType::ApplicationDefined;
            m_event.m_window = nullptr;
            return &m_event;
        }
        if (haveDisplay && XPending(x11().display) > 0) {
            if (dequeueNativeEvent(&m_event))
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
            return nullptr; // nothing could ever arrive
        waitForConnection(haveDisplay, wait);
    }
}

void PlatApplication::sendEvent(PlatEvent* event)
{
    if (event == nullptr || event->type() == PlatEventType::ApplicationDefined)
        return;
    if (event->type() == PlatEventType::KeyDown && performKeyEquivalent(event))
        return;
    if (event->window() == nullptr)
        return; // a grabbed key that no equivalent took
    if (event->type() == PlatEventType::RightMouseDown && m_mainMenu != nullptr) {
        XEvent* xevent = reinterpret_cast<XEvent*>(event->m_native);
        popupMenuOpen(this, m_mainMenu, xevent->xbutton.x_root, xevent->xbutton.y_root,
                      xevent->xbutton.time);
        return;
    }
    dispatchToView(event);
}

bool PlatApplication::performKeyEquivalent(PlatEvent* event)
{
    if (m_mainMenu == nullptr || event->m_equivalentKey.empty())
        return false;
    const unsigned long deviceIndependent =
        PlatModifierShift | PlatModifierControl | PlatModifierOption | PlatModifierCommand;
    unsigned long modifiers = event->m_equivalentModifiers & deviceIndependent;
    for (PlatMenuItem* holder : m_mainMenu->items()) {
        if (holder->submenu() == nullptr)
            continue;
        for (PlatMenuItem* item : holder->submenu()->items()) {
            if (item->action() != nullptr && item->keyEquivalent() == event->m_equivalentKey &&
                item->keyEquivalentModifierMask() == modifiers) {
                (this->*item->action())(item);
                return true;
            }
        }
    }
    return false;
}

void PlatApplication::terminate(PlatObject*)
{
    // The plain application ends the process, as a platform's own Quit does.
    std::exit(0);
}

void PlatApplication::hide(PlatObject*)
{
    bool hidSome = false;
    for (PlatWindow* window : m_windows) {
        if (window->isVisible() && !window->m_hiddenByApplication) {
            window->m_hiddenByApplication = true;
            window->miniaturize();
            hidSome = true;
        }
    }
    if (hidSome)
        grabShowAllKeys(this, true);
}

void PlatApplication::hideOtherApplications(PlatObject*)
{
    // Other clients' windows are not ours to hide on X11.
}

void PlatApplication::unhideAllApplications(PlatObject*)
{
    bool showedSome = false;
    for (PlatWindow* window : m_windows) {
        if (window->m_hiddenByApplication) {
            window->m_hiddenByApplication = false;
            window->makeKeyAndOrderFront(nullptr);
            showedSome = true;
        }
    }
    if (showedSome)
        grabShowAllKeys(this, false);
}

} // namespace plat
