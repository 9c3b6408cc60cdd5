// The program's own menus (glutCreateMenu and the rest): popups on the
// buttons they are attached to, through the application menu's popup.
#include "internal.h"

#include <memory>
#include <string>
#include <vector>

using namespace fenestra;

namespace {

struct MenuEntry {
    std::string label;
    int value;
    int submenu;  // a menu's number, 0 for a plain entry
};

struct UserMenu {
    void (*func)(int value);
    std::vector<MenuEntry> entries;
    bool destroyed;
};

std::vector<UserMenu> sMenus;  // number n at index n - 1
int sCurrentMenu = 0;
int sAttached[3] = {0, 0, 0};  // the menu on the left, middle and right button, 0 for none

// The items of the popup open now, and what each stands for.
std::vector<std::unique_ptr<plat::PlatMenuItem>> sShownItems;
std::vector<std::pair<int, int>> sShownChoices;  // menu number and value, 0 and 0 for a submenu's label

// Submenus deeper than this, a menu inside itself and items beyond the last
// are not shown: a popup no screen holds helps nobody.
constexpr int kDeepestSubmenu = 8;
constexpr size_t kMostShownItems = 256;

UserMenu *menuNumbered(int number)
{
    if (number < 1 || static_cast<size_t>(number) > sMenus.size() || sMenus[static_cast<size_t>(number) - 1].destroyed)
        return nullptr;
    return &sMenus[static_cast<size_t>(number) - 1];
}

void chooseShownItem(const plat::PlatMenuItem *item)
{
    for (size_t i = 0; i < sShownItems.size(); ++i) {
        if (sShownItems[i].get() != item)
            continue;
        UserMenu *menu = menuNumbered(sShownChoices[i].first);
        if (menu == nullptr || menu->func == nullptr)
            return;
        makeWindowContextCurrent();
        menu->func(sShownChoices[i].second);
        wakeLoopIfStopped();
        return;
    }
}

// A menu's entries as popup items; a submenu's follow its label, indented.
// `path` holds the menus the entries are shown inside.
void addShownItems(int number, std::vector<int> *path)
{
    UserMenu *menu = menuNumbered(number);
    if (menu == nullptr || path->size() > kDeepestSubmenu)
        return;
    for (int outer : *path)
        if (outer == number)
            return;
    path->push_back(number);
    const std::string indent((path->size() - 1) * 2, ' ');
    for (const MenuEntry &entry : menu->entries) {
        if (sShownItems.size() >= kMostShownItems)
            break;
        auto item = std::make_unique<plat::PlatMenuItem>(indent + entry.label, nullptr, "");
        if (entry.submenu == 0)
            item->setCallback(chooseShownItem);
        sShownItems.push_back(std::move(item));
        sShownChoices.emplace_back(entry.submenu == 0 ? number : 0, entry.value);
        if (entry.submenu != 0)
            addShownItems(entry.submenu, path);
    }
    path->pop_back();
}

bool isMenuButton(int button) { return button >= GLUT_LEFT_BUTTON && button <= GLUT_RIGHT_BUTTON; }

}  // namespace

namespace fenestra {

bool openAttachedMenu(int button, plat::PlatWindow *window)
{
    if (!isMenuButton(button) || menuNumbered(sAttached[button]) == nullptr)
        return false;
    sShownItems.clear();
    sShownChoices.clear();
    std::vector<int> path;
    addShownItems(sAttached[button], &path);
    std::vector<plat::PlatMenuItem *> items;
    for (const auto &item : sShownItems)
        items.push_back(item.get());
    NSApp->popUpItems(window, items);
    return true;
}

}  // namespace fenestra

extern "C" {

int glutCreateMenu(void (*func)(int value))
{
    sMenus.push_back({func, {}, false});
    sCurrentMenu = static_cast<int>(sMenus.size());
    return sCurrentMenu;
}

void glutSetMenu(int menu)
{
    if (menuNumbered(menu) != nullptr)
        sCurrentMenu = menu;
}

int glutGetMenu(void) { return menuNumbered(sCurrentMenu) != nullptr ? sCurrentMenu : 0; }

void glutAddMenuEntry(const char *label, int value)
{
    UserMenu *menu = menuNumbered(sCurrentMenu);
    if (menu != nullptr)
        menu->entries.push_back({label != nullptr ? label : "", value, 0});
}

void glutAddSubMenu(const char *label, int submenu)
{
    UserMenu *menu = menuNumbered(sCurrentMenu);
    if (menu != nullptr && menuNumbered(submenu) != nullptr)
        menu->entries.push_back({label != nullptr ? label : "", 0, submenu});
}

void glutAttachMenu(int button)
{
    if (isMenuButton(button) && menuNumbered(sCurrentMenu) != nullptr)
        sAttached[button] = sCurrentMenu;
}

void glutDetachMenu(int button)
{
    if (isMenuButton(button))
        sAttached[button] = 0;
}

void glutDestroyMenu(int menu)
{
    UserMenu *destroyed = menuNumbered(menu);
    if (destroyed == nullptr)
        return;
    destroyed->destroyed = true;
    destroyed->entries.clear();
    for (int &attached : sAttached)
        if (attached == menu)
            attached = 0;
    if (sCurrentMenu == menu)
        sCurrentMenu = 0;
}

}  // extern "C"
