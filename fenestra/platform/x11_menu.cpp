// The main menu as a popup at the pointer: X11 has no menu bar.
#include "x11_internal.h"

namespace plat {

namespace {

// The popup's record lives in the shared state and is reused: a window of 0 means closed, while
// the font and the graphics context stay loaded from one opening to the next.
X11Popup &popup() { return x11().popup; }

// Text starts two paddings, 12 pixels, from either side. The width reserves eight, 48 pixels,
// which leaves at least 24 between a title and its keys.
constexpr int kPadding = 6;
constexpr int kMinimumWidth = 140;

int textWidth(const std::string &text)
{
    // Without a font each byte counts as 7 pixels, so "Ctrl+Q" is taken to be 42 wide.
    if (popup().font == nullptr)
        return static_cast<int>(text.size()) * 7;
    return XTextWidth(popup().font, text.c_str(), static_cast<int>(text.size()));
}

void drawPopup()
{
    X11State &c = x11();
    unsigned long black = BlackPixel(c.display, c.screen);
    unsigned long white = WhitePixel(c.display, c.screen);
    int ascent = popup().font != nullptr ? popup().font->ascent : 10;
    for (size_t i = 0; i < popup().items.size(); ++i) {
        bool lit = static_cast<int>(i) == popup().highlighted;
        int top = static_cast<int>(i) * popup().itemHeight;
        XSetForeground(c.display, popup().gc, lit ? black : white);
        XFillRectangle(c.display, popup().window, popup().gc, 0, top, static_cast<unsigned>(popup().width),
                       static_cast<unsigned>(popup().itemHeight));
        XSetForeground(c.display, popup().gc, lit ? white : black);
        const std::string &title = popup().items[i].title;
        int baseline = top + kPadding / 2 + ascent + 1;
        XDrawString(c.display, popup().window, popup().gc, kPadding * 2, baseline, title.c_str(),
                    static_cast<int>(title.size()));
        const std::string &keys = popup().items[i].keys;
        XDrawString(c.display, popup().window, popup().gc, popup().width - kPadding * 2 - textWidth(keys), baseline,
                    keys.c_str(), static_cast<int>(keys.size()));
    }
    XFlush(c.display);
}

int itemAt(int x, int y)
{
    // The pointer grab also reports positions outside the popup. A negative y must be caught
    // before the division, which rounds toward zero: -5 / 21 is 0 and would pick the first item.
    // With rows of 21, a y of 45 gives item 2.
    if (x < 0 || x >= popup().width || y < 0 || popup().itemHeight <= 0)
        return -1;
    int index = y / popup().itemHeight;
    return index < static_cast<int>(popup().items.size()) ? index : -1;
}

void closePopup()
{
    X11State &c = x11();
    XUngrabPointer(c.display, CurrentTime);
    XDestroyWindow(c.display, popup().window);
    XFlush(c.display);
    // Zero marks the popup closed, so events still queued for the destroyed window no longer match
    // it. The items belong to the menu, and clearing the list just drops the pointers.
    popup().window = 0;
    popup().items.clear();
    popup().highlighted = -1;
}

void choose(int index)
{
    closePopup();
    popupItemChosen(index);
}

}  // namespace

bool platformPopupMenuIsOpen() { return popup().window != 0; }

unsigned long platformPopupMenuWindow() { return popup().window; }

void platformOpenPopupMenu(PlatWindow *, const std::vector<PlatPopupItem> &items)
{
    if (popup().window != 0)
        closePopup();
    popup().items = items;
    const XButtonEvent &press = x11().press;

    X11State &c = x11();
    if (popup().font == nullptr)
        popup().font = XLoadQueryFont(c.display, "fixed");
    int lineHeight = popup().font != nullptr ? popup().font->ascent + popup().font->descent : 13;
    popup().itemHeight = lineHeight + kPadding + 2;
    popup().width = kMinimumWidth;
    for (const PlatPopupItem &item : popup().items) {
        int wanted = textWidth(item.title) + textWidth(item.keys) + kPadding * 8;
        if (wanted > popup().width)
            popup().width = wanted;
    }
    int height = popup().itemHeight * static_cast<int>(popup().items.size());

    // Just below and right of the pointer, so that the click opening it picks nothing.
    FNRect screen = platformScreenFrame();
    int x = press.x_root + 1, y = press.y_root + 1;
    if (x + popup().width > screen.size.width)
        x = static_cast<int>(screen.size.width) - popup().width;
    if (y + height > screen.size.height)
        y = static_cast<int>(screen.size.height) - height;

    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(c.display, c.screen);
    attributes.border_pixel = BlackPixel(c.display, c.screen);
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    popup().window = XCreateWindow(c.display, c.root, x, y, static_cast<unsigned>(popup().width),
                                   static_cast<unsigned>(height), 1, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    if (popup().gc == nullptr)
        popup().gc = XCreateGC(c.display, c.root, 0, nullptr);
    if (popup().font != nullptr)
        XSetFont(c.display, popup().gc, popup().font->fid);
    XMapRaised(c.display, popup().window);
    // Every pointer event comes to the popup until it closes.
    XGrabPointer(c.display, popup().window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, press.time);
    popup().buttonHeld = true;
    popup().highlighted = -1;
    XFlush(c.display);
}

bool popupMenuHandleEvent(XEvent *xevent)
{
    if (popup().window == 0 || xevent->xany.window != popup().window)
        return false;
    switch (xevent->type) {
    case Expose:
        if (xevent->xexpose.count == 0)
            drawPopup();
        break;
    case MotionNotify: {
        int index = itemAt(xevent->xmotion.x, xevent->xmotion.y);
        if (index != popup().highlighted) {
            popup().highlighted = index;
            drawPopup();
        }
        break;
    }
    case ButtonPress:
        popup().buttonHeld = true;
        if (itemAt(xevent->xbutton.x, xevent->xbutton.y) < 0)
            closePopup();
        break;
    case ButtonRelease: {
        int index = itemAt(xevent->xbutton.x, xevent->xbutton.y);
        if (index >= 0)
            choose(index);
        else if (popup().buttonHeld)
            popup().buttonHeld = false;  // a click opened it: it stays for the next one
        else
            closePopup();
        break;
    }
    default:
        break;
    }
    return true;
}

void platformGrabKey(char key, unsigned modifiers, bool grab)
{
    X11State &c = x11();
    KeyCode code = XKeysymToKeycode(c.display, static_cast<KeySym>(static_cast<unsigned char>(key)));
    if (code == 0)
        return;
    unsigned state = xModifiersFromKeyboard(modifiers);
    // Caps Lock and Num Lock must not stop the keys.
    const unsigned kLocks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
    X11ErrorTrap trap;  // a combination another client holds stays with it
    for (unsigned lock : kLocks) {
        if (grab)
            XGrabKey(c.display, code, state | lock, c.root, False, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(c.display, code, state | lock, c.root);
    }
}

}  // namespace plat
