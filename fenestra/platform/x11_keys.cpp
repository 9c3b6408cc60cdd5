// X key events into key facts: the seam's key, the character, dead keys and
// compose sequences, modifiers.
#include "x11_internal.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace plat {

namespace {

struct KeysymKey {
    KeySym keysym;
    unsigned key;
};

// The seam's keys of the keysyms that are not printable ASCII or F1 to F35.
constexpr KeysymKey kKeysymKeys[] = {
    {XK_Return, PlatKeyReturn},
    {XK_Tab, PlatKeyTab},
    {XK_Escape, PlatKeyEscape},
    {XK_BackSpace, PlatKeyBackSpace},
    {XK_KP_Enter, PlatKeyKeypadEnter},
    {XK_KP_Equal, PlatKeyKeypadEqual},
    {XK_Home, PlatKeyHome},
    {XK_Left, PlatKeyLeft},
    {XK_Up, PlatKeyUp},
    {XK_Right, PlatKeyRight},
    {XK_Down, PlatKeyDown},
    {XK_Prior, PlatKeyPageUp},
    {XK_Next, PlatKeyPageDown},
    {XK_End, PlatKeyEnd},
    {XK_Begin, PlatKeyBegin},
    {XK_KP_Home, PlatKeyKeypadHome},
    {XK_KP_Left, PlatKeyKeypadLeft},
    {XK_KP_Up, PlatKeyKeypadUp},
    {XK_KP_Right, PlatKeyKeypadRight},
    {XK_KP_Down, PlatKeyKeypadDown},
    {XK_KP_Prior, PlatKeyKeypadPageUp},
    {XK_KP_Next, PlatKeyKeypadPageDown},
    {XK_KP_End, PlatKeyKeypadEnd},
    {XK_KP_Begin, PlatKeyKeypadBegin},
    {XK_KP_Insert, PlatKeyKeypadInsert},
    {XK_KP_Delete, PlatKeyKeypadDelete},
    {XK_KP_F1, PlatKeyKeypadF1},
    {XK_KP_F2, PlatKeyKeypadF1 + 1},
    {XK_KP_F3, PlatKeyKeypadF1 + 2},
    {XK_KP_F4, PlatKeyKeypadF4},
    {XK_Insert, PlatKeyInsert},
    {XK_Delete, PlatKeyDelete},
    {XK_Print, PlatKeyPrint},
    {XK_Pause, PlatKeyPause},
    {XK_Scroll_Lock, PlatKeyScrollLock},
    {XK_Sys_Req, PlatKeySysReq},
    {XK_Break, PlatKeyBreak},
    {XK_Menu, PlatKeyMenu},
    {XK_Help, PlatKeyHelp},
    {XK_Find, PlatKeyFind},
    {XK_Select, PlatKeySelect},
    {XK_Execute, PlatKeyExecute},
    {XK_Undo, PlatKeyUndo},
    {XK_Redo, PlatKeyRedo},
    {XK_Cancel, PlatKeyCancel},
    {XK_Shift_L, PlatKeyShiftLeft},
    {XK_Shift_R, PlatKeyShiftRight},
    {XK_Control_L, PlatKeyControlLeft},
    {XK_Control_R, PlatKeyControlRight},
    {XK_Alt_L, PlatKeyAltLeft},
    {XK_Alt_R, PlatKeyAltRight},
    {XK_Super_L, PlatKeySuperLeft},
    {XK_Super_R, PlatKeySuperRight},
    {XK_Caps_Lock, PlatKeyCapsLock},
    {XK_Num_Lock, PlatKeyNumLock},
};

struct XModifier {
    unsigned xMask;
    unsigned modifier;
};
constexpr XModifier kXModifiers[] = {
    {ShiftMask, PlatKeyModShift},
    {ControlMask, PlatKeyModControl},
    {Mod1Mask, PlatKeyModAlt},
    {Mod4Mask, PlatKeyModSuper},
};

bool isDeadKey(KeySym keysym) { return keysym >= 0xfe50 && keysym <= 0xfe8f; }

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

// A pressed keysym through the compose sequences: a key that begins or
// continues one types nothing yet (*inSequence), the key that ends one gives
// the composed keysym, and a key that breaks one is itself.
KeySym composedKeysym(KeySym keysym, bool *inSequence)
{
    xkb_compose_state *state = composeState();
    if (state == nullptr ||
        xkb_compose_state_feed(state, static_cast<xkb_keysym_t>(keysym)) != XKB_COMPOSE_FEED_ACCEPTED)
        return keysym;
    switch (xkb_compose_state_get_status(state)) {
    case XKB_COMPOSE_COMPOSING:
        *inSequence = true;
        return keysym;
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

// The character a keysym types, with the text Xlib gave. That text is in the
// program's locale: only an ASCII byte (control codes, Return, the keypad's
// digits) reads the same in all of them, so any other character comes from
// the keysym, through libxkbcommon's table of every keysym.
unsigned characterOf(KeySym keysym, const char *text, int length)
{
    if (length == 1 && static_cast<unsigned char>(text[0]) < 0x80)
        return static_cast<unsigned char>(text[0]);
    return xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
}

}  // namespace

unsigned keyFromKeysym(KeySym keysym)
{
    if (keysym >= 0x20 && keysym < 0x7f)
        return static_cast<unsigned>(keysym);
    if (keysym >= XK_F1 && keysym <= XK_F35)
        return PlatKeyF1 + static_cast<unsigned>(keysym - XK_F1);
    for (const KeysymKey &entry : kKeysymKeys)
        if (entry.keysym == keysym)
            return entry.key;
    return IsModifierKey(keysym) ? PlatKeyOtherModifier : PlatKeyNone;
}

unsigned char keyCodeForKeysym(unsigned long keysym) { return keyCodeForKey(keyFromKeysym(keysym)); }

unsigned modifiersFromX(unsigned state)
{
    unsigned modifiers = 0;
    for (const XModifier &entry : kXModifiers)
        if (state & entry.xMask)
            modifiers |= entry.modifier;
    return modifiers;
}

unsigned xModifiersFromKeyboard(unsigned modifiers)
{
    unsigned state = 0;
    for (const XModifier &entry : kXModifiers)
        if (modifiers & entry.modifier)
            state |= entry.xMask;
    return state;
}

PlatKeyFact translateKey(XKeyEvent *xkey)
{
    PlatKeyFact fact;
    char text[16];
    KeySym keysym = NoSymbol;
    int length = XLookupString(xkey, text, sizeof text, &keysym, nullptr);
    fact.down = xkey->type == KeyPress;
    fact.dead = isDeadKey(keysym);
    if (fact.down) {
        KeySym composed = composedKeysym(keysym, &fact.dead);
        if (composed != keysym) {
            keysym = composed;
            length = 0;  // Xlib's text was the key's own
        }
    }
    fact.key = keyFromKeysym(XLookupKeysym(xkey, 0));
    fact.symbol = keyFromKeysym(keysym);
    fact.character = characterOf(keysym, text, length);
    fact.scancode = xkey->keycode;
    fact.modifiers = modifiersFromX(xkey->state);
    fact.point = {static_cast<double>(xkey->x), static_cast<double>(xkey->y)};
    return fact;
}

bool platformQueryModifiers(unsigned *modifiers)
{
    if (!platformOpenDisplay())
        return false;
    X11State &c = x11();
    Window rootReturn, childReturn;
    int rootX, rootY, x, y;
    unsigned mask = 0;
    XQueryPointer(c.display, c.root, &rootReturn, &childReturn, &rootX, &rootY, &x, &y, &mask);
    *modifiers = modifiersFromX(mask);
    return true;
}

}  // namespace plat
