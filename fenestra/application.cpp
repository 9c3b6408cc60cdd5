// Application start-up, the main loop and stopping.
#include "internal.h"

#include <string>

using namespace fenestra;
using plat::PlatApplication;

namespace {

PlatApplication *newFNApplication() { return new FNApplication; }

}  // namespace

namespace fenestra {

void FNApplication::terminate(plat::PlatObject *)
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

void makeWindowContextCurrent()
{
    if (theView != nullptr)
        theView->m_context->makeCurrentContext();
}

}  // namespace fenestra

extern "C" {

void glutInit(int *, char **)
{
    NSApp = PlatApplication::sharedApplication(newFNApplication);
    home();
    timeStart = plat::timeOfDay();
    CreateMenu();
    gRunning = 1;
    if (myTimerController == nullptr)
        myTimerController = new TimerController;
}

void home(void)
{
    std::string path;
    // A failing directory change leaves the working directory as it was.
    if (plat::resourceDirectory(&path))
        plat::changeDirectory(path);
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
        // With an idle callback the loop never sleeps: it runs whenever no event waits.
        if (gIdle == nullptr) {
            NSApp->nextEvent(-1);
        } else if (NSApp->nextEvent(0) == nullptr && gRunning) {
            makeWindowContextCurrent();
            gIdle();
        }
    }
}

void glutCheckEvents(void)
{
    if (theView == nullptr)
        return;
    NSApp->nextEvent(-1);
}

void glutMainLoopEvent(void)
{
    if (theView == nullptr)
        return;
    while (NSApp->nextEvent(0) != nullptr) {}
}

void glutExit(void)
{
    gRunning = 0;
    wakeLoopIfStopped();
}

void glutLeaveMainLoop(void) { glutExit(); }

}  // extern "C"
