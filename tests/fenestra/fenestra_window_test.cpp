// The window, its context, the main loop and input, under a private Xvfb with
// no window manager, driven through XTest.
#include <gtest/gtest.h>

#include "window_harness.h"

#include "internal.h"
#include "x_server.h"

#include <GL/gl.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <time.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

using namespace fenestra_test;

namespace {

// One callback as it arrived: its name and its integers in the order of the callback's parameters,
// with 0 in the fields it does not use. A left press at (10, 20) becomes {"mouse", 0, 0, 10, 20},
// while a key keeps its code in a and the pointer position in b and c.
struct Call {
    std::string what;
    int a, b, c, d;
};

// Holds the calls in order of arrival, because several tests check the order itself through the
// first or last element. openWindow does not empty it, so counts run from the first callback
// unless a test clears it.
std::vector<Call> sCalls;
// Counted apart from sCalls so that a test with its own display callback can go on counting draws
// without recording them. Clearing sCalls leaves this number as it is.
int sDisplayCalls = 0;

void recordDisplay()
{
    ++sDisplayCalls;
    sCalls.push_back({"display", 0, 0, 0, 0});
}
void recordReshape(int w, int h) { sCalls.push_back({"reshape", w, h, 0, 0}); }
void recordKey(unsigned char key, int x, int y) { sCalls.push_back({"key", key, x, y, 0}); }
void recordKeyUp(unsigned char key, int x, int y) { sCalls.push_back({"keyup", key, x, y, 0}); }
void recordMouse(int button, int state, int x, int y) { sCalls.push_back({"mouse", button, state, x, y}); }
void recordDrag(int x, int y) { sCalls.push_back({"drag", x, y, 0, 0}); }
void recordMove(int x, int y) { sCalls.push_back({"move", x, y, 0, 0}); }

// Gives the total since sCalls was last empty, not since the last wait. A script therefore waits
// for a running total: one press, one release and two corner clicks make 6 "mouse" calls.
int countOf(const char* what)
{
    int n = 0;
    for (const Call& call : sCalls)
        n += call.what == what ? 1 : 0;
    return n;
}

// Searches from the newest call backwards and returns nullptr when there is none yet, which a
// polling condition has to check. The pointer leads into sCalls, so use it before another callback
// is recorded: a push_back may move the elements.
const Call* lastOf(const char* what)
{
    for (auto it = sCalls.rbegin(); it != sCalls.rend(); ++it)
        if (it->what == what)
            return &*it;
    return nullptr;
}

// Registers the recorders once the window exists; a test that wants a callback of its own replaces
// it after this call. When creation fails, the ASSERT leaves only this function, with no callback
// set, and the caller runs on.
void openWindow(const char* title = "Fenestra test")
{
    glutInit(nullptr, nullptr);
    ASSERT_EQ(glutCreateWindow(title), 0);
    glutDisplayFunc(recordDisplay);
    glutReshapeFunc(recordReshape);
    glutKeyboardFunc(recordKey);
    gKeyUp = recordKeyUp;
    glutMouseFunc(recordMouse);
    glutMotionFunc(recordDrag);
    glutPassiveMotionFunc(recordMove);
}

// Root coordinates of a point of the content area.
void contentPoint(Display* display, int x, int y, int* rootX, int* rootY)
{
    int ox = 0, oy = 0;
    // The window may sit anywhere on the screen, so its origin is asked for at each call. With the
    // default window at (30, 60), the content point (10, 20) becomes (40, 80).
    contentOrigin(display, &ox, &oy);
    *rootX = ox + x;
    *rootY = oy + y;
}

void pointerAt(Display* display, int* rootX, int* rootY)
{
    // The library talks to the server over a connection of its own, and X keeps no order between
    // two connections. Without this sync the query could be answered before a warp the library has
    // just asked for.
    syncLibraryConnection();
    Window root, child;
    int x, y;
    unsigned mask;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, rootX, rootY, &x, &y, &mask);
}

// Whether the cursor the server shows now has no visible pixel.
bool cursorIsBlank(Display* display)
{
    syncLibraryConnection();
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    bool blank = true;
    // XFixes gives each pixel as ARGB in the low 32 bits, so the mask keeps the alpha byte alone.
    // One pixel with any opacity makes the result false, whatever its colour; an image of no
    // pixels counts as blank.
    for (int i = 0; i < image->width * image->height; ++i)
        blank = blank && (image->pixels[i] & 0xFF000000u) == 0;
    XFree(image);
    return blank;
}

bool windowMapped(Display* display)
{
    syncLibraryConnection();
    XWindowAttributes attributes;
    XGetWindowAttributes(display, fenestraXWindow(), &attributes);
    // IsViewable asks for more than a mapped window: its ancestors must be mapped too. Both other
    // states, unmapped and unviewable, count as hidden.
    return attributes.map_state == IsViewable;
}

// Looks at the newest reshape only, so a wait for 640 x 480 passes over the first 400 x 400 one.
// Before the first reshape it is false.
bool lastReshapeIs(int width, int height)
{
    const Call* last = lastOf("reshape");
    return last != nullptr && last->a == width && last->b == height;
}

// What a window manager's close button sends.
void sendCloseRequest(Display* display)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    // No window manager runs here, so the test builds the message itself. Format 32 makes Xlib
    // read the data as longs: the first names the protocol being used and the second carries the
    // time.
    event.xclient.type = ClientMessage;
    event.xclient.window = fenestraXWindow();
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the library, whatever events that client selected. The XSync after it makes
    // sure the request has left this connection.
    XSendEvent(display, fenestraXWindow(), False, NoEventMask, &event);
    XSync(display, False);
}

// Runs the loop until the script ends; fails when the loop outlives it.
void runScript(Script& script, double timeoutSeconds = 10)
{
    // Steps have to be added before this call, since glutMainLoop then blocks while the script
    // works through them. What follows runScript in a test sees the state after the loop has
    // stopped.
    script.start(timeoutSeconds);
    glutMainLoop();
}

} // namespace

// No size or position is set before the window opens, so this shows the defaults. Position and
// size are read from the X server as well as through glutGet, so a wrong answer on either side
// shows.
TEST(FenestraWindow, DefaultWindowSitsAt30And60WithTheNearestFormat)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display* d = input.display();
        int x = 0, y = 0;
        contentOrigin(d, &x, &y);
        EXPECT_EQ(x, 30);
        EXPECT_EQ(y, 60);
        unsigned width = 0, height = 0;
        contentSize(d, &width, &height);
        EXPECT_EQ(width, 400u);
        EXPECT_EQ(height, 400u);
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 400);
        EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 400);
        EXPECT_EQ(windowTitle(d), "Fenestra test");

        // The context is current on return, and it is a 3.2 core one.
        GLint major = 0, minor = 0, profile = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        // Turns the version into one number, so 3.2 gives 32 and 4.5 gives 45. A driver may hand
        // out a newer context than the one asked for, hence at least 32 and not exactly 32.
        EXPECT_GE(major * 10 + minor, 32);
        EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

        // Mesa under Xvfb has depth 32 only without stencil: the nearest with
        // both buffers wins, with its multisampling.
        const plat::PlatPixelFormat* format = fenestra::theView->m_pixelFormat;
        EXPECT_EQ(format->colorBits, 24);
        EXPECT_EQ(format->alphaBits, 8);
        EXPECT_EQ(format->stencilBits, 8);
        EXPECT_GE(format->depthBits, 24);
        EXPECT_EQ(format->samples, 4);
        EXPECT_TRUE(format->doubleBuffer);
        // The view's drawable has the chosen configuration's visual.
        XWindowAttributes attributes;
        XGetWindowAttributes(d, fenestra::theView->m_drawable, &attributes);
        EXPECT_EQ(XVisualIDFromVisual(attributes.visual), format->m_visualId);

        Script script;
        script.waitFor("the first draw", [] { return sDisplayCalls > 0; });
        runScript(script);
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
    });
}

TEST(FenestraWindow, ASecondWindowBecomesTheOneTheGlobalsAddress)
{
    runIsolated([] {
        openWindow();
        plat::PlatWindow* first = fenestra::window;
        // Size and position set here apply to the next window created. The first one, already
        // open, is left alone, and the checks below read the second.
        glutInitWindowSize(200, 100);
        glutInitWindowPosition(300, 200);
        // 0 on success for every window; the view keeps the window's number.
        EXPECT_EQ(glutCreateWindow("second"), 0);
        EXPECT_EQ(windowCount, 2);
        // Windows are numbered from 0, so the second has id 1 while windowCount is 2. The return
        // value cannot tell them apart, as it is 0 for both.
        EXPECT_EQ(fenestra::theView->id, 1);
        EXPECT_NE(fenestra::window, first);
        XInput input;
        int x = 0, y = 0;
        contentOrigin(input.display(), &x, &y);
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 200);
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 200);
        EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 100);
    });
}

TEST(FenestraLoop, FirstReshapeComesFromTheLoopBeforeAnyDraw)
{
    runIsolated([] {
        openWindow();
        Script script;
        script.waitFor("a draw", [] { return sDisplayCalls > 0; });
        runScript(script);
        ASSERT_FALSE(sCalls.empty());
        EXPECT_EQ(sCalls[0].what, "reshape");
        EXPECT_EQ(sCalls[0].a, 400);
        EXPECT_EQ(sCalls[0].b, 400);
        // The count covers the whole run, draws included. It shows that the loop's start gives one
        // reshape and that neither mapping the window nor drawing it adds another.
        EXPECT_EQ(countOf("reshape"), 1);
    });
}

TEST(FenestraLoop, ARealResizePrintsTheLineSetsTheViewportAndCallsReshape)
{
    runIsolated([] {
        openWindow();
        // Static because glutReshapeFunc takes a plain function pointer: only a lambda without
        // captures converts to one, and such a lambda can reach static variables but not the
        // locals around it.
        static GLint viewport[4];
        glutReshapeFunc([](int w, int h) {
            recordReshape(w, h);
            // Reads the viewport inside the callback, which proves that it was set before the
            // callback ran and not merely by the time the loop ended. Each reshape overwrites it,
            // so the last size remains.
            glGetIntegerv(GL_VIEWPORT, viewport);
        });
        XInput input;
        Display* d = input.display();
        Script script;
        script.act([d] {
            XResizeWindow(d, fenestraXWindow(), 640, 480);
            XSync(d, False);
        });
        script.waitFor("the reshape to 640 x 480", [] { return lastReshapeIs(640, 480); });
        // The capture starts after the window has opened and ends with the loop, so the text
        // searched below holds only what was printed while the loop ran.
        testing::internal::CaptureStdout();
        runScript(script);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Resize to 640.000000 480.000000\n"), std::string::npos) << out;
        const Call* last = lastOf("reshape");
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->b, 480);
        EXPECT_EQ(viewport[2], 640);
        EXPECT_EQ(viewport[3], 480);
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 640);
        EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 480);
        EXPECT_EQ(lastWidth, 640.0f);
    });
}

TEST(FenestraLoop, ReplacingTheTimerLeavesOneAtTheNewInterval)
{
    runIsolated([] {
        openWindow();
        glutRepeatingTimer(20);
        glutRepeatingTimer(40);
        EXPECT_EQ(plat::PlatTimer::scheduledCount(), 1);
        ASSERT_NE(fenestra::gTimer, nullptr);
        // The interval is given in milliseconds and the timer keeps seconds: 40 becomes 0.04. The
        // count of 1 above shows that the 20 ms timer left the schedule when the second call
        // replaced it.
        EXPECT_DOUBLE_EQ(fenestra::gTimer->timeInterval(), 0.04);

        static double start;
        static int drawsAtStart;
        Script script;
        script.waitFor("a first draw", [] { return sDisplayCalls > 0; });
        script.act([] {
            // Time and draw count are taken together in one step, after the first draw, so opening
            // the window and starting the loop do not count towards the second that is measured.
            start = nowSeconds();
            drawsAtStart = sDisplayCalls;
        });
        script.waitFor("one second", [] { return nowSeconds() - start >= 1.0; });
        runScript(script);
        int draws = sDisplayCalls - drawsAtStart;
        // 25 ticks at 40 ms; at 20 ms or with two timers there would be 50 or 75.
        EXPECT_GE(draws, 20);
        EXPECT_LE(draws, 27);
    });
}

TEST(FenestraLoop, AZeroOrNegativeIntervalStopsTheTimer)
{
    // Zero and a negative number are separate cases of the same rule. Each gets a window and a
    // timer of its own, so the second round does not start with a timer that is already stopped.
    for (int stop : {0, -5}) {
        runIsolated([stop] {
            openWindow();
            glutRepeatingTimer(20);
            static double start;
            static int drawsAtStop;
            Script script;
            script.waitFor("timer draws", [] { return sDisplayCalls >= 3; });
            script.act([stop] {
                glutRepeatingTimer(stop);
                EXPECT_EQ(fenestra::gTimer, nullptr);
                start = nowSeconds();
            });
            // A tick just before the stop may have marked the view already.
            script.waitFor("50 ms", [] { return nowSeconds() - start >= 0.05; });
            // The baseline is taken again after the 50 ms pause, so a draw still due from before
            // the stop falls outside the measurement. A timer left running at 20 ms would add
            // about 15 draws in the 300 ms that follow.
            script.act([] {
                start = nowSeconds();
                drawsAtStop = sDisplayCalls;
            });
            script.waitFor("300 ms", [] { return nowSeconds() - start >= 0.3; });
            runScript(script);
            EXPECT_EQ(sDisplayCalls, drawsAtStop) << "stopped with " << stop;
        });
    }
}

TEST(FenestraLoop, ManyRedisplayRequestsGiveOneDraw)
{
    runIsolated([] {
        openWindow();
        static int before;
        static double start;
        Script script;
        script.waitFor("the first draw", [] { return sDisplayCalls > 0; });
        script.act([] {
            // All five requests are made within one step, before the loop can draw. They mark the
            // same view, and one draw clears the mark.
            before = sDisplayCalls;
            for (int i = 0; i < 5; ++i)
                glutPostRedisplay();
            start = nowSeconds();
        });
        // The wait goes on well after the first draw could have come, so that surplus draws would
        // have time to show up in the count.
        script.waitFor("200 ms", [] { return nowSeconds() - start >= 0.2; });
        runScript(script);
        EXPECT_EQ(sDisplayCalls - before, 1);
    });
}

// Continuous animation without a timer: a redisplay asked for during the draw
// is drawn on the next pass, with no input and no tick to wake the loop. The
// loop would otherwise wait for an event that never comes, past the time limit.
TEST(FenestraLoop, ARedisplayFromTheDisplayCallbackIsDrawnAgainAtOnce)
{
    runIsolated(
        [] {
            openWindow();
            static double first, last;
            // No Script is used here, because its ticks would wake the loop and hide the very
            // fault this test looks for. The callback counts, times and stops by itself.
            glutDisplayFunc([] {
                last = nowSeconds();
                if (++sDisplayCalls == 1)
                    first = last;
                // The fiftieth draw stops the loop and asks for no further one, so the count ends
                // at exactly 50. The 49 redraws in between have 2 seconds, about 40 ms each.
                if (sDisplayCalls == 50)
                    glutExit();
                else
                    glutPostRedisplay();
            });
            glutMainLoop();
            EXPECT_EQ(sDisplayCalls, 50);
            EXPECT_LT(last - first, 2.0);
        },
        5);
}

// The wait does not spin while the only marked view cannot be drawn: its
// window is hidden. Process CPU time over a stretch of waiting shows it.
TEST(FenestraLoop, AMarkedViewOfAHiddenWindowCostsNoCPU)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display* d = input.display();
        static double start, cpuAtStart, cpuUsed;
        auto cpuSeconds = [] {
            timespec t;
            // This clock counts the processor time of the whole process. Sleeping in a wait adds
            // next to nothing to it, while a busy loop makes it run about as fast as real time.
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
        };
        Script script;
        script.waitFor("the first draw", [] { return sDisplayCalls > 0; });
        script.act([&input] {
            input.key(XK_Control_L, true);
            input.tap(XK_h);
            input.key(XK_Control_L, false);
        });
        script.waitFor("the window to hide", [d] { return !windowMapped(d); });
        // The view is marked only once the window is seen to be hidden. Marked any earlier, it
        // could still be drawn, and the loop would then wait with no mark left, which is not the
        // case under test.
        script.act([cpuSeconds] {
            glutPostRedisplay();
            start = nowSeconds();
            cpuAtStart = cpuSeconds();
        });
        script.waitFor("300 ms", [cpuSeconds] {
            if (nowSeconds() - start < 0.3)
                return false;
            // Measured inside the condition, at the moment the 300 ms are over, so the work of
            // showing the window again is not counted. A spinning loop would come near 0.3
            // seconds, against the 0.1 allowed.
            cpuUsed = cpuSeconds() - cpuAtStart;
            return true;
        });
        script.act([&input] { showAllByKeys(input); });
        // The mark must survive the hidden time: once the window is back, the pending draw happens
        // and clears it. No new redisplay is requested here.
        script.waitFor("the draw once shown", [] { return !fenestra::theView->needsDisplay(); });
        runScript(script);
        EXPECT_LT(cpuUsed, 0.1) << "the loop spun while the window was hidden";
    });
}

// A stop asked for outside input events must not wait for a further event.
TEST(FenestraLoop, AStopFromTheDisplayCallbackEndsTheLoopAtOnce)
{
    using Stop = void (*)();
    // The two ways a program can stop the loop: the call, and writing the global directly. The
    // second runs no library code, so the loop has to notice the changed value by itself.
    const Stop stops[] = {[] { glutExit(); }, [] { gRunning = 0; }};
    for (Stop stop : stops) {
        runIsolated(
            [stop] {
                openWindow();
                // The display callback can capture nothing, so the way to stop is handed to it
                // through this static.
                static Stop sStop;
                static double stoppedAt;
                sStop = stop;
                glutDisplayFunc([] {
                    if (++sDisplayCalls == 3) {
                        stoppedAt = nowSeconds();
                        sStop();
                    }
                });
                glutRepeatingTimer(20);
                glutMainLoop();
                // Exactly three means that no draw follows the one that asked for the stop. The
                // next check limits the time from the request to the return of glutMainLoop.
                EXPECT_EQ(sDisplayCalls, 3);
                EXPECT_LT(nowSeconds() - stoppedAt, 0.1);
            },
            10);
    }
}

TEST(FenestraLoop, AStopFromATimerTickEndsTheLoopAtOnce)
{
    runIsolated(
        [] {
            openWindow();
            static double stoppedAt;
            Script script; // it calls glutExit from the tick that ends it
            script.waitFor("a draw", [] { return sDisplayCalls > 0; });
            // This is the last step, so the script ends right after it and the time measured runs
            // from there to the return of the loop.
            script.act([] { stoppedAt = nowSeconds(); });
            runScript(script);
            EXPECT_LT(nowSeconds() - stoppedAt, 0.1);
        },
        10);
}

TEST(FenestraLoop, CheckEventsDispatchesOneEventWithoutTheLoopsStartUp)
{
    runIsolated([] {
        openWindow();
        XInput input;
        glutExit(); // glutCheckEvents does not look at the stop flag
        input.tap(XK_g);
        int passes = 0;
        // The limit on passes ends the loop with failed checks below when the key never arrives,
        // instead of calling on without end.
        while (countOf("keyup") == 0 && passes < 1000) {
            glutCheckEvents();
            ++passes;
        }
        EXPECT_EQ(countOf("key"), 1);
        EXPECT_EQ(countOf("keyup"), 1);
        EXPECT_GE(passes, 2); // one event a call: the press and the release at least
        // The first reshape belongs to the start of glutMainLoop, which this test does not call.
        // Dispatching events singly must not produce one.
        EXPECT_EQ(countOf("reshape"), 0);
    });
}

TEST(FenestraLoop, AWaitWithATimeLimitEndsEmptyWhenItPasses)
{
    runIsolated([] {
        openWindow();
        // The window's first events (mapping, exposure) come first, then nothing.
        int events = 0;
        // Each call waits up to 50 ms, and nullptr means that nothing came in that time, so the
        // queue is then quiet. The limit of 1000 keeps an endless stream of events from holding
        // the test here.
        while (fenestra::NSApp->nextEvent(0.05) != nullptr && events < 1000)
            ++events;
        EXPECT_LT(events, 1000);
        double start = nowSeconds();
        EXPECT_EQ(fenestra::NSApp->nextEvent(0.05), nullptr);
        EXPECT_GE(nowSeconds() - start, 0.05);
    });
}

TEST(FenestraWindow, WithoutA32CoreContextTheWindowFailsWithOneLine)
{
    runIsolated([] {
        // Set before the window is created, since the driver reads it when it makes the context.
        // The version has to be refused there for creation to give -1.
        setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1); // Mesa then refuses 3.2 core
        glutInit(nullptr, nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(glutCreateWindow("no core context"), -1);
        // Called although there is no window: it must return and print nothing. It runs inside the
        // capture, so a second line from it would break the count of one newline below.
        glutMainLoop();
        std::string err = testing::internal::GetCapturedStderr();
        // rfind with position 0 can match only at the start, so this tests the beginning of the
        // line. The driver's own reason follows and is left open.
        EXPECT_EQ(err.rfind("Fenestra: no window: no OpenGL 3.2 core context: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(fenestra::theView, nullptr);
    });
}

namespace {

// Presses each key of the table in a window of its own and checks the byte its
// key-down and key-up deliver.
void expectKeyCodes()
{
    struct Case {
        KeySym keysym;
        KeySym modifier; // held around the key, or 0
        unsigned char code;
    };
    // The code is the byte delivered, not the key: Shift with = gives 43, the code of +, and F8
    // gives 100, the same as d. The script's steps keep references to these entries, which stay
    // valid because the table is static.
    static const Case cases[] = {
        {XK_a, 0, 97},          {XK_equal, XK_Shift_L, 43}, {XK_minus, 0, 45},
        {XK_space, 0, 32},      {XK_Return, 0, 13},         {XK_Tab, 0, 9},
        {XK_Escape, 0, 27},     {XK_Left, 0, 28},           {XK_Up, 0, 29},
        {XK_Right, 0, 30},      {XK_Down, 0, 31},           {XK_F1, 0, 1},
        {XK_F7, 0, 7},          {XK_F8, 0, 100},            {XK_F10, 0, 109},
        {XK_F12, 0, 111},       {XK_Prior, 0, 22},          {XK_Next, 0, 23},
        {XK_Home, 0, 24},       {XK_End, 0, 25},            {XK_Delete, 0, 26},
        {XK_a, XK_Control_L, 1}, // a control code
        // Their Mac OS Roman bytes: a Latin-1 keysym, a Unicode one (oe), the euro's.
        {XK_eacute, 0, 0x8E},   {0x1000153, 0, 0xCF},       {XK_EuroSign, 0, 0xDB},
        {XK_eacute, XK_Control_L, 0x8E},
        {XK_dead_acute, 0, 0}, // a dead key types nothing yet
    };
    openWindow();
    XInput input;
    Display* d = input.display();
    // Xvfb's US map lacks these keysyms: spare keycodes carry them.
    const KeySym unmapped[] = {XK_eacute, 0x1000153, XK_EuroSign, XK_dead_acute};
    std::vector<std::pair<KeySym, KeyCode>> spare;
    for (KeySym keysym : unmapped)
        spare.emplace_back(keysym, input.bindSpareKeycode(keysym));
    // Sends a keysym through its spare keycode when it was given one above, otherwise through the
    // normal map. The list is captured by value, so each step that copies this lambda carries its
    // own.
    auto press = [&input, spare](KeySym keysym, bool down) {
        for (const auto& entry : spare) {
            if (entry.first == keysym) {
                input.keycode(entry.second, down);
                return;
            }
        }
        input.key(keysym, down);
    };
    int rootX, rootY;
    contentPoint(d, 10, 20, &rootX, &rootY);
    // Key callbacks also report the pointer, so it is parked at content point (10, 20) before the
    // first key. Counted upward in a window 400 high, its y is 400 - 20 = 380.
    input.moveTo(rootX, rootY);

    Script script;
    for (const Case& c : cases) {
        // One variable serves all rounds. The steps are queued here and run later, in order, so
        // each round stores its own starting count just before its press and waits for more than
        // that.
        static size_t downs;
        script.act([&input, &c, press] {
            downs = static_cast<size_t>(countOf("key"));
            if (c.modifier != 0)
                input.key(c.modifier, true);
            press(c.keysym, true);
        });
        script.waitFor("the key-down", [] { return static_cast<size_t>(countOf("key")) > downs; });
        // The checks run while the key is still held, because glutKeyIsDown has to be 1 at this
        // point. The key goes up before its modifier, so the modifier covers both of its events.
        script.act([&input, &c, press] {
            const Call* down = lastOf("key");
            EXPECT_EQ(down->a, c.code) << "keysym 0x" << std::hex << c.keysym;
            // Keyboard callbacks get window coordinates: y counts upward.
            EXPECT_EQ(down->b, 10);
            EXPECT_EQ(down->c, 380);
            EXPECT_EQ(glutKeyIsDown(c.code), 1) << "code " << int(c.code);
            press(c.keysym, false);
            if (c.modifier != 0)
                input.key(c.modifier, false);
        });
        // An earlier key has already left a key-up in the record, so finding one is not enough: it
        // must be the newest call. The null check comes first because back() needs a record that
        // is not empty.
        script.waitFor("the key-up", [] { return lastOf("keyup") != nullptr && sCalls.back().what == "keyup"; });
        script.act([&c] {
            EXPECT_EQ(lastOf("keyup")->a, c.code);
            EXPECT_EQ(glutKeyIsDown(c.code), 0) << "code " << int(c.code);
        });
    }
    // Twenty-seven keys go down and up in this one run, hence a longer limit than the default 10
    // seconds.
    runScript(script, 20);
}

} // namespace

TEST(FenestraKeys, KeysDeliverTheirCodesDownAndUp)
{
    runIsolated(expectKeyCodes);
}

// Xlib's text for a key is in the program's locale; the bytes must not be.
TEST(FenestraKeys, KeysDeliverTheSameCodesInAUtf8Locale)
{
    runIsolated([] {
        // setlocale returns a pointer to storage that a later call may overwrite, so the name is
        // copied into a string before the locale changes.
        const std::string before = setlocale(LC_ALL, nullptr);
        ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr) << "no C.UTF-8 locale";
        // The locale is set before this call because the window and its keyboard handling are made
        // inside it. The same table is expected as without the locale, down to the bytes for
        // accented letters.
        expectKeyCodes();
        setlocale(LC_ALL, before.c_str());
    });
}

TEST(FenestraKeys, AKeyUpWithoutCallbackOnlyClearsTheKeymap)
{
    runIsolated([] {
        openWindow();
        // Has to follow openWindow, which installs a recorder in this variable.
        gKeyUp = nullptr;
        XInput input;
        Script script;
        script.act([&input] { input.key(XK_b, true); });
        script.waitFor("the key-down", [] { return countOf("key") == 1; });
        script.act([&input] {
            EXPECT_EQ(gKeymap[static_cast<unsigned char>('b')], 1);
            input.key(XK_b, false);
        });
        // With no callback there is no call to wait for, so the keymap entry going back to 0 is
        // the only sign that the release was handled.
        script.waitFor("the keymap to clear", [] { return gKeymap[static_cast<unsigned char>('b')] == 0; });
        runScript(script);
        EXPECT_EQ(countOf("keyup"), 0);
        EXPECT_EQ(countOf("key"), 1);
    });
}

TEST(FenestraKeys, HoldingAKeyRepeatsKeyDownsWithoutKeyUps)
{
    runIsolated([] {
        openWindow();
        XInput input;
        // The first repeat comes after 100 ms and the others 20 ms apart, so three key-downs take
        // about 120 ms. The XSync after it puts the new rate in force before the key is pressed.
        XkbSetAutoRepeatRate(input.display(), XkbUseCoreKbd, 100, 20);
        XSync(input.display(), False);
        Script script;
        script.act([&input] { input.key(XK_c, true); });
        script.waitFor("three key-downs", [] { return countOf("key") >= 3; });
        script.act([&input] { input.key(XK_c, false); });
        script.waitFor("the key-up", [] { return countOf("keyup") == 1; });
        runScript(script);
        // By default X reports each repeat of a held key as a release and a new press. A single
        // key-up, recorded last, shows that the releases in between were not passed on.
        EXPECT_EQ(countOf("keyup"), 1);
        EXPECT_EQ(sCalls.back().what, "keyup"); // no key-up between the repeats
        for (const Call& call : sCalls) {
            if (call.what == "key") {
                EXPECT_EQ(call.a, 'c');
            }
        }
    });
}

TEST(FenestraKeys, ModifierPseudoKeysFollowTheLiveState)
{
    struct Case {
        KeySym keysym;
        unsigned char pseudoKey;
    };
    const Case cases[] = {{XK_Shift_L, 19}, {XK_Control_L, 20}, {XK_Alt_L, 21}};
    for (const Case& c : cases) {
        runIsolated([&c] {
            openWindow();
            XInput input;
            EXPECT_EQ(glutKeyIsDown(c.pseudoKey), 0);
            input.key(c.keysym, true);
            // Asked straight after the press, with no loop running to deliver the event. The
            // answer therefore has to come from the keyboard's present state and not from events
            // already handled.
            EXPECT_EQ(glutKeyIsDown(c.pseudoKey), 1);
            for (unsigned char other : {19, 20, 21}) {
                if (other != c.pseudoKey) {
                    EXPECT_EQ(glutKeyIsDown(other), 0);
                }
            }
            input.key(c.keysym, false);
            EXPECT_EQ(glutKeyIsDown(c.pseudoKey), 0);
            // The modifier alone reached no callback and no keymap entry.
            input.tap(XK_x);
            Script script;
            // The x serves as a marker: events arrive in order, so once its key-up is recorded the
            // modifier's press and release have been dealt with as well.
            script.waitFor("the x", [] { return countOf("keyup") == 1; });
            runScript(script);
            EXPECT_EQ(countOf("key"), 1);
            EXPECT_EQ(lastOf("key")->a, 'x');
            // The pseudo-key codes are answered from the live state alone. An entry left in the
            // keymap would make the modifier look held after its release.
            EXPECT_EQ(gKeymap[c.pseudoKey], 0);
        });
    }
}

TEST(FenestraMouse, PressDragReleaseAndMoveReportViewCoordinates)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display* d = input.display();
        auto moveTo = [&input, d](int x, int y) {
            int rootX, rootY;
            contentPoint(d, x, y, &rootX, &rootY);
            input.moveTo(rootX, rootY);
        };
        Script script;
        script.act([&] {
            EXPECT_EQ(glutGet(FENESTRA_MOUSE_X), 0);
            EXPECT_EQ(glutGet(FENESTRA_MOUSE_Y), 0);
            moveTo(10, 20);
        });
        script.waitFor("the passive move", [] {
            const Call* move = lastOf("move");
            return move != nullptr && move->a == 10 && move->b == 20;
        });
        script.act([&] {
            EXPECT_EQ(gMousePosition.x, 10.0);
            EXPECT_EQ(gMousePosition.y, 380.0); // window coordinates, upward
            EXPECT_EQ(glutGet(FENESTRA_MOUSE_X), 10);
            EXPECT_EQ(glutGet(FENESTRA_MOUSE_Y), 380);
            input.button(1, true);
        });
        script.waitFor("the press", [] { return countOf("mouse") == 1; });
        script.act([&] {
            const Call* press = lastOf("mouse");
            // X button 1 is reported as button 0, and state 0 means down, 1 up. Mouse callbacks
            // count y downward from the top, so the press has y 20 where gMousePosition.y has 380.
            EXPECT_EQ(press->a, 0);
            EXPECT_EQ(press->b, 0);
            EXPECT_EQ(press->c, 10);
            EXPECT_EQ(press->d, 20);
            EXPECT_EQ(glutMouseIsDown(0), 1);
            moveTo(50, 60);
        });
        script.waitFor("the drag", [] { return countOf("drag") >= 1; });
        script.act([&] {
            const Call* drag = lastOf("drag");
            EXPECT_EQ(drag->a, 50);
            EXPECT_EQ(drag->b, 60);
            EXPECT_EQ(gMousePosition.y, 380.0); // dragging leaves it
            input.button(1, false);
        });
        script.waitFor("the release", [] { return countOf("mouse") == 2; });
        script.act([&] {
            const Call* release = lastOf("mouse");
            EXPECT_EQ(release->b, 1);
            EXPECT_EQ(release->c, 50);
            EXPECT_EQ(release->d, 60);
            EXPECT_EQ(glutMouseIsDown(0), 0);
            // Only the button that was used may ever have been set, so 1 to 9 read 0. The numbers
            // 10 and 255 after the loop lie beyond them and must give 0 too.
            for (unsigned char button = 1; button < 10; ++button)
                EXPECT_EQ(glutMouseIsDown(button), 0);
            EXPECT_EQ(glutMouseIsDown(10), 0);
            EXPECT_EQ(glutMouseIsDown(255), 0);
            // The corners of the content area.
            moveTo(0, 0);
            input.button(1, true);
            input.button(1, false);
            moveTo(0, 399);
            input.button(1, true);
            input.button(1, false);
        });
        // The press and release before make 2 and the two corner clicks add 4. The move between
        // the corners is made with no button held, which is why the drag count stays at 1.
        script.waitFor("the corner clicks", [] { return countOf("mouse") == 6; });
        runScript(script);
        // In this list entries 0 and 1 are the first press and release, 2 and 3 the click at (0,
        // 0), and 4 and 5 the click at (0, 399).
        std::vector<Call> clicks;
        for (const Call& call : sCalls)
            if (call.what == "mouse")
                clicks.push_back(call);
        ASSERT_EQ(clicks.size(), 6u);
        EXPECT_EQ(clicks[2].c, 0);
        EXPECT_EQ(clicks[2].d, 0);
        EXPECT_EQ(clicks[3].b, 1);
        EXPECT_EQ(clicks[3].d, 0);
        EXPECT_EQ(clicks[4].d, 399);
        EXPECT_EQ(countOf("drag"), 1);
    });
}

TEST(FenestraMenu, TheMiniMenuHoldsItsFourCommands)
{
    runIsolated([] {
        // The menu is made by glutInit alone, so no window is opened for this test.
        glutInit(nullptr, nullptr);
        plat::PlatMenu* mainMenu = fenestra::NSApp->mainMenu();
        ASSERT_NE(mainMenu, nullptr);
        ASSERT_EQ(mainMenu->items().size(), 1u);
        plat::PlatMenu* mini = mainMenu->items()[0]->submenu();
        ASSERT_NE(mini, nullptr);
        EXPECT_EQ(mini->title(), "The MiniMenu");
        const char* titles[] = {"Hide", "Hide others", "Show all", "Quit"};
        const unsigned long masks[] = {0x100000, 0x180000, 0x140000, 0x100000};
        ASSERT_EQ(mini->items().size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(mini->items()[i]->title(), titles[i]);
            EXPECT_EQ(mini->items()[i]->keyEquivalentModifierMask(), masks[i]);
            // The first three commands share the key h, so only their modifier masks tell them
            // apart. Quit has the same mask as Hide and differs by its key.
            EXPECT_EQ(mini->items()[i]->keyEquivalent(), i == 3 ? "q" : "h");
        }
    });
}

namespace {

// Opens the popup with a right click in the window and chooses Quit.
void quitFromThePopup(bool composited)
{
    openWindow();
    XInput input;
    Display* d = input.display();
    if (composited) {
        // As on a composited desktop: every top-level window draws off screen,
        // so the popup's closing exposes nothing of the view.
        int event, error;
        ASSERT_TRUE(XCompositeQueryExtension(d, &event, &error)) << "no Composite extension";
        XCompositeRedirectSubwindows(d, DefaultRootWindow(d), CompositeRedirectAutomatic);
        XSync(d, False);
    }
    Script script;
    script.act([&] {
        int rootX, rootY;
        contentPoint(d, 100, 100, &rootX, &rootY);
        input.moveTo(rootX, rootY);
        input.button(3, true);
        input.button(3, false);
    });
    script.waitFor("the popup", [] { return plat::platformPopupMenuIsOpen(); });
    // Runs only once the popup is open, since its place and size are asked from the server. The
    // position is translated to root coordinates because the pointer is moved in those.
    script.act([&] {
        Window popup = plat::platformPopupMenuWindow();
        XWindowAttributes attributes;
        XGetWindowAttributes(d, popup, &attributes);
        Window child;
        int x, y;
        XTranslateCoordinates(d, popup, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        // The four items share the height equally, and Quit is the last. In a popup 80 high each
        // takes 20, so the click goes to 3 * 20 + 10 = 70 below its top, the middle of Quit.
        int itemHeight = attributes.height / 4;
        input.moveTo(x + attributes.width / 2, y + itemHeight * 3 + itemHeight / 2);
        input.button(1, true);
        input.button(1, false);
    });
    // This condition never becomes true, so the script cannot end the loop by finishing. Either
    // the choice of Quit ends it, or the limit passes and timedOut() reports that.
    script.waitFor("the loop to stop", [] { return false; });
    runScript(script, 5);
    EXPECT_FALSE(script.timedOut());
    EXPECT_EQ(gRunning, 0);
    EXPECT_FALSE(plat::platformPopupMenuIsOpen());
    EXPECT_EQ(countOf("mouse"), 0); // the menu's clicks are not the view's
}

} // namespace

TEST(FenestraMenu, QuitFromThePopupEndsTheLoop)
{
    runIsolated([] { quitFromThePopup(false); });
}

// Nothing but the choice itself may have to end the loop.
TEST(FenestraMenu, QuitFromThePopupEndsTheLoopWhenItsClosingExposesNothing)
{
    runIsolated([] { quitFromThePopup(true); });
}

TEST(FenestraMenu, ControlQEndsTheLoopBeforeTheKeyReachesTheView)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Script script;
        script.act([&] {
            input.key(XK_Control_L, true);
            // The key is pressed but not released before the loop ends, so the press alone has to
            // stop it. Both keys are let go afterwards, outside the loop.
            input.key(XK_q, true);
        });
        script.waitFor("the loop to stop", [] { return false; });
        runScript(script, 5);
        input.key(XK_q, false);
        input.key(XK_Control_L, false);
        EXPECT_FALSE(script.timedOut());
        EXPECT_EQ(gRunning, 0);
        // The menu gets the key before the view does, so the keyboard callback must not have been
        // called for the q.
        EXPECT_EQ(countOf("key"), 0);
    });
}

TEST(FenestraMenu, ClosingTheWindowEndsTheLoop)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display* d = input.display();
        Script script;
        script.act([d] { sendCloseRequest(d); });
        script.waitFor("the loop to stop", [] { return false; });
        runScript(script, 5);
        EXPECT_FALSE(script.timedOut());
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
        // Closing also takes the window off the screen, besides asking for the stop. The window
        // can still be queried after the loop has returned.
        EXPECT_FALSE(windowMapped(d));
    });
}

TEST(FenestraMenu, HideUnmapsWithoutAManagerAndShowAllMapsAgain)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display* d = input.display();
        Script script;
        script.act([&] {
            // Hide others: nothing of another program's is ours to hide.
            input.key(XK_Control_L, true);
            input.key(XK_Alt_L, true);
            input.tap(XK_h);
            input.key(XK_Alt_L, false);
            input.key(XK_Control_L, false);
            input.tap(XK_z);
        });
        // The z is sent after the shortcut, so its key-up shows that Hide others has been handled.
        // Only then does finding the window still mapped mean anything.
        script.waitFor("the z after Ctrl+Alt+H", [] {
            const Call* up = lastOf("keyup");
            return up != nullptr && up->a == 'z';
        });
        script.act([&] {
            EXPECT_TRUE(windowMapped(d));
            input.key(XK_Control_L, true);
            input.tap(XK_h);
            input.key(XK_Control_L, false);
        });
        script.waitFor("the window to hide", [d] { return !windowMapped(d); });
        // Show all by its keys, though no window of ours has the focus now.
        script.act([&] { showAllByKeys(input); });
        script.waitFor("the window to show", [d] { return windowMapped(d); });
        runScript(script, 5);
        // The menu takes its key-downs; their key-ups still reach the view.
        ASSERT_EQ(countOf("key"), 1);
        EXPECT_EQ(lastOf("key")->a, 'z');
    });
}

TEST(FenestraWindowManagement, FullScreenWithoutAManagerAndBack)
{
    runIsolated([] {
        openWindow();
        // The literal is split because a hex escape takes every hex digit after it, and the e
        // would become part of \x9F. The title is checked again after full screen, so it must
        // survive the change.
        glutSetWindowTitle("Gr\xC3\xBC\xC3\x9F" "e");
        XInput input;
        Display* d = input.display();
        static FNRect saved;
        Script script;
        // The second round shows that leaving full screen restores everything needed to enter it
        // again. Its steps are queued now and run after those of the first.
        for (int round = 0; round < 2; ++round) {
            script.act([] {
                glutToggleFullScreen();
                saved = gSavedWindowPosition;
                // If this call saved the position a second time, it would store the full-screen
                // rectangle and the way back would be lost. The saved width is compared for that
                // reason.
                glutFullScreen(); // once is enough: nothing more happens
                EXPECT_EQ(gSavedWindowPosition.size.width, saved.size.width);
            });
            script.waitFor("the full-screen reshape", [] { return lastReshapeIs(1280, 1024); });
            script.act([d] {
                EXPECT_EQ(gFullScreen, 1);
                int x, y;
                contentOrigin(d, &x, &y);
                EXPECT_EQ(x, 0);
                EXPECT_EQ(y, 0);
                EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 1280);
                // The window now starts at the screen's corner, so content point (0, 0) must land
                // on root (0, 0) and no longer at the old origin (30, 60).
                glutWarpPointer(0, 0);
                pointerAt(d, &x, &y);
                EXPECT_EQ(x, 0);
                EXPECT_EQ(y, 0);
                glutToggleFullScreen();
                glutExitFullScreen(); // already out: nothing happens
            });
            script.waitFor("the reshape back", [] { return lastReshapeIs(400, 400); });
            script.act([d] {
                EXPECT_EQ(gFullScreen, 0);
                int x, y;
                contentOrigin(d, &x, &y);
                EXPECT_EQ(x, 30);
                EXPECT_EQ(y, 60);
                EXPECT_EQ(saved.origin.x, 30);
                // The saved rectangle measures y upward to the window's lower edge: on a screen
                // 1024 high, with 60 above a window of 400, that is 564. The X origin checked
                // above counts downward and is 60.
                EXPECT_EQ(saved.origin.y, 1024 - 60 - 400);
                EXPECT_EQ(windowTitle(d), "Gr\xC3\xBC\xC3\x9F" "e");
            });
        }
        runScript(script, 10);
    });
}

TEST(FenestraWindowManagement, WarpLandsOnTheContentPoint)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display* d = input.display();
        // The first and last pixels of the 400 x 400 content and one point inside. With the window
        // at (30, 60), the point (10, 20) has to put the pointer at (40, 80).
        const int points[][2] = {{0, 0}, {10, 20}, {399, 399}};
        for (const auto& point : points) {
            glutWarpPointer(point[0], point[1]);
            int x, y;
            pointerAt(d, &x, &y);
            EXPECT_EQ(x, 30 + point[0]);
            EXPECT_EQ(y, 60 + point[1]);
        }
        EXPECT_EQ(gMousePosition.x, 0.0); // the warp itself reports nothing
    });
}

// A warp moves the pointer without a mouse event, also once the loop has read
// what the server sent about it; the user's next move is reported as ever.
TEST(FenestraWindowManagement, WarpGivesNoMotionCallback)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display* d = input.display();
        // Empties the record so that the draw waited for below is one made after the warps, and so
        // that moves are counted from zero.
        sCalls.clear();
        Script script;
        script.act([] {
            glutWarpPointer(100, 100);
            glutWarpPointer(150, 50);
        });
        // Time for the echoes to come back and be read, with a draw as the mark.
        script.act([] { glutPostRedisplay(); });
        script.waitFor("a draw after the warps", [] { return countOf("display") >= 1; });
        script.act([&] {
            int rootX, rootY;
            pointerAt(d, &rootX, &rootY);
            // Two warps in a row must end at the target of the second: (150, 50) in the window is
            // (180, 110) on the screen.
            EXPECT_EQ(rootX, 30 + 150);
            EXPECT_EQ(rootY, 60 + 50);
            contentPoint(d, 20, 30, &rootX, &rootY);
            input.moveTo(rootX, rootY);
        });
        // Waits for any motion call, so a warp reported by mistake ends the wait too. The checks
        // that follow then fail on the count or on the coordinates, which must be those of the
        // user's move.
        script.waitFor("the user's move", [] { return countOf("move") + countOf("drag") >= 1; });
        script.act([] {
            EXPECT_EQ(countOf("drag"), 0);
            ASSERT_EQ(countOf("move"), 1) << "a warp was reported as a move";
            EXPECT_EQ(lastOf("move")->a, 20);
            EXPECT_EQ(lastOf("move")->b, 30);
        });
        runScript(script);
        EXPECT_FALSE(script.timedOut());
    });
}

TEST(FenestraWindowManagement, CursorHideAndShowPair)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display* d = input.display();
        int rootX, rootY;
        contentPoint(d, 200, 200, &rootX, &rootY);
        // The server shows the cursor of the window under the pointer, so the pointer has to be
        // over the content before the cursor can be judged.
        input.moveTo(rootX, rootY);
        auto cursorBlank = [d] { return cursorIsBlank(d); };
        EXPECT_FALSE(cursorBlank());
        glutHideCursor();
        // A second hide must not add up: hidden stays 1, and the single show below is enough to
        // bring the cursor back.
        glutHideCursor();
        EXPECT_EQ(hidden, 1);
        EXPECT_TRUE(cursorBlank());
        glutShowCursor();
        EXPECT_EQ(hidden, 0);
        EXPECT_EQ(plat::cursorHideCount(), 0);
        EXPECT_FALSE(cursorBlank());
        glutShowCursor(); // not hidden: no effect
        EXPECT_EQ(plat::cursorHideCount(), 0);
    });
}

TEST(FenestraWindowManagement, ACursorHiddenBeforeTheWindowStaysHiddenOverIt)
{
    runIsolated([] {
        glutInit(nullptr, nullptr);
        // There is no window yet to take the blank cursor, so the request has to be remembered and
        // applied when the window is made.
        glutHideCursor();
        ASSERT_EQ(glutCreateWindow("hidden cursor"), 0);
        XInput input;
        Display* d = input.display();
        int rootX, rootY;
        contentPoint(d, 200, 200, &rootX, &rootY);
        input.moveTo(rootX, rootY);
        EXPECT_EQ(hidden, 1);
        EXPECT_TRUE(cursorIsBlank(d));
        glutShowCursor();
        EXPECT_FALSE(cursorIsBlank(d));
    });
}

TEST(FenestraWindowManagement, TitlesShowAsUtf8AndLongOnesAreCut)
{
    runIsolated([] {
        glutInit(nullptr, nullptr);
        // Read as Mac OS Roman: 0x8E is e acute.
        ASSERT_EQ(glutCreateWindow("caf\x8E"), 0);
        XInput input;
        Display* d = input.display();
        // The window shows the character in UTF-8, two bytes for the one passed in, while gTitle
        // keeps the caller's bytes unchanged.
        EXPECT_EQ(windowTitle(d), "caf\xC3\xA9");
        EXPECT_STREQ(gTitle, "caf\x8E");
        // The old name property in Latin-1, as XFetchName reads it.
        EXPECT_EQ(windowTitle(d, "WM_NAME"), "caf\xE9");
        char* fetched = nullptr;
        ASSERT_NE(XFetchName(d, fenestraXWindow(), &fetched), 0);
        EXPECT_STREQ(fetched, "caf\xE9");
        XFree(fetched);

        std::string euros;
        for (int i = 0; i < 100; ++i)
            euros += "\xE2\x82\xAC"; // 300 bytes
        glutSetWindowTitle(euros.c_str());
        // The record holds at most 254 bytes and is cut between characters. At 3 bytes each, 84
        // euro signs take 252, and an 85th would need 255. The window itself still shows all 100.
        EXPECT_EQ(std::strlen(gTitle), 252u); // 84 whole characters
        EXPECT_EQ(windowTitle(d), euros);
        // Latin-1 has no euro sign, so the old property cannot use it for this title and carries
        // the UTF-8 text instead.
        EXPECT_EQ(windowTitle(d, "WM_NAME"), euros);

        // Every Mac OS Roman byte is a character: the record keeps 254 of them,
        // the window shows all 300, and after full screen the record's UTF-8
        // reading, where each byte that is no UTF-8 shows as U+FFFD.
        const std::string macRoman(300, '\x8E');
        std::string shown, restored;
        for (int i = 0; i < 300; ++i)
            shown += "\xC3\xA9";
        for (int i = 0; i < 254; ++i)
            restored += "\xEF\xBF\xBD";
        ASSERT_EQ(glutCreateWindow(macRoman.c_str()), 0);
        EXPECT_EQ(std::strlen(gTitle), 254u);
        EXPECT_EQ(windowTitle(d), shown);
        EXPECT_EQ(windowTitle(d, "WM_NAME"), std::string(300, '\xE9'));
        // Going to full screen and back sets the title again from gTitle. That is how the
        // shortened record becomes visible in the window.
        glutFullScreen();
        glutExitFullScreen();
        EXPECT_EQ(windowTitle(d), restored);
    });
}

TEST(FenestraWindowManagement, GlutGetAnswersEveryCode)
{
    runIsolated([] {
        openWindow();
        Script script;
        static int firstElapsed;
        script.act([] {
            EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 0);
            firstElapsed = glutGet(GLUT_ELAPSED_TIME);
            EXPECT_GE(firstElapsed, 0);
            EXPECT_LT(firstElapsed, 5000);
        });
        static double start;
        script.act([] { start = nowSeconds(); });
        script.waitFor("100 ms", [] { return nowSeconds() - start >= 0.1; });
        script.act([] {
            int elapsed = glutGet(GLUT_ELAPSED_TIME);
            // The elapsed time is in milliseconds, so a wait of 0.1 seconds must add at least 100.
            // The upper bound of 1000 leaves room for a slow machine but would catch a wrong unit.
            EXPECT_GE(elapsed - firstElapsed, 100);
            EXPECT_LT(elapsed - firstElapsed, 1000);
            // Codes that belong to no query, a negative one included, are answered with 0 and not
            // with an error.
            EXPECT_EQ(glutGet(100), 0);
            EXPECT_EQ(glutGet(0), 0);
            EXPECT_EQ(glutGet(-1), 0);
            EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 400);
            EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 400);
            EXPECT_EQ(glutGet(FENESTRA_MOUSE_X), 0);
        });
        runScript(script);
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
    });
}

TEST(FenestraWithoutInit, ClosingEndsTheProcessThroughThePlainApplication)
{
    runIsolated([] {
        // Creating a window works without glutInit. What is missing is the menu, as the next check
        // shows, and the way a close request is handled.
        ASSERT_EQ(glutCreateWindow("no init"), 0);
        EXPECT_EQ(fenestra::NSApp->mainMenu(), nullptr);
        XInput input;
        sendCloseRequest(input.display());
        // The process is expected to end inside glutMainLoop, so buffered output is written out
        // first in case the ending does not flush it.
        std::fflush(stdout);
        glutMainLoop();
        // Reached only if the loop returns. After glutInit a close request merely stops the loop;
        // without it the process itself has to end.
        ADD_FAILURE() << "glutMainLoop returned instead of ending the process";
    });
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The private X server has to run before the first test, since the windows and the input
    // connections need it. Without one no test is run and the status is 1.
    if (!testXServerStart())
        return 1;
    return RUN_ALL_TESTS();
}
