// X key events into the characters and macOS key codes the view expects.
#include "x11_internal.h"

#include <X11/keysym.h>

#include <cctype>

namespace plat {

namespace {

struct KeysymKeyCode {
    KeySym keysym;
    unsigned short keyCode;
};

// Keysyms of the unshifted key to macOS hardware key codes (US layout).
constexpr KeysymKeyCode kKeyCodes[] = {
    {XK_equal, 24},      {XK_KP_Equal, 81},   {XK_bracketright, 30}, {XK_bracketleft, 33},
    {XK_Return, 36},     {XK_apostrophe, 39}, {XK_semicolon, 41},    {XK_backslash, 42},
    {XK_comma, 43},      {XK_slash, 44},      {XK_period, 47},       {XK_Tab, 48},
    {XK_space, 49},      {XK_grave, 50},      {XK_Escape, 53},       {XK_BackSpace, 51},
    {XK_minus, 27},      {XK_KP_Enter, 76},
    {XK_F1, 122},        {XK_F2, 120},        {XK_F3, 99},           {XK_F4, 118},
    {XK_F5, 96},         {XK_F6, 97},         {XK_F7, 98},           {XK_F8, 100},
    {XK_F9, 101},        {XK_F10, 109},       {XK_F11, 103},         {XK_F12, 111},
    {XK_F13, 105},       {XK_F14, 107},       {XK_F15, 113},         {XK_F16, 106},
    {XK_F17, 64},        {XK_F18, 79},        {XK_F19, 80},          {XK_F20, 90},
    {XK_Prior, 116},     {XK_Next, 121},      {XK_Home, 115},        {XK_End, 119},
    {XK_Delete, 117},    {XK_Left, 123},      {XK_Up, 126},          {XK_Right, 124},
    {XK_Down, 125},      {XK_Help, 114},      {XK_Insert, 114},
    {XK_KP_Prior, 116},  {XK_KP_Next, 121},   {XK_KP_Home, 115},     {XK_KP_End, 119},
    {XK_KP_Delete, 117}, {XK_KP_Left, 123},   {XK_KP_Up, 126},       {XK_KP_Right, 124},
    {XK_KP_Down, 125},   {XK_KP_Insert, 114},
};

// Keys that type no character on the Mac: their characters lie in Unicode's
// private use area, which Mac OS Roman lacks.
bool isFunctionKey(KeySym keysym)
{
    if (keysym >= XK_F1 && keysym <= XK_F35)
        return true;
    if (keysym >= XK_Home && keysym <= XK_Begin) // cursor and page keys
        return true;
    if (keysym >= XK_KP_Home && keysym <= XK_KP_Delete) // keypad navigation
        return true;
    if (keysym >= XK_KP_F1 && keysym <= XK_KP_F4)
        return true;
    switch (keysym) {
    case XK_Delete: case XK_Insert: case XK_Print: case XK_Pause: case XK_Scroll_Lock:
    case XK_Sys_Req: case XK_Break: case XK_Menu: case XK_Help: case XK_Find:
    case XK_Select: case XK_Execute: case XK_Undo: case XK_Redo: case XK_Cancel:
        return true;
    default:
        return false;
    }
}

// Menu key equivalents: Command is Control, Option is Alt, Control is Super.
struct EquivalentModifier {
    unsigned xMask;
    unsigned long platformMask;
};
constexpr EquivalentModifier kEquivalentModifiers[] = {
    {ShiftMask, PlatModifierShift},
    {ControlMask, PlatModifierCommand},
    {Mod1Mask, PlatModifierOption},
    {Mod4Mask, PlatModifierControl},
};

bool isDeadKey(KeySym keysym) { return keysym >= 0xfe50 && keysym <= 0xfe8f; }

unsigned short macKeyCode(KeySym unshifted, unsigned xkeycode)
{
    for (const KeysymKeyCode& entry : kKeyCodes)
        if (entry.keysym == unshifted)
            return entry.keyCode;
    return static_cast<unsigned short>(xkeycode);
}

// The Unicode character a keysym stands for: Latin-1 keysyms are their code
// point, Unicode keysyms carry it, and the euro sign has a keysym of its own.
bool unicodeFromKeysym(KeySym keysym, unsigned* codePoint)
{
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        *codePoint = static_cast<unsigned>(keysym);
    else if ((keysym & 0xFF000000) == 0x01000000)
        *codePoint = static_cast<unsigned>(keysym & 0x00FFFFFF);
    else if (keysym == XK_EuroSign)
        *codePoint = 0x20AC;
    else
        return false;
    return true;
}

// Fills `event`'s characters from a keysym and the text Xlib gave. That text
// is in the program's locale: only an ASCII byte (control codes, Return, the
// keypad's digits) reads the same in all of them, so any other character
// comes from the keysym.
void setCharacters(PlatEvent* event, KeySym keysym, const char* text, int length)
{
    event->m_characters.clear();
    event->m_hasCharacters = false;
    if (isFunctionKey(keysym))
        return;
    if (isDeadKey(keysym)) {
        event->m_hasCharacters = true; // an empty string
        return;
    }
    unsigned codePoint;
    if (length == 1 && static_cast<unsigned char>(text[0]) < 0x80)
        codePoint = static_cast<unsigned char>(text[0]);
    else if (!unicodeFromKeysym(keysym, &codePoint))
        return;
    unsigned char byte;
    if (!macOSRomanFromUnicode(codePoint, &byte))
        return;
    event->m_characters.push_back(static_cast<char>(byte));
    event->m_hasCharacters = true;
}

} // namespace

unsigned long equivalentModifiersFromX(unsigned state)
{
    unsigned long mask = 0;
    for (const EquivalentModifier& modifier : kEquivalentModifiers)
        if (state & modifier.xMask)
            mask |= modifier.platformMask;
    return mask;
}

unsigned xModifiersFromEquivalent(unsigned long mask)
{
    unsigned state = 0;
    for (const EquivalentModifier& modifier : kEquivalentModifiers)
        if (mask & modifier.platformMask)
            state |= modifier.xMask;
    return state;
}

void translateKeyEvent(XKeyEvent* xkey, PlatEvent* event)
{
    char text[16];
    KeySym keysym = NoSymbol;
    int length = XLookupString(xkey, text, sizeof text, &keysym, nullptr);
    KeySym unshifted = XLookupKeysym(xkey, 0);
    setCharacters(event, keysym, text, length);
    event->m_keyCode = macKeyCode(unshifted, xkey->keycode);

    event->m_equivalentModifiers = equivalentModifiersFromX(xkey->state);
    event->m_equivalentKey.clear();
    if (unshifted != NoSymbol && unshifted < 0x80)
        event->m_equivalentKey.push_back(
            static_cast<char>(std::tolower(static_cast<int>(unshifted))));
}

bool isModifierOnlyKey(XKeyEvent* xkey)
{
    KeySym keysym = XLookupKeysym(xkey, 0);
    return IsModifierKey(keysym) || keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}

const char* PlatEvent::charactersInMacOSRoman() const
{
    return m_hasCharacters ? m_characters.c_str() : nullptr;
}

unsigned long PlatEvent::modifierFlags()
{
    if (!platformOpenDisplay())
        return 0;
    X11Connection& c = x11();
    Window rootReturn, childReturn;
    int rootX, rootY, x, y;
    unsigned mask = 0;
    XQueryPointer(c.display, c.root, &rootReturn, &childReturn, &rootX, &rootY, &x, &y, &mask);
    unsigned long flags = 0;
    if (mask & ShiftMask)
        flags |= PlatModifierShift;
    if (mask & ControlMask)
        flags |= PlatModifierControl;
    if (mask & Mod1Mask)
        flags |= PlatModifierOption;
    return flags;
}

} // namespace plat
