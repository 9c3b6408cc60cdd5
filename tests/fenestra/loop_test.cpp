// The main loop: reshape, redisplay, the timer, stopping, under a private Xvfb
// with no window manager.
#include <gtest/gtest.h>

#include "recorder.h"

#include "internal.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <time.h>

#include <string>

using namespace fenestra_test;

TEST(FenestraLoop, FirstReshapeComesFromTheLoopBeforeAnyDraw)
{
    runIsolated([] {
        openWindow();
        Script script;
        // Once a draw has happened the first reshape must be behind it, so the record is complete
        // enough to check its order.
        script.waitFor("a draw", [] { return sDisplayCalls > 0; });
        runScript(script);
        ASSERT_FALSE(sCalls.empty());
        EXPECT_EQ(sCalls[0].what, "reshape");
        EXPECT_EQ(sCalls[0].a, 400);
        EXPECT_EQ(sCalls[0].b, 400);
        // The start-up size is reported once, not again with the first draw.
        EXPECT_EQ(countOf("reshape"), 1);
    });
}

TEST(FenestraLoop, ARealResizePrintsTheLineSetsTheViewportAndCallsReshape)
{
    runIsolated([] {
        openWindow();
        // Static because the reshape callback is a plain function pointer and its lambda cannot
        // capture.
        static GLint viewport[4];
        glutReshapeFunc([](int w, int h) {
            recordReshape(w, h);
            // Read inside the callback, to show that the viewport already has the new size when
            // the program's reshape code runs.
            glGetIntegerv(GL_VIEWPORT, viewport);
        });
        XInput input;
        Display *d = input.display();
        Script script;
        script.act([d] {
            // No window manager stands between, so the server applies this size directly.
            XResizeWindow(d, fenestraXWindow(), 640, 480);
            XSync(d, False);
        });
        // Waits for the size and not for a count, because the first reshape, to 400 x 400, comes
        // through the same callback.
        script.waitFor("the reshape to 640 x 480", [] { return lastReshapeIs(640, 480); });
        // Capturing starts before the loop does, since the line is printed while the resize is
        // being handled.
        testing::internal::CaptureStdout();
        runScript(script);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Resize to 640.000000 480.000000\n"), std::string::npos) << out;
        const Call *last = lastOf("reshape");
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
        // The second call must replace the first timer, not add to it. The interval is given in
        // milliseconds and stored in seconds, so 40 becomes 0.04.
        EXPECT_EQ(plat::PlatTimer::scheduledCount(), 1);
        ASSERT_NE(fenestra::gTimer, nullptr);
        EXPECT_DOUBLE_EQ(fenestra::gTimer->timeInterval(), 0.04);

        static double start;
        static int drawsAtStart;
        Script script;
        // Start-up is kept out of the measured second: time and count are both taken after the
        // first draw.
        script.waitFor("a first draw", [] { return sDisplayCalls > 0; });
        script.act([] {
            start = nowSeconds();
            drawsAtStart = sDisplayCalls;
        });
        script.waitFor("one second", [] { return nowSeconds() - start >= 1.0; });
        runScript(script);
        int draws = sDisplayCalls - drawsAtStart;
        // 25 ticks at 40 ms; at 20 ms or with two timers there would be 50 or 75.
        EXPECT_GE(draws, 20);
        // The range leaves room for late ticks and stays well below 50, the count at the old
        // interval.
        EXPECT_LE(draws, 27);
    });
}

TEST(FenestraLoop, AZeroOrNegativeIntervalStopsTheTimer)
{
    for (int stop : {0, -5}) {
        runIsolated([stop] {
            openWindow();
            glutRepeatingTimer(20);
            static double start;
            static int drawsAtStop;
            Script script;
            // Three draws show that the timer was running before it is stopped.
            script.waitFor("timer draws", [] { return sDisplayCalls >= 3; });
            script.act([stop] {
                glutRepeatingTimer(stop);
                EXPECT_EQ(fenestra::gTimer, nullptr);
                start = nowSeconds();
            });
            // A tick just before the stop may have marked the view already.
            script.waitFor("50 ms", [] { return nowSeconds() - start >= 0.05; });
            // Time and count start again after the pause. A 20 ms timer still alive would add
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
        // Lets the draw every new window gets pass first, so it is not counted with the requested
        // one.
        script.waitFor("the first draw", [] { return sDisplayCalls > 0; });
        script.act([] {
            // The count is taken and all five requests are made within one step, before control
            // returns to the loop, so they are all waiting when it next draws.
            before = sDisplayCalls;
            for (int i = 0; i < 5; ++i)
                glutPostRedisplay();
            start = nowSeconds();
        });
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
            // Drives the loop without a Script, whose ticks would wake it and hide a wait that
            // should not happen.
            glutDisplayFunc([] {
                last = nowSeconds();
                if (++sDisplayCalls == 1)
                    first = last;
                // The fiftieth draw stops the loop in place of asking for another, so the count
                // ends at exactly 50.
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
        Display *d = input.display();
        static double start, cpuAtStart, cpuUsed;
        // This clock advances only while the process is using a processor, so time spent asleep in
        // the wait does not count.
        auto cpuSeconds = [] {
            timespec t;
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
        script.act([cpuSeconds] {
            // Marked only after the window is hidden, so the request cannot be met by a draw until
            // it is shown again.
            glutPostRedisplay();
            start = nowSeconds();
            cpuAtStart = cpuSeconds();
        });
        // The processor time is read in the condition itself, on the first check after 300 ms,
        // before the keys that show the window add work of their own.
        script.waitFor("300 ms", [cpuSeconds] {
            if (nowSeconds() - start < 0.3)
                return false;
            cpuUsed = cpuSeconds() - cpuAtStart;
            return true;
        });
        script.act([&input] { showAllByKeys(input); });
        // The mark must outlast the hiding: it goes away when the window is back and the view is
        // drawn.
        script.waitFor("the draw once shown", [] { return !fenestra::theView->needsDisplay(); });
        runScript(script);
        // A loop that spins would use close to the whole 0.3 seconds.
        EXPECT_LT(cpuUsed, 0.1) << "the loop spun while the window was hidden";
    });
}

// A stop asked for outside input events must not wait for a further event.
TEST(FenestraLoop, AStopFromTheDisplayCallbackEndsTheLoopAtOnce)
{
    using Stop = void (*)();
    // Both ways to stop: the call, and writing the flag directly, which runs no code that could
    // wake the loop.
    const Stop stops[] = {[] { glutExit(); }, [] { gRunning = 0; }};
    for (Stop stop : stops) {
        runIsolated(
            [stop] {
                openWindow();
                // The display callback cannot capture, so the chosen stop reaches it through this
                // static, assigned anew for each run.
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
                // No further draw may follow the one that stopped the loop, though the timer is
                // still set.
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
            Script script;  // it calls glutExit from the tick that ends it
            script.waitFor("a draw", [] { return sDisplayCalls > 0; });
            // Noted in the last step, so the time checked below covers only the way out of the
            // loop.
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
        glutExit();  // glutCheckEvents does not look at the stop flag
        input.tap(XK_g);
        int passes = 0;
        // The limit ends the loop if the key-up does not come; the counts below then fail.
        while (countOf("keyup") == 0 && passes < 1000) {
            glutCheckEvents();
            ++passes;
        }
        EXPECT_EQ(countOf("key"), 1);
        EXPECT_EQ(countOf("keyup"), 1);
        EXPECT_GE(passes, 2);  // one event a call: the press and the release at least
        // The window's first reshape belongs to the main loop's start, which this path does not go
        // through.
        EXPECT_EQ(countOf("reshape"), 0);
    });
}

TEST(FenestraLoop, AWaitWithATimeLimitEndsEmptyWhenItPasses)
{
    runIsolated([] {
        openWindow();
        // The window's first events (mapping, exposure) come first, then nothing.
        int events = 0;
        // Empties the queue: a null result means that 50 ms passed without an event. The limit
        // catches a stream that does not end.
        while (fenestra::NSApp->nextEvent(0.05) != nullptr && events < 1000)
            ++events;
        EXPECT_LT(events, 1000);
        double start = nowSeconds();
        EXPECT_EQ(fenestra::NSApp->nextEvent(0.05), nullptr);
        // Only the lower bound is checked, as a busy machine may wake the process late.
        EXPECT_GE(nowSeconds() - start, 0.05);
    });
}

TEST(FenestraWithoutInit, ClosingEndsTheProcessThroughThePlainApplication)
{
    runIsolated([] {
        // Made without glutInit, and still numbered 0 as the first window.
        ASSERT_EQ(glutCreateWindow("no init"), 0);
        EXPECT_EQ(fenestra::NSApp->mainMenu(), nullptr);
        XInput input;
        // Sent before the loop starts, so the request is already waiting for it.
        sendCloseRequest(input.display());
        // The process is expected to end inside glutMainLoop, so buffered output is written out
        // now.
        std::fflush(stdout);
        glutMainLoop();
        ADD_FAILURE() << "glutMainLoop returned instead of ending the process";
    });
}

int main(int argc, char **argv) { return fenestra_test::runWindowTests(argc, argv); }
