// A GLUT program written as a tutorial writes one, driven through XTest: the
// functions, constants and callbacks Fenestra takes from GLUT.
#include <gtest/gtest.h>

#include "recorder.h"

#include "internal.h"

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
        runScript(script);
        std::vector<int> expected;
        for (const Case &c : cases)
            expected.push_back(c.special);
        EXPECT_EQ(firstsOf("special"), expected);
        EXPECT_EQ(firstsOf("specialup"), expected);
        EXPECT_EQ(firstsOf("key"), (std::vector<int>{'d', 1, 100}));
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
        glutSetCursor(GLUT_CURSOR_NONE);
        EXPECT_TRUE(cursorIsBlank(input.display()));
        glutSetCursor(GLUT_CURSOR_INHERIT);
        EXPECT_FALSE(cursorIsBlank(input.display()));
        glutSetCursor(GLUT_CURSOR_NONE);
        glutSetCursor(GLUT_CURSOR_CROSSHAIR);
        EXPECT_FALSE(cursorIsBlank(input.display()));
        glutFullScreenToggle();
        EXPECT_EQ(gFullScreen, 1);
        glutLeaveFullScreen();
        EXPECT_EQ(gFullScreen, 0);
    });
}

int main(int argc, char **argv) { return runWindowTests(argc, argv); }
