// The application menu "The MiniMenu" and its key equivalents.
#include "internal.h"

#include <cctype>

using namespace fenestra;
using plat::PlatApplication;
using plat::PlatMenu;
using plat::PlatMenuItem;

namespace fenestra {

// Looks one level down: an item placed directly on the given menu is skipped, and so is anything
// in a submenu's own submenus. The first match in menu order wins. The key is compared as it
// stands, so callers pass the lower-case character that the items store.
PlatMenuItem *keyEquivalentItem(const PlatMenu *menu, char key, unsigned long modifiers)
{
    const unsigned long deviceIndependent =
        plat::PlatModifierShift | plat::PlatModifierControl | plat::PlatModifierOption | plat::PlatModifierCommand;
    if (menu == nullptr || key == 0)
        return nullptr;
    for (PlatMenuItem *holder : menu->items()) {
        if (holder->submenu() == nullptr)
            continue;
        // The modifiers must match exactly once bits outside the four menu modifiers are masked
        // off. Command with Option gives 0x180000, which finds "Hide others" and not "Hide"
        // (0x100000); adding Shift finds nothing.
        for (PlatMenuItem *item : holder->submenu()->items())
            if (item->action() != nullptr && item->keyEquivalent() == std::string(1, key) &&
                item->keyEquivalentModifierMask() == (modifiers & deviceIndependent))
                return item;
    }
    return nullptr;
}

}  // namespace fenestra

namespace plat {

std::string keyEquivalentText(const PlatMenuItem *item)
{
    if (item->keyEquivalent().empty())
        return "";
    // Named by the keys that press them: Command is Ctrl, Option Alt, Control Super.
    std::string text;
    unsigned long mask = item->keyEquivalentModifierMask();
    if (mask & PlatModifierCommand)
        text += "Ctrl+";
    if (mask & PlatModifierOption)
        text += "Alt+";
    if (mask & PlatModifierControl)
        text += "Super+";
    if (mask & PlatModifierShift)
        text += "Shift+";
    for (char ch : item->keyEquivalent())
        text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    return text;
}

bool PlatApplication::performKeyEquivalent(const PlatKey &key)
{
    PlatMenuItem *item = keyEquivalentItem(m_mainMenu, key.equivalentKey, key.modifiers);
    if (item == nullptr)
        return false;
    (this->*item->action())(item);
    // The action is a member pointer called on this object, so the virtual terminate reaches a
    // subclass's override.
    return true;
}

}  // namespace plat

extern "C" void CreateMenu(void)
{
    PlatMenu *mainMenu = new PlatMenu("");
    // NSApp must already be set. The menu is stored by pointer, so items added below still appear
    // in it.
    NSApp->setMainMenu(mainMenu);

    PlatMenu *miniMenu = new PlatMenu("The MiniMenu");
    struct MenuEntry {
        const char *title;
        plat::PlatAction action;
        const char *key;
        unsigned long mask;
    };
    const MenuEntry items[] = {
        {"Hide", &PlatApplication::hide, "h", plat::PlatModifierCommand},
        {"Hide others", &PlatApplication::hideOtherApplications, "h",
         plat::PlatModifierCommand | plat::PlatModifierOption},
        {"Show all", &PlatApplication::unhideAllApplications, "h",
         plat::PlatModifierCommand | plat::PlatModifierControl},
        {"Quit", &PlatApplication::terminate, "q", plat::PlatModifierCommand},
    };
    for (const MenuEntry &entry : items) {
        PlatMenuItem *item = new PlatMenuItem(entry.title, entry.action, entry.key);
        item->setKeyEquivalentModifierMask(entry.mask);
        miniMenu->addItem(item);
    }

    // The holder has no action of its own; it exists because key equivalents are searched only
    // inside submenus.
    PlatMenuItem *holder = new PlatMenuItem("", nullptr, "");
    holder->setSubmenu(miniMenu);
    mainMenu->addItem(holder);
}
