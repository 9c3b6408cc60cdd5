// Window management under a light EWMH window manager (openbox) on a private
// Xvfb: placement, full screen through the manager, focus, hiding.
#include <gtest/gtest.h>

#include "window_harness.h"

#include "internal.h"
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

using namespace fenestra_test;

namespace {

// Checks what a window manager does to the library's window by reading the server's state over a
// second X connection. Each test opens the window, queues waits and actions on a Script, then
// starts it and enters glutMainLoop, where those steps run. The callbacks leave their traces in
// sReshapes and sKeys, which the waiting conditions poll along with window properties. The window
// has to be opened before anything is queried, because the helpers ask about the library's current
// X window.
std::vector<int> sReshapes;  // width, height pairs
int sKeys = 0;

void recordReshape(int w, int h)
{
    sReshapes.push_back(w);
    sReshapes.push_back(h);
}

// Compares the newest pair alone, so intermediate sizes reported on the way do not matter. Before
// the first reshape it is false.
bool lastReshapeIs(int w, int h)
{
    size_t n = sReshapes.size();
    return n >= 2 && sReshapes[n - 2] == w && sReshapes[n - 1] == h;
}

// Reads a property of the library's window through d. A property that is absent, of another type
// or not in 32-bit format gives an empty vector, so callers can poll before the manager has set
// it.
std::vector<unsigned long> longProperty(Display *d, const char *name, Atom type)
{
    // The library has its own connection, so its pending requests must reach the server before d
    // asks, or the answer could be stale.
    syncLibraryConnection();
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(d, fenestraXWindow(), XInternAtom(d, name, False), 0, 64, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib returns format 32 data as an array of C longs, even where a long has 64 bits, so
        // reading it as 32-bit integers would split the values.
        const unsigned long *longs = reinterpret_cast<unsigned long *>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

bool fullScreenState(Display *d)
{
    Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    for (unsigned long atom : longProperty(d, "_NET_WM_STATE", XA_ATOM))
        if (atom == fullScreen)
            return true;
    return false;
}

bool decorated(Display *d)
{
    std::vector<unsigned long> extents = longProperty(d, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // The extents come as left, right, top, bottom, so index 2 is the top.
    return extents.size() == 4 && extents[2] > 0;  // a title bar on top
}

// Gives the first value of WM_STATE, or -1 while the property is missing, which equals neither
// NormalState nor IconicState.
long wmState(Display *d)
{
    std::vector<unsigned long> state = longProperty(d, "WM_STATE", XInternAtom(d, "WM_STATE", False));
    return state.empty() ? -1 : static_cast<long>(state[0]);
}

void openWindow()
{
    glutInit(nullptr, nullptr);
    ASSERT_EQ(glutCreateWindow("Managed"), 0);
    glutReshapeFunc(recordReshape);
    // The lambda captures nothing so that it converts to a plain function pointer, which is why
    // the counter lives at file scope.
    glutKeyboardFunc([](unsigned char, int, int) { ++sKeys; });
}

}  // namespace

TEST(FenestraManaged, ThePlacementIsTheContentsAndKeysArriveWithFocus)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display *d = input.display();
        Script script;
        script.waitFor("the decorations", [d] { return decorated(d); });
        script.act([&] {
            int x, y;
            contentOrigin(d, &x, &y);
            EXPECT_EQ(x, 30);
            EXPECT_EQ(y, 60);
            // The outer frame holds the decorations around the content.
            FNRect frame = fenestra::window->frame();
            EXPECT_LT(frame.origin.x, 30);
            EXPECT_GT(frame.size.height, 400);
            EXPECT_EQ(glutGet(GLUT_WINDOW_X), 30);
            EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 60);
            input.tap(XK_k);
        });
        script.waitFor("the key", [] { return sKeys == 1; });
        // Placed anew, the content goes where it is asked, the frame around it.
        script.act([] { glutPositionWindow(200, 150); });
        script.waitFor("the content at (200, 150)", [d] {
            int x, y;
            contentOrigin(d, &x, &y);
            return x == 200 && y == 150;
        });
        script.act([] {
            EXPECT_EQ(glutGet(GLUT_WINDOW_X), 200);
            EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 150);
            EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 400);
            glutReshapeWindow(300, 200);
        });
        // A new size keeps the content's corner.
        script.waitFor("the reshape to 300 by 200", [] { return lastReshapeIs(300, 200); });
        script.act([d] {
            int x, y;
            contentOrigin(d, &x, &y);
            EXPECT_EQ(x, 200);
            EXPECT_EQ(y, 150);
        });
        script.start(10);
        glutMainLoop();
    });
}

TEST(FenestraManaged, FullScreenThroughTheManagerAndBackTwice)
{
    runIsolated(
        [] {
            openWindow();
            glutSetWindowTitle("Gloss mapping example");
            XInput input;
            Display *d = input.display();
            // Static, so the captureless steps can share it: one step stores the frame and a later
            // one compares with it.
            static FNRect frameBefore;
            Script script;
            script.waitFor("the decorations", [d] { return decorated(d); });
            // This loop only queues steps. The second round starts from the restored window, so a
            // placement that drifted or was saved wrongly the first time would show.
            for (int round = 0; round < 2; ++round) {
                script.act([] {
                    frameBefore = fenestra::window->frame();
                    glutFullScreen();
                });
                script.waitFor("the full-screen reshape", [] { return lastReshapeIs(1280, 1024); });
                script.act([d] {
                    EXPECT_TRUE(fullScreenState(d));
                    int x, y;
                    contentOrigin(d, &x, &y);
                    EXPECT_EQ(x, 0);
                    EXPECT_EQ(y, 0);
                    EXPECT_EQ(gSavedWindowPosition.size.width, frameBefore.size.width);
                    // With the content at the screen's origin, window and root coordinates
                    // coincide, so a warp to 0, 0 must read back as 0, 0 from the root.
                    glutWarpPointer(0, 0);
                    syncLibraryConnection();
                    Window root, child;
                    int rootX, rootY, wx, wy;
                    unsigned mask;
                    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &wx, &wy, &mask);
                    EXPECT_EQ(rootX, 0);
                    EXPECT_EQ(rootY, 0);
                    glutExitFullScreen();
                });
                script.waitFor("the reshape back", [] { return lastReshapeIs(400, 400); });
                // Size, decorations and position can come back at different moments, so each is
                // awaited before the frame is compared exactly.
                script.waitFor("the decorations back", [d] { return decorated(d); });
                script.waitFor("the place back", [d] {
                    int x, y;
                    contentOrigin(d, &x, &y);
                    return x == 30 && y == 60;
                });
                script.act([d] {
                    EXPECT_FALSE(fullScreenState(d));
                    EXPECT_EQ(windowTitle(d), "Gloss mapping example");
                    FNRect frame = fenestra::window->frame();
                    EXPECT_EQ(frame.origin.x, frameBefore.origin.x);
                    EXPECT_EQ(frame.origin.y, frameBefore.origin.y);
                    EXPECT_EQ(frame.size.width, frameBefore.size.width);
                    EXPECT_EQ(frame.size.height, frameBefore.size.height);
                });
            }
            script.start(20);
            glutMainLoop();
        },
        40);
}

TEST(FenestraManaged, HideIconifiesAndShowAllRestores)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display *d = input.display();
        Script script;
        script.waitFor("the normal state", [d] { return wmState(d) == NormalState; });
        script.act([&] {
            input.key(XK_Control_L, true);
            input.tap(XK_h);
            // Control is released only after the h, so the shortcut sees it held and no later key
            // inherits it.
            input.key(XK_Control_L, false);
        });
        script.waitFor("the iconic state", [d] { return wmState(d) == IconicState; });
        // Show all by its keys, though no window of ours has the focus now.
        script.act([&] { showAllByKeys(input); });
        script.waitFor("the normal state again", [d] { return wmState(d) == NormalState; });
        script.start(10);
        glutMainLoop();
        // The shortcut keys were handled by the library and never reached the keyboard callback.
        EXPECT_EQ(sKeys, 0);
    });
}

// Destroyed by another client under a manager, which reparented it: the loop
// ends as on closing, with no X error.
TEST(FenestraManaged, AWindowDestroyedByAnotherClientEndsTheLoop)
{
    runIsolated([] {
        openWindow();
        glutRepeatingTimer(1);
        XInput input;
        Display *d = input.display();
        Script script;
        script.waitFor("the decorations", [d] { return decorated(d); });
        script.act([d] {
            XDestroyWindow(d, fenestraXWindow());
            // Makes the server carry out the destruction before the step ends.
            XSync(d, False);
        });
        // This condition never holds, so only the loop ending by itself or the script's time limit
        // can finish the test, and timedOut tells which.
        script.waitFor("the loop to stop", [] { return false; });
        script.start(10);
        glutMainLoop();
        EXPECT_FALSE(script.timedOut());
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
        // Calls on the vanished window have to be harmless. The sync afterwards brings out any X
        // error they caused while the test is still running.
        glutSetWindowTitle("gone");
        glutFullScreen();
        syncLibraryConnection();
    });
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The manager needs a running server, so it is started second, and no test runs if either
    // fails.
    if (!testXServerStart() || !testXServerStartWindowManager())
        return 1;
    return RUN_ALL_TESTS();
}
