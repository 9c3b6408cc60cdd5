// Key facts into finished keys: which keys type a character, the codes of
// those that do not, the menu's meaning of the modifiers. The same for every
// backend.
#include "objects.h"

#include <cctype>

namespace plat {

namespace {

struct KeyCode {
    unsigned key;
    unsigned char code;
};

// What the keys that type no character deliver, by their symbol without
// modifiers: the layer's fixed codes (F1 to F7 are 1 to 7, the arrows 28 to
// 31, F8 and up the numbers programs written for this layer know them by).
constexpr KeyCode kKeyCodes[] = {
    {'=', 61},
    {PlatKeyKeypadEqual, 61},
    {']', 93},
    {'[', 91},
    {PlatKeyReturn, 13},
    {'\'', 39},
    {';', 59},
    {'\\', 92},
    {',', 44},
    {'/', 47},
    {'.', 46},
    {PlatKeyTab, 9},
    {' ', 32},
    {'`', 96},
    {PlatKeyEscape, 27},
    {PlatKeyBackSpace, 51},
    {'-', 27},
    {PlatKeyKeypadEnter, 76},
    {PlatKeyF1, 1},
    {PlatKeyF1 + 1, 2},
    {PlatKeyF1 + 2, 3},
    {PlatKeyF1 + 3, 4},
    {PlatKeyF1 + 4, 5},
    {PlatKeyF1 + 5, 6},
    {PlatKeyF1 + 6, 7},
    {PlatKeyF1 + 7, 100},
    {PlatKeyF1 + 8, 101},
    {PlatKeyF1 + 9, 109},
    {PlatKeyF1 + 10, 103},
    {PlatKeyF1 + 11, 111},
    {PlatKeyF1 + 12, 105},
    {PlatKeyF1 + 13, 107},
    {PlatKeyF1 + 14, 113},
    {PlatKeyF1 + 15, 106},
    {PlatKeyF1 + 16, 64},
    {PlatKeyF1 + 17, 79},
    {PlatKeyF1 + 18, 80},
    {PlatKeyF1 + 19, 90},
    {PlatKeyPageUp, 22},
    {PlatKeyPageDown, 23},
    {PlatKeyHome, 24},
    {PlatKeyEnd, 25},
    {PlatKeyDelete, 26},
    {PlatKeyLeft, 28},
    {PlatKeyUp, 29},
    {PlatKeyRight, 30},
    {PlatKeyDown, 31},
    {PlatKeyHelp, 114},
    {PlatKeyInsert, 114},
    {PlatKeyKeypadPageUp, 22},
    {PlatKeyKeypadPageDown, 23},
    {PlatKeyKeypadHome, 24},
    {PlatKeyKeypadEnd, 25},
    {PlatKeyKeypadDelete, 26},
    {PlatKeyKeypadLeft, 28},
    {PlatKeyKeypadUp, 29},
    {PlatKeyKeypadRight, 30},
    {PlatKeyKeypadDown, 31},
    {PlatKeyKeypadInsert, 114},
};

// Function, navigation and editing keys type no character: they deliver their
// code from the table even where the window system gives them text.
bool isFunctionKey(unsigned key) { return key >= PlatKeyF1 && key <= PlatKeyLastFunction; }

bool isModifierKey(unsigned key) { return key > PlatKeyLastFunction && key <= PlatKeyLastModifier; }

// Menu key equivalents: Command is Control, Option is Alt, Control is Super.
struct MenuModifier {
    unsigned keyboard;
    unsigned long menu;
};
constexpr MenuModifier kMenuModifiers[] = {
    {PlatKeyModShift, PlatModifierShift},
    {PlatKeyModControl, PlatModifierCommand},
    {PlatKeyModAlt, PlatModifierOption},
    {PlatKeyModSuper, PlatModifierControl},
};

unsigned sLastKeyModifiers = 0;

// The GLUT_KEY_ codes, by the key's symbol with its modifiers (a keypad key
// typing a digit has none).
constexpr KeyCode kSpecialCodes[] = {
    {PlatKeyLeft, GLUT_KEY_LEFT},
    {PlatKeyKeypadLeft, GLUT_KEY_LEFT},
    {PlatKeyUp, GLUT_KEY_UP},
    {PlatKeyKeypadUp, GLUT_KEY_UP},
    {PlatKeyRight, GLUT_KEY_RIGHT},
    {PlatKeyKeypadRight, GLUT_KEY_RIGHT},
    {PlatKeyDown, GLUT_KEY_DOWN},
    {PlatKeyKeypadDown, GLUT_KEY_DOWN},
    {PlatKeyPageUp, GLUT_KEY_PAGE_UP},
    {PlatKeyKeypadPageUp, GLUT_KEY_PAGE_UP},
    {PlatKeyPageDown, GLUT_KEY_PAGE_DOWN},
    {PlatKeyKeypadPageDown, GLUT_KEY_PAGE_DOWN},
    {PlatKeyHome, GLUT_KEY_HOME},
    {PlatKeyKeypadHome, GLUT_KEY_HOME},
    {PlatKeyEnd, GLUT_KEY_END},
    {PlatKeyKeypadEnd, GLUT_KEY_END},
    {PlatKeyInsert, GLUT_KEY_INSERT},
    {PlatKeyKeypadInsert, GLUT_KEY_INSERT},
};

int specialCode(unsigned symbol)
{
    if (symbol >= PlatKeyF1 && symbol < PlatKeyF1 + 12)
        return GLUT_KEY_F1 + static_cast<int>(symbol - PlatKeyF1);
    for (const KeyCode &entry : kSpecialCodes)
        if (entry.key == symbol)
            return entry.code;
    return 0;
}

}  // namespace

unsigned char keyCodeForKey(unsigned key)
{
    for (const KeyCode &entry : kKeyCodes)
        if (entry.key == key)
            return entry.code;
    return 0;
}

unsigned long menuModifiers(unsigned keyboard)
{
    unsigned long mask = 0;
    for (const MenuModifier &modifier : kMenuModifiers)
        if (keyboard & modifier.keyboard)
            mask |= modifier.menu;
    return mask;
}

unsigned keyboardModifiers(unsigned long menuMask)
{
    unsigned keyboard = 0;
    for (const MenuModifier &modifier : kMenuModifiers)
        if (menuMask & modifier.menu)
            keyboard |= modifier.keyboard;
    return keyboard;
}

PlatKey finishedKey(const PlatKeyFact &fact)
{
    sLastKeyModifiers = fact.modifiers;
    PlatKey key;
    if (!isFunctionKey(fact.symbol)) {
        key.hasCharacter = fact.dead || fact.character != 0;
        key.character = fact.dead ? 0 : fact.character;  // a dead key types nothing yet
    }
    unsigned char code = keyCodeForKey(fact.key);
    // A key the table lacks delivers its own number's low 8 bits.
    key.code = code != 0 ? code : static_cast<unsigned char>(fact.scancode & 0xFF);
    key.modifierOnly = isModifierKey(fact.key);
    key.modifiers = menuModifiers(fact.modifiers);
    if (fact.key != PlatKeyNone && fact.key < 0x80)
        key.equivalentKey = static_cast<char>(std::tolower(static_cast<int>(fact.key)));
    key.physicalKey = fact.scancode;
    key.special = specialCode(fact.symbol);
    return key;
}

unsigned liveModifiers()
{
    unsigned modifiers = 0;
    if (platformCapabilities().queriesModifiers && platformQueryModifiers(&modifiers))
        return modifiers;
    return sLastKeyModifiers;
}

}  // namespace plat
