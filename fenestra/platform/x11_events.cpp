// The event wait and the X events into the seam's facts.
#include "x11_internal.h"

#include <poll.h>

namespace plat {

namespace {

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

// The buttons held in a motion's state; the fourth and fifth are no button of the view.
unsigned heldButtonsFromX(unsigned state)
{
    const struct {
        unsigned mask;
        PlatButton button;
    } held[] = {{Button1Mask, PlatButton::Primary},
                {Button2Mask, PlatButton::Middle},
                {Button3Mask, PlatButton::Secondary},
                {Button4Mask, PlatButton::Other},
                {Button5Mask, PlatButton::Other}};
    unsigned buttons = 0;
    for (const auto &entry : held)
        if (state & entry.mask)
            buttons |= platButtonBit(entry.button);
    return buttons;
}

FNPoint point(int x, int y) { return {static_cast<double>(x), static_cast<double>(y)}; }

}  // namespace

bool platformEventsPending() { return platformOpenDisplay() && XPending(x11().display) > 0; }

bool platformHandleNextEvent()
{
    X11State &c = x11();
    XEvent xevent;
    XNextEvent(c.display, &xevent);
    if (xevent.type == MappingNotify) {
        XRefreshKeyboardMapping(&xevent.xmapping);
        return false;
    }
    if (popupMenuHandleEvent(&xevent))
        return false;
    PlatWindow *window = platWindowForX11(xevent.xany.window);
    switch (xevent.type) {
    case KeyPress:
    case KeyRelease:
        // Keys grabbed on the root while hidden come with no window of ours.
        if (window == nullptr && xevent.xany.window != c.root)
            return false;
        keyReceived(window, translateKey(&xevent.xkey));
        return true;
    case ButtonPress:
    case ButtonRelease:
        if (window == nullptr)
            return false;
        c.press = xevent.xbutton;
        buttonReceived(window, buttonFromX(xevent.xbutton.button), xevent.type == ButtonPress,
                       point(xevent.xbutton.x, xevent.xbutton.y), modifiersFromX(xevent.xbutton.state));
        return true;
    case MotionNotify:
        if (window == nullptr || isWarpMotion(xevent.xmotion))
            return false;
        motionReceived(window, point(xevent.xmotion.x, xevent.xmotion.y), heldButtonsFromX(xevent.xmotion.state));
        return true;
    default:
        if (window == nullptr)
            return false;
        handleWindowSystemEvent(window, &xevent);
        return true;
    }
}

// ppoll, not poll: a timer's deadline needs better than milliseconds.
void platformWaitForEvents(double seconds)
{
    X11State &c = x11();
    pollfd descriptor = {c.display != nullptr ? ConnectionNumber(c.display) : -1, POLLIN, 0};
    if (seconds < 0) {
        ppoll(&descriptor, 1, nullptr, nullptr);
        return;
    }
    timespec timeout;
    timeout.tv_sec = static_cast<time_t>(seconds);
    timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
    ppoll(&descriptor, 1, &timeout, nullptr);
}

}  // namespace plat
