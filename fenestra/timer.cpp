// The repeating redisplay timer.
#include "internal.h"

using namespace fenestra;

namespace fenestra {

void TimerController::timerFireMethod(plat::PlatTimer *) { glutPostRedisplay(); }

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
