// The repeating redisplay timer.
#include "internal.h"

#include <map>

using namespace fenestra;

namespace fenestra {

namespace {

struct OneShot {
    void (*func)(int);
    int value;
};
// The pending glutTimerFunc timers' callbacks.
std::map<plat::PlatTimer *, OneShot> sOneShots;

}  // namespace

void TimerController::timerFireMethod(plat::PlatTimer *) { glutPostRedisplay(); }

void TimerController::oneShotFireMethod(plat::PlatTimer *timer)
{
    auto found = sOneShots.find(timer);
    if (found == sOneShots.end())
        return;
    OneShot shot = found->second;
    sOneShots.erase(found);
    if (shot.func == nullptr)
        return;
    makeWindowContextCurrent();
    shot.func(shot.value);
    wakeLoopIfStopped();
}

}  // namespace fenestra

extern "C" void glutRepeatingTimer(int millis)
{
    if (gTimer != nullptr) {
        gTimer->invalidate();
        gTimer = nullptr;
    }
    if (millis <= 0)
        return;
    // Without glutInit there is no target yet; make it rather than crash.
    if (myTimerController == nullptr)
        myTimerController = new TimerController;
    gTimer =
        plat::PlatTimer::scheduledTimer(millis / 1000.0, myTimerController,
                                        static_cast<plat::PlatTimerAction>(&TimerController::timerFireMethod), true);
}

extern "C" void glutTimerFunc(unsigned int millis, void (*func)(int), int value)
{
    if (myTimerController == nullptr)
        myTimerController = new TimerController;
    plat::PlatTimer *timer =
        plat::PlatTimer::scheduledTimer(millis / 1000.0, myTimerController,
                                        static_cast<plat::PlatTimerAction>(&TimerController::oneShotFireMethod), false);
    sOneShots[timer] = {func, value};
}
