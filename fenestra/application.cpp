// Application start-up, the menu, the main loop and stopping.
#include "internal.h"

#include <unistd.h>

#include <string>

using namespace fenestra;
using plat::PlatApplication;
using plat::PlatMenu;
using plat::PlatMenuItem;

namespace {

PlatApplication* newFNApplication() { return new FNApplication; }

} // namespace

namespace fenestra {

void FNApplication::terminate(plat::PlatObject*)
{
    // The process goes on and glutMainLoop returns. A popup menu's choice is
    // handled inside the wait, with no event for the loop: the wake gives one.
    gRunning = 0;
    wakeLoopIfStopped();
}

void wakeLoopIfStopped()
{
    if (!gRunning && NSApp != nullptr)
        NSApp->postEvent();
}

} // namespace fenestra

extern "C" {

void glutInit(int*, char**)
{
    NSApp = PlatApplication::sharedApplication(newFNApplication);
    NSApp->setActivationPolicy(plat::PlatActivationPolicy::Regular);
    home();
    gettimeofday(&timeStart, nullptr);
    CreateMenu();
    gRunning = 1;
    if (myTimerController == nullptr)
        myTimerController = new TimerController;
}

void home(void)
{
    std::string path;
    if (plat::resourceDirectory(&path) && chdir(path.c_str()) != 0) {
        // A failing directory change leaves the working directory as it was.
    }
}

void CreateMenu(void)
{
    PlatMenu* mainMenu = new PlatMenu("");
    NSApp->setMainMenu(mainMenu);

    PlatMenu* miniMenu = new PlatMenu("The MiniMenu");
    struct MenuEntry {
        const char* title;
        plat::PlatAction action;
        const char* key;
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
    for (const MenuEntry& entry : items) {
        PlatMenuItem* item = new PlatMenuItem(entry.title, entry.action, entry.key);
        item->setKeyEquivalentModifierMask(entry.mask);
        miniMenu->addItem(item);
    }

    PlatMenuItem* holder = new PlatMenuItem("", nullptr, "");
    holder->setSubmenu(miniMenu);
    mainMenu->addItem(holder);
}

void glutMainLoop(void)
{
    // Without a window nothing could ever stop the wait.
    if (theView == nullptr)
        return;
    NSApp->finishLaunching();
    if (gReshape != nullptr) {
        FNRect frame = theView->frame();
        gReshape(static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    }
    while (gRunning) {
        plat::PlatEvent* event = NSApp->nextEvent(-1);
        if (event != nullptr)
            NSApp->sendEvent(event);
    }
}

void glutCheckEvents(void)
{
    if (theView == nullptr)
        return;
    plat::PlatEvent* event = NSApp->nextEvent(-1);
    if (event != nullptr)
        NSApp->sendEvent(event);
}

void glutExit(void)
{
    gRunning = 0;
    wakeLoopIfStopped();
}

} // extern "C"
