// A load's attempts: one load at a time in the process, a threaded load that
// runs out of memory tried again on fewer threads, and the lines of an
// attempt said only once it is known to stand.
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "meshwick/messages.h"

int gLoadThreadCap = 0;

namespace {

// Set by whichever thread of the attempt meets a failed allocation.
std::atomic<bool> gLoadRanShort{false};
bool gLoadSaidTooLarge = false;

// The lines of an attempt that may be tried again: each is its stream's
// number (1 standard output, 2 standard error), its text and a NUL.
struct HeldLines {
    bool holding = false;
    char *bytes = nullptr;
    size_t used = 0, size = 0;
};
HeldLines gHeld;
std::mutex gHeldLock;  // the load's threads may say a line too

bool MakeRoom(size_t more)
{
    if (gHeld.size - gHeld.used >= more)
        return true;
    const size_t size = (gHeld.used + more) * 2;
    char *grown = static_cast<char *>(realloc(gHeld.bytes, size));
    if (grown == nullptr)
        return false;
    gHeld.bytes = grown;
    gHeld.size = size;
    return true;
}

// Keeps text for stream; false when there is no room, and the attempt has then run short.
bool HoldLine(FILE *stream, const char *text)
{
    const size_t length = strlen(text);
    if (!MakeRoom(length + 2))
        return false;
    gHeld.bytes[gHeld.used++] = stream == stdout ? 1 : 2;
    memcpy(gHeld.bytes + gHeld.used, text, length + 1);
    gHeld.used += length + 1;
    return true;
}

// Says the held lines (when say) in their order and holds no more.
void EndHolding(bool say)
{
    for (size_t at = 0; say && at < gHeld.used;) {
        FILE *stream = gHeld.bytes[at] == 1 ? stdout : stderr;
        const char *text = gHeld.bytes + at + 1;
        fputs(text, stream);
        at += strlen(text) + 2;
    }
    free(gHeld.bytes);
    gHeld = HeldLines();
}

// Halving keeps the attempts few: 15 threads try 7, 3 and 1 at most.
int FewerThreads(int threads) { return threads / 2 > 1 ? threads / 2 : 1; }

}  // namespace

void SayLoadLine(FILE *stream, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::unique_lock<std::mutex> hold(gHeldLock);
    if (!gHeld.holding) {
        hold.unlock();
        vfprintf(stream, format, args);
        va_end(args);
        return;
    }
    va_list measuring;
    va_copy(measuring, args);
    const int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    char *text = length >= 0 ? static_cast<char *>(malloc(static_cast<size_t>(length) + 1)) : nullptr;
    if (text != nullptr)
        vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
    va_end(args);
    if (text == nullptr || !HoldLine(stream, text))
        gLoadRanShort = true;
    free(text);
}

void SayOutOfMemory(const char *operation)
{
    gLoadRanShort = true;
    SayLoadLine(stderr, MESHWICK_MSG_OUT_OF_MEMORY, operation);
}

void SayTooLarge(const char *filename)
{
    gLoadSaidTooLarge = true;
    SayLoadLine(stderr, MESHWICK_MSG_TOO_LARGE, filename);
}

bool LoadSaidTooLarge() { return gLoadSaidTooLarge; }

std::recursive_mutex &LoadLock()
{
    static std::recursive_mutex lock;
    return lock;
}

bool RunLoadAttempts(LoadSteps steps)
{
    for (int threads = LoadThreadCount();; threads = FewerThreads(threads)) {
        const bool last = threads == 1;
        gLoadThreadCap = threads;
        gLoadRanShort = false;
        gLoadSaidTooLarge = false;
        gHeld.holding = !last;
        steps.runAttempt(steps.attempt);
        gLoadThreadCap = 0;
        const bool ranShort = gLoadRanShort;
        {
            const std::lock_guard<std::mutex> hold(gHeldLock);
            EndHolding(!ranShort || last);
        }
        if (!ranShort || last)
            return ranShort;
        steps.runDiscard(steps.discard);
        ReleaseLoadThreadStacks();
    }
}
