// Keyboard and mouse events into callbacks, key and button tables.
#include "internal.h"

using namespace fenestra;

namespace {

struct VirtualKeyCode {
    unsigned short virtualKey;
    unsigned char delivered;
};

// macOS hardware key codes of the keys whose characters give no code.
constexpr VirtualKeyCode kVirtualKeyTable[] = {
    {24, 61},  {81, 61},  {30, 93},  {33, 91},  {36, 13},  {39, 39},  {41, 59},  {42, 92},
    {43, 44},  {44, 47},  {47, 46},  {48, 9},   {49, 32},  {50, 96},  {53, 27},  {122, 1},
    {120, 2},  {99, 3},   {118, 4},  {96, 5},   {97, 6},   {98, 7},   {116, 22}, {121, 23},
    {115, 24}, {119, 25}, {117, 26}, {123, 28}, {126, 29}, {124, 30}, {125, 31},
};

constexpr unsigned char kShiftPseudoKey = 19;
constexpr unsigned char kControlPseudoKey = 20;
constexpr unsigned char kOptionPseudoKey = 21;

// View coordinates of a mouse event, truncated toward zero.
void viewLocation(NanoView* view, plat::PlatEvent* event, int* x, int* y)
{
    FNPoint point = view->convertPointFromWindow(event->locationInWindow());
    *x = static_cast<int>(point.x);
    *y = static_cast<int>(point.y);
}

} // namespace

namespace fenestra {

unsigned char keyCodeFromVirtualKey(unsigned short virtualKeyCode)
{
    for (const VirtualKeyCode& entry : kVirtualKeyTable)
        if (entry.virtualKey == virtualKeyCode)
            return entry.delivered;
    return static_cast<unsigned char>(virtualKeyCode & 0xFF);
}

void doKeyboardEvent(plat::PlatEvent* event, void (*callback)(unsigned char, int, int),
                     int keyMapValue)
{
    theView->m_context->makeCurrentContext();
    const char* characters = event->charactersInMacOSRoman();
    FNPoint location = event->locationInWindow();
    int x = static_cast<int>(location.x);
    int y = static_cast<int>(location.y);
    unsigned char code = characters != nullptr
                             ? static_cast<unsigned char>(characters[0])
                             : keyCodeFromVirtualKey(event->keyCode());
    if (callback != nullptr)
        callback(code, x, y);
    gKeymap[code] = static_cast<char>(keyMapValue);
}

void NanoView::keyDown(plat::PlatEvent* event) { doKeyboardEvent(event, gKey, 1); }

void NanoView::keyUp(plat::PlatEvent* event) { doKeyboardEvent(event, gKeyUp, 0); }

void NanoView::mouseDown(plat::PlatEvent* event)
{
    m_context->makeCurrentContext();
    gButtonPressed[0] = 1;
    int x, y;
    viewLocation(this, event, &x, &y);
    if (gMouseFunc != nullptr)
        gMouseFunc(0, 0, x, y);
}

void NanoView::mouseUp(plat::PlatEvent* event)
{
    m_context->makeCurrentContext();
    gButtonPressed[0] = 0;
    int x, y;
    viewLocation(this, event, &x, &y);
    if (gMouseFunc != nullptr)
        gMouseFunc(0, 1, x, y);
}

void NanoView::mouseDragged(plat::PlatEvent* event)
{
    m_context->makeCurrentContext();
    int x, y;
    viewLocation(this, event, &x, &y);
    if (gMouseDragged != nullptr)
        gMouseDragged(x, y);
}

void NanoView::mouseMoved(plat::PlatEvent* event)
{
    m_context->makeCurrentContext();
    gMousePosition = event->locationInWindow();
    int x, y;
    viewLocation(this, event, &x, &y);
    if (gMouseMoved != nullptr)
        gMouseMoved(x, y);
}

bool NanoView::acceptsFirstResponder() { return true; }

bool NanoView::becomeFirstResponder() { return true; }

bool NanoView::resignFirstResponder() { return true; }

bool NanoView::isFlipped() { return true; }

} // namespace fenestra

extern "C" {

char glutKeyIsDown(unsigned char c)
{
    unsigned long flags;
    switch (c) {
    case kShiftPseudoKey:
        flags = plat::PlatEvent::modifierFlags();
        return (flags & plat::PlatModifierShift) != 0;
    case kControlPseudoKey:
        flags = plat::PlatEvent::modifierFlags();
        return (flags & plat::PlatModifierControl) != 0;
    case kOptionPseudoKey:
        flags = plat::PlatEvent::modifierFlags();
        return (flags & plat::PlatModifierOption) != 0;
    default:
        return gKeymap[c];
    }
}

char glutMouseIsDown(unsigned char c)
{
    if (c >= sizeof gButtonPressed)
        return 0;
    return gButtonPressed[c];
}

} // extern "C"
