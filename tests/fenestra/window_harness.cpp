#include <gtest/gtest.h>

#include "window_harness.h"

#include "internal.h"
#include "recorder.h"
#include "platform/x11_internal.h"
#include "time_budget.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fenestra_test {

namespace {

// Joins the platform timer, which calls a method of a PlatObject, to a Script, which is not one.
// It holds a plain pointer, so the script must live as long as the timer can fire.
class ScriptTimerTarget : public plat::PlatObject {
public:
    explicit ScriptTimerTarget(Script *script) : m_script(script) {}
    void fire(plat::PlatTimer *) { m_script->tick(); }

private:
    Script *m_script;
};

}  // namespace

// The monotonic clock does not jump when the system time is set, so deadlines hold. For example, 5
// s and 250000000 ns give 5.25.
double nowSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Forks, lets the child run the body, waits for a limited time and turns the way the child ended
// into a result of the calling test. Only the exit status comes back: variables the body changes
// stay changed in the child alone.
void runIsolated(const std::function<void()> &body, double timeoutSeconds)
{
    timeoutSeconds = timeBudget(timeoutSeconds);
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        // The library may end the process itself (exit(0) on closing without
        // glutInit): the checks that failed before must still count.
        std::atexit([] {
            // Leaving with _exit inside the handler replaces the status 0 that exit was called
            // with. Without failures the handler does nothing and the original status stands.
            if (::testing::Test::HasFailure())
                _exit(1);
        });
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit skips the exit handlers and static destructors inherited from the parent. It does
        // not flush the streams either, hence the two calls before it.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        // A pidfd becomes readable when its process ends, so poll serves as a wait with a limit:
        // 30 s becomes 30000 ms.
        pollfd descriptor = {pidfd, POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(timeoutSeconds * 1000));
        close(pidfd);
    }
    // With WNOHANG a result of 0 means that the child is still running, which here means it used
    // up its time.
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == 0) {
        kill(child, SIGKILL);
        // This wait may block, since SIGKILL cannot be ignored; it collects the child so that no
        // zombie is left.
        waitpid(child, &status, 0);
        FAIL() << "the window test did not finish within " << timeoutSeconds << " s";
    }
    // The exit status below has a meaning only after a normal exit, so death by a signal must end
    // the function here.
    ASSERT_TRUE(WIFEXITED(status)) << "the window test crashed (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the window test's checks failed (see above)";
}

/* ---- XInput ---- */

XInput::XInput() : m_display(XOpenDisplay(nullptr))
{
    // A constructor cannot use the ASSERT macros, which return from the function. The failure is
    // recorded and the object remains, with a null display.
    if (m_display == nullptr)
        ADD_FAILURE() << "the test cannot open the X display";
}

XInput::~XInput()
{
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

void XInput::moveTo(int rootX, int rootY)
{
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), rootX, rootY, CurrentTime);
    XSync(m_display, False);
}

// For a window whose content starts at (30, 60), the point (20, 30) becomes (50, 90) on the root
// window.
void XInput::moveToContent(int x, int y)
{
    int rootX, rootY;
    contentPoint(m_display, x, y, &rootX, &rootY);
    moveTo(rootX, rootY);
}

void XInput::button(unsigned button, bool down)
{
    XTestFakeButtonEvent(m_display, button, down ? True : False, CurrentTime);
    XSync(m_display, False);
}

void XInput::keycode(KeyCode code, bool down)
{
    XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
    XSync(m_display, False);
}

// The keysym is looked up in the keyboard mapping as it is now. Keycode 0 means that no key
// produces it, and then nothing is sent.
void XInput::key(KeySym keysym, bool down)
{
    KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (code == 0) {
        ADD_FAILURE() << "no keycode for keysym 0x" << std::hex << keysym;
        return;
    }
    keycode(code, down);
}

// Modifiers the caller holds down stay down across the tap.
void XInput::tap(KeySym keysym)
{
    key(keysym, true);
    key(keysym, false);
}

// Searches from the highest keycode down for one with no symbol in any column, then binds it.
// Returns 0, with a failure recorded, when every keycode is taken.
KeyCode XInput::bindSpareKeycode(KeySym keysym)
{
    int minCode, maxCode;
    XDisplayKeycodes(m_display, &minCode, &maxCode);
    int perCode = 0;
    // The result is one flat array with perCode entries for each keycode, starting at minCode.
    // With minCode 8 and perCode 7, keycode 10 begins at index 14.
    KeySym *map = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    KeyCode spare = 0;
    for (int code = maxCode; code >= minCode && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - minCode) * perCode + i] == NoSymbol;
        if (empty)
            spare = static_cast<KeyCode>(code);
    }
    XFree(map);
    if (spare == 0) {
        ADD_FAILURE() << "no spare keycode";
        return 0;
    }
    bindKeycode(spare, keysym);
    return spare;
}

void XInput::bindKeycode(KeyCode code, KeySym keysym)
{
    // The same symbol in the plain and the shifted column makes the character independent of
    // Shift.
    KeySym symbols[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, code, 2, symbols, 1);
    XSync(m_display, False);
}

// Both modifiers are down before the h is pressed and until it is released, so the key arrives
// with the full combination.
void showAllByKeys(XInput &input)
{
    input.key(XK_Control_L, true);
    input.key(XK_Super_L, true);
    input.tap(XK_h);
    input.key(XK_Super_L, false);
    input.key(XK_Control_L, false);
}

/* ---- Script ---- */

Script &Script::then(std::function<bool()> step)
{
    // Steps and names are parallel vectors: each addition must push to both, since tick uses one
    // index for the two.
    m_steps.push_back(std::move(step));
    m_names.emplace_back("a step");
    return *this;
}

Script &Script::act(std::function<void()> action)
{
    // Returning true makes the action run exactly once and lets the following step be tried in the
    // same tick.
    return then([action] {
        action();
        return true;
    });
}

Script &Script::waitFor(const char *what, std::function<bool()> condition)
{
    m_steps.push_back(std::move(condition));
    m_names.emplace_back(what);
    return *this;
}

void Script::start(double timeoutSeconds)
{
    // One deadline covers the whole script, counted from here and not from each wait.
    m_deadline = nowSeconds() + timeBudget(timeoutSeconds);
    auto *target = new ScriptTimerTarget(this);
    plat::PlatTimer::scheduledTimer(0.005, target, static_cast<plat::PlatTimerAction>(&ScriptTimerTarget::fire), true);
}

// Runs steps from m_next on until one returns false; that one is tried again at the next tick. For
// an action followed by an unmet wait, the first tick moves m_next from 0 to 1 and later ticks
// call only the wait.
void Script::tick()
{
    // The timer repeats and may fire again after the script has ended; such ticks must do nothing.
    if (m_next >= m_steps.size())
        return;
    while (m_next < m_steps.size() && m_steps[m_next]())
        ++m_next;
    if (m_next >= m_steps.size()) {
        glutExit();
        return;
    }
    // Checked after the steps, so a condition that becomes true in a late tick still counts as
    // met.
    if (nowSeconds() > m_deadline) {
        m_timedOut = true;
        ADD_FAILURE() << "timed out waiting for " << m_names[m_next];
        // Marks the script as ended. It has to follow the message above, which still needs m_next
        // to find the name.
        m_next = m_steps.size();
        glutExit();
    }
}

/* ---- window queries ---- */

unsigned long fenestraXWindow() { return plat::x11TestWindow(fenestra::window); }

// XSync waits for a round trip to the server, so all earlier requests on the library's connection
// have been handled when it returns.
void syncLibraryConnection()
{
    if (plat::platformOpenDisplay())
        XSync(plat::x11().display, False);
}

void contentOrigin(Display *display, int *rootX, int *rootY)
{
    syncLibraryConnection();
    Window child;
    // Translates the window's own (0, 0) into root coordinates, so the result holds even if
    // another window lies between it and the root.
    XTranslateCoordinates(display, fenestraXWindow(), DefaultRootWindow(display), 0, 0, rootX, rootY, &child);
}

void contentSize(Display *display, unsigned *width, unsigned *height)
{
    syncLibraryConnection();
    Window root;
    int x, y;
    unsigned border, depth;
    XGetGeometry(display, fenestraXWindow(), &root, &x, &y, width, height, &border, &depth);
}

// Returns an empty string when the window lacks the property. The type is left open because a
// title may be stored as Latin-1 or as UTF-8.
std::string windowTitle(Display *display, const char *property)
{
    syncLibraryConnection();
    Atom name = XInternAtom(display, property, False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::string title;
    // The length is counted in 32-bit units, so 1024 reads up to 4096 bytes.
    if (XGetWindowProperty(display, fenestraXWindow(), name, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr)
        title.assign(reinterpret_cast<char *>(data), count);
    if (data != nullptr)
        XFree(data);
    return title;
}

}  // namespace fenestra_test
