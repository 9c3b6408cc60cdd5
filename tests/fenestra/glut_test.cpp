// A GLUT program written as a tutorial writes one, driven through XTest: the
// functions, constants and callbacks Fenestra takes from GLUT.
#include <gtest/gtest.h>

#include "recorder.h"

#include "internal.h"
#include "platform/x11_test_hooks.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace fenestra_test;

namespace {

/* ---- the tutorial's program ---- */

int sIdleCalls = 0;

void display(void)
{
    ++sDisplayCalls;
    glutSwapBuffers();
}

void keyboard(unsigned char key, int x, int y) { sCalls.push_back({"key", key, x, y, glutGetModifiers()}); }
void keyboardUp(unsigned char key, int x, int y) { sCalls.push_back({"keyup", key, x, y, 0}); }
void special(int key, int x, int y) { sCalls.push_back({"special", key, x, y, glutGetModifiers()}); }
void specialUp(int key, int x, int y) { sCalls.push_back({"specialup", key, x, y, 0}); }
void character(unsigned int c, int x, int y) { sCalls.push_back({"char", static_cast<int>(c), x, y, 0}); }
void mouse(int button, int state, int x, int y)
{
    sCalls.push_back({"mouse", button, state, x, y});
    sCalls.push_back({"mousemods", glutGetModifiers(), 0, 0, 0});
}
void wheel(int which, int direction, int x, int y) { sCalls.push_back({"wheel", which, direction, x, y}); }
void timer(int value) { sCalls.push_back({"timer", value, 0, 0, 0}); }
void closed(void) { sCalls.push_back({"close", 0, 0, 0, 0}); }
void reshape(int width, int height) { sCalls.push_back({"reshape", width, height, 0, 0}); }

void startTutorialProgram()
{
    glutInit(nullptr, nullptr);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH | GLUT_STENCIL | GLUT_MULTISAMPLE);
    glutInitContextVersion(3, 2);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    glutInitContextFlags(GLUT_FORWARD_COMPATIBLE | GLUT_DEBUG);
    glutInitWindowSize(400, 400);
    ASSERT_EQ(glutCreateWindow("Tutorial"), 0);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutKeyboardUpFunc(keyboardUp);
    glutSpecialFunc(special);
    glutSpecialUpFunc(specialUp);
    glutCharacterFunc(character);
    glutMouseFunc(mouse);
    glutMouseWheelFunc(wheel);
    glutCloseFunc(closed);
}

// The recorded calls of one kind, their first numbers in order.
std::vector<int> firstsOf(const char *what)
{
    std::vector<int> firsts;
    for (const Call &call : callsOf(what))
        firsts.push_back(call.a);
    return firsts;
}

}  // namespace

TEST(FenestraGlut, KeysWithAGlutKeyCodeGoToTheSpecialCallbacks)
{
    struct Case {
        KeySym keysym;
        int special;
    };
    static const Case cases[] = {
        {XK_F1, GLUT_KEY_F1},     {XK_F8, GLUT_KEY_F8},         {XK_F12, GLUT_KEY_F12},
        {XK_Left, GLUT_KEY_LEFT}, {XK_Up, GLUT_KEY_UP},         {XK_Right, GLUT_KEY_RIGHT},
        {XK_Down, GLUT_KEY_DOWN}, {XK_Prior, GLUT_KEY_PAGE_UP}, {XK_Next, GLUT_KEY_PAGE_DOWN},
        {XK_Home, GLUT_KEY_HOME}, {XK_End, GLUT_KEY_END},       {XK_Insert, GLUT_KEY_INSERT},
    };
    runIsolated([] {
        startTutorialProgram();
        XInput input;
        input.moveToContent(10, 20);
        Script script;
        script.act([&input] {
            for (const Case &c : cases)
                input.tap(c.keysym);
            input.tap(XK_d);  // an ordinary key stays the keyboard callback's
        });
        script.waitFor("every release", [] { return countOf("keyup") == 1; });
        // Without special callbacks the same keys reach the keyboard callback as before.
        script.act([&input] {
            glutSpecialFunc(nullptr);
            glutSpecialUpFunc(nullptr);
            input.tap(XK_F1);
            input.tap(XK_F8);
        });
        script.waitFor("F1 and F8 as keys", [] { return countOf("keyup") == 3; });
        // With only the special-up callback, the press is the keyboard callback's, the release not.
        script.act([&input] {
            glutSpecialUpFunc(specialUp);
            input.tap(XK_F2);
        });
        script.waitFor("F2's release", [] { return countOf("specialup") == 13; });
        runScript(script);
        std::vector<int> expected;
        for (const Case &c : cases)
            expected.push_back(c.special);
        EXPECT_EQ(firstsOf("special"), expected);
        expected.push_back(GLUT_KEY_F2);
        EXPECT_EQ(firstsOf("specialup"), expected);
        EXPECT_EQ(firstsOf("key"), (std::vector<int>{'d', 1, 100, 2}));
        EXPECT_EQ(firstsOf("keyup"), (std::vector<int>{'d', 1, 100}));
        // At window coordinates, as the keyboard callback's.
        EXPECT_EQ(callsOf("special")[0].b, 10);
        EXPECT_EQ(callsOf("special")[0].c, 380);
    });
}

// Every typed character once as Unicode, beside the keyboard callback's byte:
// Latin, Cyrillic (whose byte is the same as Backspace's), a euro sign, a
// dead-key composition; keys that type nothing give no character.
TEST(FenestraGlut, TheCharacterCallbackGetsEveryTypedCharacterAsUnicode)
{
    runIsolated([] {
        setenv("LC_ALL", "C.UTF-8", 1);
        setLayout("fr");
        startTutorialProgram();
        XInput input;
        const KeyCode zhe = input.bindSpareKeycode(XK_Cyrillic_zhe);
        Script script;
        script.act([&input, zhe] {
            input.tap(XK_z);
            input.tap(XK_eacute);  // on the French 2 key
            input.tap(XK_F2);
            input.tap(XK_Shift_L);
            input.keycode(zhe, true);
            input.keycode(zhe, false);
            input.tap(XK_dead_circumflex);
            input.tap(XK_e);
            input.tap(XK_Return);
        });
        script.waitFor("the last release", [] {
            const Call *last = lastOf("keyup");
            return last != nullptr && last->a == 13;
        });
        runScript(script);
        setLayout("us");
        EXPECT_EQ(firstsOf("char"), (std::vector<int>{'z', 0xE9, 0x436, 0xEA, 13}));
        EXPECT_EQ(firstsOf("special"), (std::vector<int>{GLUT_KEY_F2}));
        // The keyboard callback keeps its bytes: é 142, the dead key 0, ê 144.
        std::vector<int> keys = firstsOf("key");
        ASSERT_EQ(keys.size(), 6u);
        EXPECT_EQ(keys[0], 'z');
        EXPECT_EQ(keys[1], 0x8E);
        EXPECT_EQ(keys[3], 0);
        EXPECT_EQ(keys[4], 0x90);
        EXPECT_EQ(keys[5], 13);
    });
    setLayout("us");
}

TEST(FenestraGlut, ModifiersAreKnownInsideKeyAndMouseCallbacks)
{
    runIsolated([] {
        startTutorialProgram();
        XInput input;
        input.moveToContent(50, 60);
        EXPECT_EQ(glutGetModifiers(), 0);  // outside a callback
        Script script;
        script.act([&input] {
            input.key(XK_Shift_L, true);
            input.tap(XK_a);
            input.tap(XK_Left);
            input.key(XK_Shift_L, false);
            input.key(XK_Control_L, true);
            input.key(XK_Alt_L, true);
            input.button(1, true);
            input.button(1, false);
            input.key(XK_Alt_L, false);
            input.key(XK_Control_L, false);
        });
        script.waitFor("the click", [] { return countOf("mouse") == 2; });
        runScript(script);
        ASSERT_EQ(countOf("key"), 1);
        EXPECT_EQ(lastOf("key")->a, 'A');
        EXPECT_EQ(lastOf("key")->d, GLUT_ACTIVE_SHIFT);
        EXPECT_EQ(lastOf("special")->d, GLUT_ACTIVE_SHIFT);
        EXPECT_EQ(firstsOf("mousemods"),
                  (std::vector<int>{GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT, GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT}));
        EXPECT_EQ(callsOf("mouse")[0].a, GLUT_LEFT_BUTTON);
        EXPECT_EQ(callsOf("mouse")[0].b, GLUT_DOWN);
        EXPECT_EQ(callsOf("mouse")[1].b, GLUT_UP);
        EXPECT_EQ(glutGetModifiers(), 0);
    });
}

// Wheel notches go to the wheel callback, and no longer to the mouse callback.
TEST(FenestraGlut, WheelNotchesGoToTheWheelCallback)
{
    runIsolated([] {
        startTutorialProgram();
        XInput input;
        input.moveToContent(30, 40);
        Script script;
        script.act([&input] {
            for (unsigned button : {4u, 5u, 6u, 7u}) {
                input.button(button, true);
                input.button(button, false);
            }
        });
        script.waitFor("four notches", [] { return countOf("wheel") == 4; });
        runScript(script);
        std::vector<Call> notches = callsOf("wheel");
        const int expected[4][2] = {{0, 1}, {0, -1}, {1, -1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(notches[i].a, expected[i][0]) << "notch " << i;
            EXPECT_EQ(notches[i].b, expected[i][1]) << "notch " << i;
            EXPECT_EQ(notches[i].c, 30);
            EXPECT_EQ(notches[i].d, 40);
        }
        EXPECT_EQ(countOf("mouse"), 0);
    });
}

TEST(FenestraGlut, TimersFireOnceEachInDueOrder)
{
    runIsolated([] {
        startTutorialProgram();
        glutTimerFunc(60, timer, 3);
        glutTimerFunc(20, timer, 1);
        glutTimerFunc(40, timer, 2);
        glutTimerFunc(0, timer, 0);
        glutTimerFunc(40, timer, 22);  // due with 2: after it
        usleep(80000);                 // all but the last due in the loop's first pass: their order is the due order
        Script script;
        script.waitFor("five ticks", [] { return countOf("timer") == 5; });
        static double start;
        script.act([] { start = nowSeconds(); });
        script.waitFor("a while more", [] { return nowSeconds() - start > 0.1; });
        runScript(script);
        EXPECT_EQ(firstsOf("timer"), (std::vector<int>{0, 1, 2, 22, 3}));
    });
}

TEST(FenestraGlut, TheIdleCallbackRunsWhileNothingHappensAndCanLeaveTheLoop)
{
    runIsolated(
        [] {
            startTutorialProgram();
            glutIdleFunc([] {
                if (++sIdleCalls == 200)
                    glutLeaveMainLoop();
            });
            glutMainLoop();
            EXPECT_EQ(sIdleCalls, 200);
            EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
        },
        10);
}

TEST(FenestraGlut, IgnoringKeyRepeatGivesOneKeyDownForAHeldKey)
{
    runIsolated([] {
        startTutorialProgram();
        glutIgnoreKeyRepeat(1);
        XInput input;
        XkbSetAutoRepeatRate(input.display(), XkbUseCoreKbd, 50, 10);
        XSync(input.display(), False);
        Script script;
        script.act([&input] { input.key(XK_c, true); });
        static double start;
        script.act([] { start = nowSeconds(); });
        script.waitFor("repeats to have come", [] { return nowSeconds() - start > 0.3; });
        script.act([&input] { input.key(XK_c, false); });
        script.waitFor("the release", [] { return countOf("keyup") == 1; });
        runScript(script);
        EXPECT_EQ(countOf("key"), 1);
        EXPECT_EQ(countOf("char"), 1);
    });
}

TEST(FenestraGlut, ClosingCallsTheCloseCallbackThenReturnsOrExits)
{
    runIsolated([] {
        startTutorialProgram();
        XInput input;
        Script script;
        script.act([&input] { sendCloseRequest(input.display()); });
        script.waitFor("the loop to end", [] { return false; });
        runScript(script, 5);
        EXPECT_FALSE(script.timedOut());
        EXPECT_EQ(countOf("close"), 1);
    });
    // With GLUT_ACTION_EXIT the process ends with status 0 after the callback.
    runIsolated([] {
        startTutorialProgram();
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
        XInput input;
        sendCloseRequest(input.display());
        glutMainLoop();
        ADD_FAILURE() << "glutMainLoop returned";
    });
}

TEST(FenestraGlut, TheEntryCallbackTellsThePointerComingAndGoing)
{
    runIsolated([] {
        startTutorialProgram();
        glutEntryFunc([](int state) { sCalls.push_back({"entry", state, 0, 0, 0}); });
        XInput input;
        input.moveTo(1000, 900);  // outside the window
        Script script;
        script.act([&input] { input.moveToContent(50, 50); });
        script.waitFor("the pointer to come in", [] { return countOf("entry") == 1; });
        script.act([&input] {
            input.moveToContent(60, 60);  // a move inside tells nothing
            input.moveTo(1000, 900);
        });
        script.waitFor("the pointer to go out", [] { return countOf("entry") == 2; });
        runScript(script);
        EXPECT_EQ(firstsOf("entry"), (std::vector<int>{GLUT_ENTERED, GLUT_LEFT}));
    });
}

TEST(FenestraGlut, ReshapeWindowMainLoopEventAndTheScreenSize)
{
    runIsolated([] {
        startTutorialProgram();
        EXPECT_EQ(glutGet(GLUT_SCREEN_WIDTH), 1280);
        EXPECT_EQ(glutGet(GLUT_SCREEN_HEIGHT), 1024);
        glutReshapeWindow(300, 200);
        for (int i = 0; i < 200 && glutGet(GLUT_WINDOW_WIDTH) != 300; ++i) {
            glutMainLoopEvent();
            usleep(5000);
        }
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 300);
        EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 200);
        ASSERT_NE(lastOf("reshape"), nullptr);
        EXPECT_EQ(lastOf("reshape")->a, 300);
        EXPECT_EQ(lastOf("reshape")->b, 200);
        // One pass draws what was asked for and returns without waiting.
        int draws = sDisplayCalls;
        glutPostRedisplay();
        double start = nowSeconds();
        glutMainLoopEvent();
        EXPECT_EQ(sDisplayCalls, draws + 1);
        EXPECT_LT(nowSeconds() - start, 1.0);
    });
}

namespace {

// Handles events until the window has the size, or a second has passed.
void settleAt(int width, int height)
{
    for (int i = 0; i < 200 && !(glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height); ++i) {
        glutMainLoopEvent();
        usleep(5000);
    }
}

}  // namespace

// Sizes asked for before the window system answered the last: the newest
// counts, the content's corner staying. A full-screen window leaves full
// screen first, as in GLUT, and takes the size asked.
TEST(FenestraGlut, ReshapeWindowTwiceInARowAndFromFullScreen)
{
    runIsolated([] {
        startTutorialProgram();
        XInput input;
        Display *d = input.display();
        int x0, y0;
        contentOrigin(d, &x0, &y0);
        glutReshapeWindow(500, 300);
        glutReshapeWindow(320, 240);
        settleAt(320, 240);
        unsigned width, height;
        contentSize(d, &width, &height);
        EXPECT_EQ(width, 320u);
        EXPECT_EQ(height, 240u);
        int x, y;
        contentOrigin(d, &x, &y);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(y, y0);
        EXPECT_TRUE(lastReshapeIs(320, 240));

        glutFullScreen();
        settleAt(1280, 1024);
        glutReshapeWindow(350, 250);
        EXPECT_EQ(gFullScreen, 0);
        settleAt(350, 250);
        contentSize(d, &width, &height);
        EXPECT_EQ(width, 350u);
        EXPECT_EQ(height, 250u);
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 350);
        EXPECT_TRUE(lastReshapeIs(350, 250));
    });
}

// The content's top-left corner on the screen, asked and set as
// glutInitWindowPosition gives it; placing a full-screen window leaves full
// screen first, with the size it had before.
TEST(FenestraGlut, PositionWindowPlacesTheContentAndGlutGetTellsWhere)
{
    runIsolated([] {
        glutInitWindowPosition(70, 90);
        startTutorialProgram();
        XInput input;
        Display *d = input.display();
        struct Case {
            int x, y;        // asked for
            int gotX, gotY;  // where the content is then
        };
        const Case cases[] = {
            {200, 150, 200, 150},
            {0, 0, 0, 0},
            {-50, 30, -50, 30},                    // partly off the screen, as X allows
            {1 << 20, -(1 << 20), 32767, -32768},  // beyond what X holds: clamped
        };
        EXPECT_EQ(glutGet(GLUT_WINDOW_X), 70);
        EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 90);
        for (const Case &c : cases) {
            glutPositionWindow(c.x, c.y);
            int x, y;
            contentOrigin(d, &x, &y);
            EXPECT_EQ(x, c.gotX) << c.x;
            EXPECT_EQ(y, c.gotY) << c.y;
            EXPECT_EQ(glutGet(GLUT_WINDOW_X), c.gotX) << c.x;
            EXPECT_EQ(glutGet(GLUT_WINDOW_Y), c.gotY) << c.y;
        }
        glutPositionWindow(100, 80);
        glutFullScreen();
        syncLibraryConnection();
        EXPECT_EQ(glutGet(GLUT_WINDOW_X), 0);
        EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 0);
        glutPositionWindow(300, 120);
        EXPECT_EQ(gFullScreen, 0);
        int x, y;
        contentOrigin(d, &x, &y);
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 120);
        unsigned width, height;
        contentSize(d, &width, &height);
        EXPECT_EQ(width, 400u);
        EXPECT_EQ(height, 400u);
    });
}

TEST(FenestraGlut, CursorFullScreenNamesAndTheProfileLine)
{
    runIsolated([] {
        testing::internal::CaptureStderr();
        glutInitContextProfile(GLUT_CORE_PROFILE);
        glutInitContextFlags(GLUT_DEBUG);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        testing::internal::CaptureStderr();
        glutInitContextProfile(GLUT_COMPATIBILITY_PROFILE);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Fenestra: the context is OpenGL 3.2 core; a compatibility profile is not offered\n");
        startTutorialProgram();
        XInput input;
        input.moveToContent(100, 100);
        const CursorLook standard = cursorLook(input.display());
        glutSetCursor(GLUT_CURSOR_NONE);
        EXPECT_TRUE(cursorIsBlank(input.display()));
        glutSetCursor(GLUT_CURSOR_INHERIT);
        EXPECT_FALSE(cursorIsBlank(input.display()));
        EXPECT_TRUE(cursorLook(input.display()) == standard);
        glutSetCursor(GLUT_CURSOR_NONE);
        glutSetCursor(GLUT_CURSOR_CROSSHAIR);
        EXPECT_FALSE(cursorIsBlank(input.display()));
        // The shapes are their own: the cross's hot spot is its middle, the arrow's its tip.
        const CursorLook cross = cursorLook(input.display());
        EXPECT_FALSE(cross == standard);
        EXPECT_NEAR(cross.xhot, cross.width / 2, 2);
        EXPECT_NEAR(cross.yhot, cross.height / 2, 2);
        glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
        const CursorLook arrow = cursorLook(input.display());
        EXPECT_FALSE(arrow == standard);
        EXPECT_FALSE(arrow == cross);
        EXPECT_LT(arrow.xhot, arrow.width / 3);
        EXPECT_LT(arrow.yhot, arrow.height / 3);
        // Hidden and shown again, the cursor keeps its shape; another GLUT shape shows the standard one.
        glutSetCursor(GLUT_CURSOR_CROSSHAIR);
        glutHideCursor();
        EXPECT_TRUE(cursorIsBlank(input.display()));
        glutShowCursor();
        EXPECT_TRUE(cursorLook(input.display()) == cross);
        glutSetCursor(2);  // GLUT's "info" hand
        EXPECT_TRUE(cursorLook(input.display()) == standard);
        glutFullScreenToggle();
        EXPECT_EQ(gFullScreen, 1);
        glutLeaveFullScreen();
        EXPECT_EQ(gFullScreen, 0);
    });
}

namespace {

// Moves the pointer onto the popup's item `index` of `count`.
void moveOntoPopupItem(XInput &input, int index, int count)
{
    Display *d = input.display();
    Window popup = plat::platformPopupMenuWindow();
    XWindowAttributes attributes;
    XGetWindowAttributes(d, popup, &attributes);
    Window child;
    int x, y;
    XTranslateCoordinates(d, popup, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    int itemHeight = attributes.height / count;
    input.moveTo(x + attributes.width / 2, y + itemHeight * index + itemHeight / 2);
}

// Clicks the popup's item `index` of `count`.
void chooseInPopup(XInput &input, int index, int count)
{
    moveOntoPopupItem(input, index, count);
    input.button(1, true);
    input.button(1, false);
}

void rightClick(XInput &input)
{
    input.button(3, true);
    input.button(3, false);
}

bool popupOpen() { return plat::platformPopupMenuIsOpen(); }

void shiftRightClick(XInput &input)
{
    input.key(XK_Shift_L, true);
    rightClick(input);
    input.key(XK_Shift_L, false);
}

// Its press, its release, both at view coordinates, and the state between.
void expectRightClickAt(const std::vector<Call> &clicks, size_t first, int x, int y)
{
    ASSERT_GE(clicks.size(), first + 2);
    EXPECT_EQ(clicks[first].a, GLUT_RIGHT_BUTTON);
    EXPECT_EQ(clicks[first].b, GLUT_DOWN);
    EXPECT_EQ(clicks[first].c, x);
    EXPECT_EQ(clicks[first].d, y);
    EXPECT_EQ(clicks[first + 1].a, GLUT_RIGHT_BUTTON);
    EXPECT_EQ(clicks[first + 1].b, GLUT_UP);
    EXPECT_EQ(clicks[first + 1].c, x);
    EXPECT_EQ(clicks[first + 1].d, y);
}

}  // namespace

// A program with a mouse callback gets the right button there; Shift with it
// opens the application menu, whose clicks reach no callback.
TEST(FenestraGlut, TheRightButtonIsTheMouseCallbacksAndShiftOpensTheApplicationMenu)
{
    runIsolated([] {
        startTutorialProgram();
        XInput input;
        input.moveToContent(100, 120);
        Script script;
        script.act([&input] { input.button(3, true); });
        script.waitFor("the press", [] { return countOf("mouse") == 1; });
        script.act([&input] {
            EXPECT_EQ(glutMouseIsDown(GLUT_RIGHT_BUTTON), 1);
            EXPECT_FALSE(popupOpen());
            input.button(3, false);
        });
        script.waitFor("the release", [] { return countOf("mouse") == 2; });
        script.act([&input] {
            EXPECT_EQ(glutMouseIsDown(GLUT_RIGHT_BUTTON), 0);
            shiftRightClick(input);
        });
        script.waitFor("the application menu", popupOpen);
        script.act([&input] {
            input.moveToContent(5, 5);  // outside the popup: a click there closes it
            input.button(1, true);
            input.button(1, false);
        });
        script.waitFor("the menu to close", [] { return !popupOpen(); });
        script.act([&input] {
            EXPECT_EQ(countOf("mouse"), 2);
            input.moveToContent(100, 120);
            shiftRightClick(input);
        });
        script.waitFor("the application menu with Shift", popupOpen);
        script.act([&input] { chooseInPopup(input, 3, 4); });  // Quit
        script.waitFor("the loop to end", [] { return false; });
        runScript(script);
        EXPECT_FALSE(script.timedOut());
        std::vector<Call> clicks = callsOf("mouse");
        ASSERT_EQ(clicks.size(), 2u);
        expectRightClickAt(clicks, 0, 100, 120);
    });
}

// An attached menu takes the right button from the mouse callback while it
// is attached; detached, the button is the callback's again.
TEST(FenestraGlut, AMenuAttachedToTheRightButtonOpensInsteadOfTheMouseCallback)
{
    runIsolated([] {
        startTutorialProgram();
        glutMotionFunc([](int x, int y) { sCalls.push_back({"drag", x, y, 0, 0}); });
        glutCreateMenu([](int value) { sCalls.push_back({"chosen", value, 0, 0, 0}); });
        glutAddMenuEntry("Only", 7);
        glutAttachMenu(GLUT_RIGHT_BUTTON);
        XInput input;
        Script script;
        script.act([&input] {
            input.moveToContent(100, 120);
            input.button(3, true);
            input.moveToContent(110, 130);  // the popup's drag, not the program's
        });
        script.waitFor("the program's menu", popupOpen);
        // The press's release on an entry chooses it.
        script.act([&input] {
            EXPECT_EQ(glutMouseIsDown(GLUT_RIGHT_BUTTON), 0);
            moveOntoPopupItem(input, 0, 1);
            input.button(3, false);
        });
        script.waitFor("the choice", [] { return countOf("chosen") == 1; });
        script.act([&input] {
            EXPECT_EQ(countOf("mouse"), 0);
            EXPECT_EQ(countOf("drag"), 0);
            glutDetachMenu(GLUT_RIGHT_BUTTON);
            input.moveToContent(40, 50);
            rightClick(input);
        });
        script.waitFor("the click in the mouse callback", [] { return countOf("mouse") == 2; });
        runScript(script);
        EXPECT_FALSE(popupOpen());
        EXPECT_EQ(lastOf("chosen")->a, 7);
        expectRightClickAt(callsOf("mouse"), 0, 40, 50);
    });
}

// The demo's case: with no mouse callback the right button opens the
// application menu, and holding it counts as no press of the program's.
TEST(FenestraGlut, WithoutAMouseCallbackTheRightButtonOpensTheApplicationMenu)
{
    runIsolated([] {
        startTutorialProgram();
        glutMouseFunc(nullptr);
        XInput input;
        input.moveToContent(100, 120);
        Script script;
        script.act([&input] { input.button(3, true); });
        script.waitFor("the application menu", popupOpen);
        script.act([&input] {
            EXPECT_EQ(glutMouseIsDown(GLUT_RIGHT_BUTTON), 0);
            input.button(3, false);
            chooseInPopup(input, 3, 4);  // Quit
        });
        script.waitFor("the loop to end", [] { return false; });
        runScript(script);
        EXPECT_FALSE(script.timedOut());
    });
}

// A menu of the program's own, with a submenu, on the right button: each
// entry calls its menu's callback with its value.
TEST(FenestraGlut, AnAttachedMenuOpensOnItsButtonAndCallsBackWithTheValue)
{
    runIsolated([] {
        startTutorialProgram();
        int sizes = glutCreateMenu([](int value) { sCalls.push_back({"size", value, 0, 0, 0}); });
        glutAddMenuEntry("Small", 10);
        glutAddMenuEntry("Large", 20);
        int colours = glutCreateMenu([](int value) { sCalls.push_back({"colour", value, 0, 0, 0}); });
        glutAddMenuEntry("Red", 1);
        glutAddMenuEntry("Green", 2);
        glutAddSubMenu("Size", sizes);
        glutAttachMenu(GLUT_RIGHT_BUTTON);
        EXPECT_EQ(glutGetMenu(), colours);
        XInput input;
        Script script;
        // Red, Green, Size, then Size's Small and Large.
        const int choices[] = {1, 4, 0};
        for (int choice : choices) {
            script.act([&input] {
                input.moveToContent(100, 120);
                rightClick(input);
            });
            script.waitFor("the program's menu", popupOpen);
            script.act([&input, choice] { chooseInPopup(input, choice, 5); });
            script.waitFor("the menu to close", [] { return !popupOpen(); });
        }
        // Destroyed, it leaves the right button to the mouse callback again,
        // and Shift with it to the application menu.
        script.act([&input, colours] {
            EXPECT_EQ(countOf("mouse"), 0);
            glutDestroyMenu(colours);
            EXPECT_EQ(glutGetMenu(), 0);
            input.moveToContent(100, 120);
            rightClick(input);
        });
        script.waitFor("the click in the mouse callback", [] { return countOf("mouse") == 2; });
        script.act([&input] { shiftRightClick(input); });
        script.waitFor("the application menu", popupOpen);
        script.act([&input] { chooseInPopup(input, 3, 4); });  // Quit
        script.waitFor("the loop to end", [] { return false; });
        runScript(script);
        EXPECT_FALSE(script.timedOut());
        EXPECT_EQ(firstsOf("colour"), (std::vector<int>{2, 1}));
        EXPECT_EQ(firstsOf("size"), (std::vector<int>{20}));
        expectRightClickAt(callsOf("mouse"), 0, 100, 120);
    });
}

// A menu inside itself, and menus whose submenus multiply, open as a popup of
// bounded size rather than without end.
TEST(FenestraGlut, AMenuInsideItselfOpensBounded)
{
    runIsolated([] {
        startTutorialProgram();
        int previous = 0;
        for (int level = 0; level < 8; ++level) {
            int menu = glutCreateMenu([](int) {});
            glutAddMenuEntry("entry", level);
            for (int i = 0; i < 10 && previous != 0; ++i)
                glutAddSubMenu("deeper", previous);
            glutAddSubMenu("itself", menu);
            previous = menu;
        }
        glutAttachMenu(GLUT_RIGHT_BUTTON);
        XInput input;
        Script script;
        script.act([&input] {
            input.moveToContent(100, 120);
            rightClick(input);
        });
        script.waitFor("the menu", popupOpen);
        script.act([&input] {
            input.moveTo(1270, 1010);
            input.button(1, true);
            input.button(1, false);
        });
        script.waitFor("the menu to close", [] { return !popupOpen(); });
        runScript(script);
        EXPECT_FALSE(script.timedOut());
    });
}

int main(int argc, char **argv) { return runWindowTests(argc, argv); }
