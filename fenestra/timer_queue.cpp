// Repeating timers on the main thread: the bookkeeping every backend's wait
// fires them through.
#include "objects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plat {

namespace {

std::vector<PlatTimer *> sTimers;
bool sFiring = false;

void dropInvalidTimers()
{
    auto end = std::remove_if(sTimers.begin(), sTimers.end(), [](PlatTimer *timer) {
        if (timer->isValid())
            return false;
        delete timer;
        return true;
    });
    sTimers.erase(end, sTimers.end());
}

}  // namespace

PlatTimer *PlatTimer::scheduledTimer(double intervalSeconds, PlatObject *target, PlatTimerAction action, bool repeats)
{
    PlatTimer *timer = new PlatTimer;
    // A zero or negative interval would fire without end: the platform's minimum.
    timer->m_interval = intervalSeconds > 0.0001 ? intervalSeconds : 0.0001;
    timer->m_nextFire = monotonicSeconds() + timer->m_interval;
    timer->m_target = target;
    timer->m_action = action;
    timer->m_repeats = repeats;
    sTimers.push_back(timer);
    return timer;
}

void PlatTimer::invalidate()
{
    // Deleted by the wait, never while a tick of it runs.
    m_valid = false;
    if (!sFiring)
        dropInvalidTimers();
}

int PlatTimer::scheduledCount()
{
    int count = 0;
    for (PlatTimer *timer : sTimers)
        count += timer->m_valid ? 1 : 0;
    return count;
}

double PlatTimer::secondsUntilNextFire()
{
    double next = -1;
    for (PlatTimer *timer : sTimers)
        if (timer->m_valid && (next < 0 || timer->m_nextFire < next))
            next = timer->m_nextFire;
    if (next < 0)
        return -1;
    return std::max(0.0, next - monotonicSeconds());
}

void PlatTimer::fireDueTimers()
{
    if (sFiring)
        return;  // a tick that waits for events does not fire its own timers again
    sFiring = true;
    double now = monotonicSeconds();
    // In due order; a fired timer's next tick lies beyond now, and a timer a
    // tick schedules is due after now, so each due timer fires once.
    while (PlatTimer *timer = earliestDueTimer(now)) {
        if (timer->m_repeats) {
            // The next tick stays on the original grid; missed ones are skipped.
            double missed = std::floor((now - timer->m_nextFire) / timer->m_interval);
            timer->m_nextFire += (missed + 1) * timer->m_interval;
        } else {
            timer->m_valid = false;
        }
        (timer->m_target->*timer->m_action)(timer);
    }
    sFiring = false;
    dropInvalidTimers();
}

PlatTimer *PlatTimer::earliestDueTimer(double now)
{
    PlatTimer *earliest = nullptr;
    for (PlatTimer *timer : sTimers)
        if (timer->m_valid && timer->m_nextFire <= now &&
            (earliest == nullptr || timer->m_nextFire < earliest->m_nextFire))
            earliest = timer;
    return earliest;
}

}  // namespace plat
