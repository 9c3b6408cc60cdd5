// Key messages into key facts: the seam's key from the virtual key and the
// scancode, the character through ToUnicode (dead keys and surrogate pairs
// too), modifiers.
#include "win32_internal.h"

namespace plat {

namespace {

struct VirtualKey {
    UINT vk;
    unsigned key;
};

// The seam's keys of the virtual keys that are not printable or F1 to F24.
// The navigation keys of the keypad come without the extended flag; their
// twins between the main keys and the keypad come with it.
constexpr VirtualKey kVirtualKeys[] = {
    {VK_RETURN, PlatKeyReturn},   {VK_TAB, PlatKeyTab},           {VK_ESCAPE, PlatKeyEscape},
    {VK_BACK, PlatKeyBackSpace},  {VK_HOME, PlatKeyHome},         {VK_LEFT, PlatKeyLeft},
    {VK_UP, PlatKeyUp},           {VK_RIGHT, PlatKeyRight},       {VK_DOWN, PlatKeyDown},
    {VK_PRIOR, PlatKeyPageUp},    {VK_NEXT, PlatKeyPageDown},     {VK_END, PlatKeyEnd},
    {VK_INSERT, PlatKeyInsert},   {VK_DELETE, PlatKeyDelete},     {VK_SNAPSHOT, PlatKeyPrint},
    {VK_PAUSE, PlatKeyPause},     {VK_SCROLL, PlatKeyScrollLock}, {VK_CANCEL, PlatKeyBreak},
    {VK_APPS, PlatKeyMenu},       {VK_HELP, PlatKeyHelp},         {VK_SELECT, PlatKeySelect},
    {VK_EXECUTE, PlatKeyExecute}, {VK_CAPITAL, PlatKeyCapsLock},  {VK_NUMLOCK, PlatKeyNumLock},
    {VK_LWIN, PlatKeySuperLeft},  {VK_RWIN, PlatKeySuperRight},
};

// The keypad's keys without the extended flag, and the key each is when Num Lock is off.
constexpr VirtualKey kKeypadKeys[] = {
    {VK_INSERT, PlatKeyKeypadInsert}, {VK_DELETE, PlatKeyKeypadDelete}, {VK_HOME, PlatKeyKeypadHome},
    {VK_END, PlatKeyKeypadEnd},       {VK_PRIOR, PlatKeyKeypadPageUp},  {VK_NEXT, PlatKeyKeypadPageDown},
    {VK_LEFT, PlatKeyKeypadLeft},     {VK_RIGHT, PlatKeyKeypadRight},   {VK_UP, PlatKeyKeypadUp},
    {VK_DOWN, PlatKeyKeypadDown},     {VK_CLEAR, PlatKeyKeypadBegin},
};

// The keypad's digits with Num Lock on, in the order of VK_NUMPAD0 to VK_NUMPAD9.
constexpr unsigned kKeypadDigitKeys[10] = {
    PlatKeyKeypadInsert, PlatKeyKeypadEnd,   PlatKeyKeypadDown, PlatKeyKeypadPageDown, PlatKeyKeypadLeft,
    PlatKeyKeypadBegin,  PlatKeyKeypadRight, PlatKeyKeypadHome, PlatKeyKeypadUp,       PlatKeyKeypadPageUp,
};

unsigned lookUp(const VirtualKey *table, size_t count, UINT vk)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].vk == vk)
            return table[i].key;
    return PlatKeyNone;
}

// Left and right modifiers: Shift by its scancode, Control and Alt by the extended flag.
unsigned modifierKey(UINT vk, unsigned scancode, bool extended)
{
    switch (vk) {
    case VK_SHIFT:
        return MapVirtualKeyW(scancode, MAPVK_VSC_TO_VK_EX) == VK_RSHIFT ? PlatKeyShiftRight : PlatKeyShiftLeft;
    case VK_CONTROL:
        return extended ? PlatKeyControlRight : PlatKeyControlLeft;
    case VK_MENU:
        return extended ? PlatKeyAltRight : PlatKeyAltLeft;
    default:
        return PlatKeyNone;
    }
}

// The key's printable ASCII without modifiers ('a' for the A key, '=' for its
// key), or none.
unsigned unmodifiedCharacter(UINT vk)
{
    const UINT mapped = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0x7fffffff;  // the top bit marks a dead key
    if (mapped >= 'A' && mapped <= 'Z')
        return mapped - 'A' + 'a';
    return mapped >= 0x20 && mapped < 0x7f ? mapped : PlatKeyNone;
}

// The seam's key and its symbol with the modifiers held (a keypad digit, an arrow).
void keyOf(UINT vk, unsigned scancode, bool extended, PlatKeyFact *fact)
{
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        fact->key = kKeypadDigitKeys[vk - VK_NUMPAD0];
        fact->symbol = '0' + (vk - VK_NUMPAD0);
        return;
    }
    const struct {
        UINT vk;
        unsigned symbol;
    } operators[] = {{VK_MULTIPLY, '*'}, {VK_ADD, '+'}, {VK_SUBTRACT, '-'}, {VK_DIVIDE, '/'}, {VK_DECIMAL, '.'}};
    for (const auto &entry : operators)
        if (entry.vk == vk) {
            fact->key = vk == VK_DECIMAL ? PlatKeyKeypadDelete : entry.symbol;
            fact->symbol = entry.symbol;
            return;
        }
    if (vk == VK_RETURN && extended)
        fact->key = PlatKeyKeypadEnter;
    else if (!extended && lookUp(kKeypadKeys, sizeof kKeypadKeys / sizeof *kKeypadKeys, vk) != PlatKeyNone)
        fact->key = lookUp(kKeypadKeys, sizeof kKeypadKeys / sizeof *kKeypadKeys, vk);
    else if (vk >= VK_F1 && vk <= VK_F24)
        fact->key = PlatKeyF1 + (vk - VK_F1);
    else if (modifierKey(vk, scancode, extended) != PlatKeyNone)
        fact->key = modifierKey(vk, scancode, extended);
    else if (lookUp(kVirtualKeys, sizeof kVirtualKeys / sizeof *kVirtualKeys, vk) != PlatKeyNone)
        fact->key = lookUp(kVirtualKeys, sizeof kVirtualKeys / sizeof *kVirtualKeys, vk);
    else
        fact->key = unmodifiedCharacter(vk);
    fact->symbol = fact->key;
}

// The character of a press, as the keyboard's layout types it now: dead keys
// keep their state for the next key, as Windows' own translation does.
unsigned characterOfPress(UINT vk, unsigned scancode, bool *dead)
{
    BYTE state[256];
    if (!GetKeyboardState(state))
        return 0;
    wchar_t units[8];
    const int count = ToUnicode(vk, scancode, state, units, 8, 0);
    *dead = count < 0;
    if (count <= 0)
        return 0;
    // A dead key that completes nothing gives its own character before the
    // key's: the key delivers itself, the last character (a surrogate pair joined).
    const unsigned last = units[count - 1];
    const unsigned before = count >= 2 ? units[count - 2] : 0;
    if (last >= 0xdc00 && last < 0xe000 && before >= 0xd800 && before < 0xdc00)
        return 0x10000 + ((before - 0xd800) << 10) + (last - 0xdc00u);
    return last;
}

// The seam's modifiers from a test of a virtual key held.
template <typename Held>
unsigned modifiersFrom(Held held)
{
    return (held(VK_SHIFT) ? PlatKeyModShift : 0u) | (held(VK_CONTROL) ? PlatKeyModControl : 0u) |
           (held(VK_MENU) ? PlatKeyModAlt : 0u) | (held(VK_LWIN) || held(VK_RWIN) ? PlatKeyModSuper : 0u);
}

}  // namespace

// As the message being handled saw them.
unsigned modifiersHeldNow()
{
    return modifiersFrom([](int vk) { return (GetKeyState(vk) & 0x8000) != 0; });
}

bool translateKey(UINT message, WPARAM wParam, LPARAM lParam, PlatKeyFact *fact)
{
    const UINT vk = static_cast<UINT>(wParam);
    const unsigned scancode = (static_cast<unsigned>(lParam) >> 16) & 0xff;
    const bool extended = (lParam & (1 << 24)) != 0;
    fact->down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    fact->scancode = scancode | (extended ? 0x100u : 0u);
    fact->modifiers = modifiersHeldNow();
    keyOf(vk, scancode, extended, fact);
    std::map<unsigned, unsigned> &held = win32().heldCharacters;
    if (fact->down) {
        fact->character = characterOfPress(vk, scancode, &fact->dead);
        held[fact->scancode] = fact->character;
    } else {
        // A release types nothing new: it carries what its press typed.
        auto found = held.find(fact->scancode);
        fact->character = found != held.end() ? found->second : 0;
        if (found != held.end())
            held.erase(found);
    }
    // The symbol a printable character gives (Shift's capital); Control's
    // control codes leave it the key's own, as on X.
    if (fact->character >= 0x20 && fact->character < 0x7f && fact->key < 0x80)
        fact->symbol = fact->character;
    return fact->key != PlatKeyNone || fact->character != 0 || fact->dead;
}

bool platformQueryModifiers(unsigned *modifiers)
{
    *modifiers = modifiersFrom([](int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; });
    return true;
}

}  // namespace plat
