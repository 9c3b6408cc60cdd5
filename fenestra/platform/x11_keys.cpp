// X key events into finished keys: character, code, modifiers.
#include "x11_internal.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cctype>
#include <cstdlib>

namespace plat {

namespace {

struct KeysymCode {
    KeySym keysym;
    unsigned char code;
};

// What the keys that type no character deliver, by their unshifted keysym:
// the layer's fixed codes (F1 to F7 are 1 to 7, the arrows 28 to 31, F8 and
// up the numbers programs written for this layer know them by).
constexpr KeysymCode kKeyCodes[] = {
    {XK_equal, 61},       {XK_KP_Equal, 61},   {XK_bracketright, 93},
    {XK_bracketleft, 91}, {XK_Return, 13},     {XK_apostrophe, 39},
    {XK_semicolon, 59},   {XK_backslash, 92},  {XK_comma, 44},
    {XK_slash, 47},       {XK_period, 46},     {XK_Tab, 9},
    {XK_space, 32},       {XK_grave, 96},      {XK_Escape, 27},
    {XK_BackSpace, 51},   {XK_minus, 27},      {XK_KP_Enter, 76},
    {XK_F1, 1},           {XK_F2, 2},          {XK_F3, 3},
    {XK_F4, 4},           {XK_F5, 5},          {XK_F6, 6},
    {XK_F7, 7},           {XK_F8, 100},        {XK_F9, 101},
    {XK_F10, 109},        {XK_F11, 103},       {XK_F12, 111},
    {XK_F13, 105},        {XK_F14, 107},       {XK_F15, 113},
    {XK_F16, 106},        {XK_F17, 64},        {XK_F18, 79},
    {XK_F19, 80},         {XK_F20, 90},        {XK_Prior, 22},
    {XK_Next, 23},        {XK_Home, 24},       {XK_End, 25},
    {XK_Delete, 26},      {XK_Left, 28},       {XK_Up, 29},
    {XK_Right, 30},       {XK_Down, 31},       {XK_Help, 114},
    {XK_Insert, 114},     {XK_KP_Prior, 22},   {XK_KP_Next, 23},
    {XK_KP_Home, 24},     {XK_KP_End, 25},     {XK_KP_Delete, 26},
    {XK_KP_Left, 28},     {XK_KP_Up, 29},      {XK_KP_Right, 30},
    {XK_KP_Down, 31},     {XK_KP_Insert, 114},
};

// Function, navigation and editing keys type no character: they deliver
// their code from the table even where X gives them text.
bool isFunctionKey(KeySym keysym)
{
    if (keysym >= XK_F1 && keysym <= XK_F35)
        return true;
    if (keysym >= XK_Home && keysym <= XK_Begin)  // cursor and page keys
        return true;
    if (keysym >= XK_KP_Home && keysym <= XK_KP_Delete)  // keypad navigation
        return true;
    if (keysym >= XK_KP_F1 && keysym <= XK_KP_F4)
        return true;
    switch (keysym) {
    case XK_Delete:
    case XK_Insert:
    case XK_Print:
    case XK_Pause:
    case XK_Scroll_Lock:
    case XK_Sys_Req:
    case XK_Break:
    case XK_Menu:
    case XK_Help:
    case XK_Find:
    case XK_Select:
    case XK_Execute:
    case XK_Undo:
    case XK_Redo:
    case XK_Cancel:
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

// The character of a keysym and the text Xlib gave. That text is in the
// program's locale: only an ASCII byte (control codes, Return, the keypad's
// digits) reads the same in all of them, so any other character comes from
// the keysym, through libxkbcommon's table of every keysym.
void setCharacter(PlatKey *key, KeySym keysym, const char *text, int length)
{
    if (isFunctionKey(keysym))
        return;
    if (isDeadKey(keysym)) {
        key->hasCharacter = true;  // nothing typed yet
        key->character = 0;
        return;
    }
    if (length == 1 && static_cast<unsigned char>(text[0]) < 0x80) {
        key->character = static_cast<unsigned char>(text[0]);
        key->hasCharacter = true;
        return;
    }
    key->character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
    key->hasCharacter = key->character != 0;
}

// The locale the user types in, as an input method reads it from the environment.
const char *composeLocale()
{
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return "C";
}

// The compose state of the locale's table, made at the first key; null when
// the locale has no table (dead keys then type nothing, and the next key itself).
xkb_compose_state *composeState()
{
    X11State &c = x11();
    if (c.composeTried)
        return c.compose;
    c.composeTried = true;
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context == nullptr)
        return nullptr;
    xkb_compose_table *table =
        xkb_compose_table_new_from_locale(context, composeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (table != nullptr)
        c.compose = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
    xkb_compose_table_unref(table);
    xkb_context_unref(context);
    return c.compose;
}

// A pressed keysym through the dead-key sequences: a key that continues one
// is a dead key too, the key that ends one gives the composed keysym, and a
// key that breaks one is itself.
KeySym composedKeysym(KeySym keysym)
{
    xkb_compose_state *state = composeState();
    if (state == nullptr ||
        xkb_compose_state_feed(state, static_cast<xkb_keysym_t>(keysym)) != XKB_COMPOSE_FEED_ACCEPTED)
        return keysym;
    switch (xkb_compose_state_get_status(state)) {
    case XKB_COMPOSE_COMPOSING:
        return XK_dead_grave;  // any dead keysym: nothing typed yet
    case XKB_COMPOSE_COMPOSED: {
        KeySym composed = xkb_compose_state_get_one_sym(state);
        xkb_compose_state_reset(state);
        return composed != NoSymbol ? composed : keysym;
    }
    case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(state);
        return keysym;
    default:
        return keysym;
    }
}

bool isModifierKeysym(KeySym keysym)
{
    return IsModifierKey(keysym) || keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}

}  // namespace

unsigned char keyCodeForKeysym(KeySym keysym)
{
    for (const KeysymCode &entry : kKeyCodes)
        if (entry.keysym == keysym)
            return entry.code;
    return 0;
}

unsigned long equivalentModifiersFromX(unsigned state)
{
    unsigned long mask = 0;
    for (const EquivalentModifier &modifier : kEquivalentModifiers)
        if (state & modifier.xMask)
            mask |= modifier.platformMask;
    return mask;
}

unsigned xModifiersFromEquivalent(unsigned long mask)
{
    unsigned state = 0;
    for (const EquivalentModifier &modifier : kEquivalentModifiers)
        if (mask & modifier.platformMask)
            state |= modifier.xMask;
    return state;
}

PlatKey translateKey(XKeyEvent *xkey)
{
    PlatKey key;
    char text[16];
    KeySym keysym = NoSymbol;
    int length = XLookupString(xkey, text, sizeof text, &keysym, nullptr);
    KeySym unshifted = XLookupKeysym(xkey, 0);
    if (xkey->type == KeyPress) {
        KeySym composed = composedKeysym(keysym);
        if (composed != keysym) {
            keysym = composed;
            length = 0;  // Xlib's text was the key's own
        }
    }
    setCharacter(&key, keysym, text, length);
    unsigned char code = keyCodeForKeysym(unshifted);
    // A key the table lacks delivers its own number's low 8 bits.
    key.code = code != 0 ? code : static_cast<unsigned char>(xkey->keycode & 0xFF);
    key.modifierOnly = isModifierKeysym(unshifted);
    key.modifiers = equivalentModifiersFromX(xkey->state);
    if (unshifted != NoSymbol && unshifted < 0x80)
        key.equivalentKey = static_cast<char>(std::tolower(static_cast<int>(unshifted)));
    key.physicalKey = xkey->keycode;
    return key;
}

unsigned long currentModifierFlags()
{
    if (!platformOpenDisplay())
        return 0;
    X11State &c = x11();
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

}  // namespace plat
