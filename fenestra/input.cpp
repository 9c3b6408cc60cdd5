// Keyboard and mouse events into callbacks, key and button tables.
#include "internal.h"
#include "text_encoding.h"

#include <map>

using namespace fenestra;

namespace {

// The code each physical key's key-down delivered, while the key is down: its
// key-up delivers the same, whatever modifiers were released before it.
std::map<unsigned, unsigned char> sHeldKeys;

// The code a key event delivers, remembering or forgetting its key.
unsigned char codeForKeyEvent(const plat::PlatKey &key, bool down)
{
    unsigned char code = deliveredKeyCode(key);
    auto held = sHeldKeys.find(key.physicalKey);
    if (down) {
        // A repeat that now delivers another code (Shift pressed meanwhile) moves the key.
        if (held != sHeldKeys.end() && held->second != code)
            gKeymap[held->second] = 0;
        sHeldKeys[key.physicalKey] = code;
    } else if (held != sHeldKeys.end()) {
        code = held->second;
        sHeldKeys.erase(held);
    }
    return code;
}

constexpr int kButtonDown = 0;
constexpr int kButtonUp = 1;

// The GLUT_ACTIVE_ modifiers of the event whose callback runs, -1 outside one.
int sCallbackModifiers = -1;

int glutModifiers(unsigned keyboard)
{
    return ((keyboard & plat::PlatKeyModShift) ? GLUT_ACTIVE_SHIFT : 0) |
           ((keyboard & plat::PlatKeyModControl) ? GLUT_ACTIVE_CTRL : 0) |
           ((keyboard & plat::PlatKeyModAlt) ? GLUT_ACTIVE_ALT : 0);
}

// A notch's wheel (0 vertical, 1 horizontal) and direction (+1 up or right).
void wheelAndDirection(plat::PlatButton button, int *wheel, int *direction)
{
    *wheel = button == plat::PlatButton::WheelLeft || button == plat::PlatButton::WheelRight ? 1 : 0;
    *direction = button == plat::PlatButton::WheelUp || button == plat::PlatButton::WheelRight ? 1 : -1;
}

// A mouse callback with the modifiers held with its event known to glutGetModifiers.
void callMouse(const plat::PlatEvent *event, int button, int state, int x, int y)
{
    if (gMouseFunc == nullptr)
        return;
    sCallbackModifiers = glutModifiers(event->modifiers);
    gMouseFunc(button, state, x, y);
    sCallbackModifiers = -1;
}

// The mouse callback's numbers: GLUT's 0 and 1 for the left and middle
// buttons, and the wheel's up, down, left and right as 3 to 6.
int mouseButtonNumber(plat::PlatButton button)
{
    switch (button) {
    case plat::PlatButton::Middle:
        return 1;
    case plat::PlatButton::WheelUp:
        return 3;
    case plat::PlatButton::WheelDown:
        return 4;
    case plat::PlatButton::WheelLeft:
        return 5;
    case plat::PlatButton::WheelRight:
        return 6;
    default:
        return 0;
    }
}

constexpr unsigned char kShiftPseudoKey = 19;
constexpr unsigned char kControlPseudoKey = 20;
constexpr unsigned char kOptionPseudoKey = 21;

// View coordinates of a mouse event, truncated toward zero.
void viewLocation(const plat::PlatEvent *event, int *x, int *y)
{
    *x = static_cast<int>(event->locationInView.x);
    *y = static_cast<int>(event->locationInView.y);
}

}  // namespace

namespace fenestra {

unsigned char deliveredKeyCode(const plat::PlatKey &key)
{
    unsigned char byte;
    if (key.hasCharacter && macOSRomanFromUnicode(key.character, &byte))
        return byte;
    return key.code;
}

void doKeyboardEvent(plat::PlatEvent *event, void (*callback)(unsigned char, int, int), int keyMapValue)
{
    const plat::PlatKey &key = event->key;
    bool down = keyMapValue != 0;
    bool repeat = down && sHeldKeys.count(key.physicalKey) != 0;
    theView->m_context->makeCurrentContext();
    int x = static_cast<int>(event->locationInWindow.x);
    int y = static_cast<int>(event->locationInWindow.y);
    unsigned char code = codeForKeyEvent(key, down);
    if (repeat && gIgnoreKeyRepeat)
        return;
    sCallbackModifiers = glutModifiers(event->modifiers);
    // A program with special callbacks takes the keys that have a GLUT_KEY_ code there.
    bool special = key.special != 0 && (gSpecial != nullptr || gSpecialUp != nullptr);
    void (*specialCallback)(int, int, int) = down ? gSpecial : gSpecialUp;
    if (special && specialCallback != nullptr)
        specialCallback(key.special, x, y);
    else if (!special && callback != nullptr)
        callback(code, x, y);
    if (down && gCharacter != nullptr && key.hasCharacter && key.character != 0)
        gCharacter(key.character, x, y);
    sCallbackModifiers = -1;
    gKeymap[code] = static_cast<char>(keyMapValue);
}

void NanoView::keyDown(plat::PlatEvent *event)
{
    if (!isForgotten())
        doKeyboardEvent(event, gKey, 1);
}

void NanoView::keyUp(plat::PlatEvent *event)
{
    if (!isForgotten())
        doKeyboardEvent(event, gKeyUp, 0);
}

void NanoView::mouseDown(plat::PlatEvent *event)
{
    if (isForgotten())
        return;
    m_context->makeCurrentContext();
    int button = mouseButtonNumber(event->button);
    gButtonPressed[button] = 1;
    int x, y;
    viewLocation(event, &x, &y);
    callMouse(event, button, kButtonDown, x, y);
}

void NanoView::mouseUp(plat::PlatEvent *event)
{
    if (isForgotten())
        return;
    m_context->makeCurrentContext();
    int button = mouseButtonNumber(event->button);
    gButtonPressed[button] = 0;
    int x, y;
    viewLocation(event, &x, &y);
    callMouse(event, button, kButtonUp, x, y);
}

void NanoView::scrollWheel(plat::PlatEvent *event)
{
    if (isForgotten())
        return;
    // A notch is a click of its button that is never held.
    m_context->makeCurrentContext();
    int x, y;
    viewLocation(event, &x, &y);
    if (gMouseWheel != nullptr) {
        int wheel, direction;
        wheelAndDirection(event->button, &wheel, &direction);
        sCallbackModifiers = glutModifiers(event->modifiers);
        gMouseWheel(wheel, direction, x, y);
        sCallbackModifiers = -1;
        return;
    }
    int button = mouseButtonNumber(event->button);
    callMouse(event, button, kButtonDown, x, y);
    callMouse(event, button, kButtonUp, x, y);
}

void NanoView::mouseDragged(plat::PlatEvent *event)
{
    if (isForgotten())
        return;
    m_context->makeCurrentContext();
    int x, y;
    viewLocation(event, &x, &y);
    if (gMouseDragged != nullptr)
        gMouseDragged(x, y);
}

void NanoView::mouseMoved(plat::PlatEvent *event)
{
    if (isForgotten())
        return;
    m_context->makeCurrentContext();
    gMousePosition = event->locationInWindow;
    int x, y;
    viewLocation(event, &x, &y);
    if (gMouseMoved != nullptr)
        gMouseMoved(x, y);
}

bool NanoView::acceptsFirstResponder() { return true; }

void NanoView::windowDidLoseFocus(plat::PlatWindow *)
{
    if (isForgotten())
        return;
    // Their key-ups will not come here.
    for (const auto &held : sHeldKeys)
        gKeymap[held.second] = 0;
    sHeldKeys.clear();
}

}  // namespace fenestra

extern "C" {

char glutKeyIsDown(unsigned char c)
{
    switch (c) {
    case kShiftPseudoKey:
        return (plat::liveModifiers() & plat::PlatKeyModShift) != 0;
    case kControlPseudoKey:
        return (plat::liveModifiers() & plat::PlatKeyModControl) != 0;
    case kOptionPseudoKey:
        return (plat::liveModifiers() & plat::PlatKeyModAlt) != 0;
    default:
        return gKeymap[c];
    }
}

int glutGetModifiers(void) { return sCallbackModifiers >= 0 ? sCallbackModifiers : 0; }

void glutIgnoreKeyRepeat(int ignore) { gIgnoreKeyRepeat = ignore != 0; }

char glutMouseIsDown(unsigned char c)
{
    if (c >= sizeof gButtonPressed)
        return 0;
    return gButtonPressed[c];
}

}  // extern "C"
