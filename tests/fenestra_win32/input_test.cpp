// The Win32 backend with real input: each test makes a window, runs a
// script of SendInput steps from timers inside glutMainLoop, and compares
// what the callbacks saw. SendInput goes through the system's input queue
// to the focused window, as a user's keys and mouse do.
#include <gtest/gtest.h>

#include "fenestra/Fenestra.h"

#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kLeft = 100, kTop = 100, kWidth = 320, kHeight = 240;
const unsigned kStepMillis = 150;

std::vector<std::string> gSeen;
std::vector<std::function<void()>> gSteps;
size_t gNextStep = 0;
unsigned gStepMillis = kStepMillis;

void note(const char *format, long a, long b = 0, long c = 0, long d = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    gSeen.push_back(text);
}

void onDisplay() { glutSwapBuffers(); }
void onCharacter(unsigned character, int, int) { note("char %lx", static_cast<long>(character)); }
void onSpecial(int key, int, int) { note("special %ld", key); }
void onMouse(int button, int state, int x, int y) { note("mouse %ld %ld %ld,%ld", button, state, x, y); }
void onMotion(int x, int y) { note("drag %ld,%ld", x, y); }
void onClose() { note("close %ld", 0); }

void runNextStep(int)
{
    if (gNextStep == gSteps.size()) {
        glutLeaveMainLoop();
        return;
    }
    gSteps[gNextStep++]();
    glutTimerFunc(gStepMillis, runNextStep, 0);
}

HWND ourWindow() { return FindWindowW(L"FenestraWindow", nullptr); }

// Makes the window, runs the steps a timer apart, and returns when the last has run.
void runScript(const char *title, std::vector<std::function<void()>> steps, unsigned stepMillis = kStepMillis)
{
    gStepMillis = stepMillis;
    int argc = 1;
    char name[] = "fenestra_win32_tests";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(kLeft, kTop);
    glutInitWindowSize(kWidth, kHeight);
    ASSERT_GE(glutCreateWindow(title), 0);
    glutDisplayFunc(onDisplay);
    glutCharacterFunc(onCharacter);
    glutSpecialFunc(onSpecial);
    glutMouseFunc(onMouse);
    glutMotionFunc(onMotion);
    glutCloseFunc(onClose);
    gSteps = std::move(steps);
    gNextStep = 0;
    glutTimerFunc(2 * kStepMillis, runNextStep, 0);  // the window shown and focused first
    glutMainLoop();
}

void sendKey(WORD vk, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

void tapKey(WORD vk)
{
    sendKey(vk, true);
    sendKey(vk, false);
}

// A character no key of the layout has, typed as an input method types it.
void typeUnicode(const std::wstring &units)
{
    for (wchar_t unit : units)
        for (DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = unit;
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            SendInput(1, &input, sizeof input);
        }
}

void pointerTo(int contentX, int contentY)
{
    POINT screen = {contentX, contentY};
    ClientToScreen(ourWindow(), &screen);
    SetCursorPos(screen.x, screen.y);
}

void sendMouse(DWORD flags, DWORD data = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    SendInput(1, &input, sizeof input);
}

TEST(Win32Window, ContentAreaIsPlacedSizedAndTitledAsAsked)
{
    RECT client = {};
    POINT origin = {0, 0};
    wchar_t title[64] = L"";
    runScript("Globe \xd0\xb6 \xe2\x82\xac", {[&] {
                  GetClientRect(ourWindow(), &client);
                  ClientToScreen(ourWindow(), &origin);
                  GetWindowTextW(ourWindow(), title, 64);
              }});
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);
    EXPECT_EQ(origin.x, kLeft);
    EXPECT_EQ(origin.y, kTop);
    EXPECT_EQ(std::wstring(title), L"Globe \x0436 \x20ac");
}

// GL sizes the viewport to the first drawable its context is current on: the
// window's content, as on X, not the hidden window where the context was made.
TEST(Win32Window, TheViewportStartsAsTheContent)
{
    GLint viewport[4] = {-1, -1, -1, -1};
    runScript("viewport", {[&] { glGetIntegerv(GL_VIEWPORT, viewport); }});
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
}

TEST(Win32Window, KeysAndCharactersReachTheirCallbacks)
{
    gSeen.clear();
    runScript("keys", {[] { tapKey('A'); },
                       [] {
                           sendKey(VK_SHIFT, true);
                           tapKey('A');
                           sendKey(VK_SHIFT, false);
                       },
                       [] { tapKey(VK_F1); }, [] { tapKey(VK_RETURN); }, [] { typeUnicode(L"\x0436"); },
                       [] { typeUnicode(L"\xd83d\xde00"); }});
    const std::vector<std::string> expected = {"char 61", "char 41", "special 1", "char d", "char 436", "char 1f600"};
    EXPECT_EQ(gSeen, expected);
}

TEST(Win32Window, ButtonsAndWheelReachTheMouseCallback)
{
    gSeen.clear();
    runScript("buttons", {[] { pointerTo(40, 30); },
                          [] {
                              sendMouse(MOUSEEVENTF_LEFTDOWN);
                              sendMouse(MOUSEEVENTF_LEFTUP);
                          },
                          [] {
                              sendMouse(MOUSEEVENTF_MIDDLEDOWN);
                              sendMouse(MOUSEEVENTF_MIDDLEUP);
                          },
                          [] { sendMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA); },
                          [] { sendMouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(-WHEEL_DELTA)); }});
    const std::vector<std::string> expected = {"mouse 0 0 40,30", "mouse 0 1 40,30", "mouse 1 0 40,30",
                                               "mouse 1 1 40,30", "mouse 3 0 40,30", "mouse 3 1 40,30",
                                               "mouse 4 0 40,30", "mouse 4 1 40,30"};
    EXPECT_EQ(gSeen, expected);
}

// The window keeps the pointer while a button is held, beyond its content too.
TEST(Win32Window, ADragIsFollowedOutsideTheContent)
{
    gSeen.clear();
    runScript("drag", {[] { pointerTo(10, 10); }, [] { sendMouse(MOUSEEVENTF_LEFTDOWN); }, [] { pointerTo(60, 50); },
                       [] { pointerTo(kWidth + 40, kHeight + 30); }, [] { sendMouse(MOUSEEVENTF_LEFTUP); }});
    const std::vector<std::string> expected = {"mouse 0 0 10,10", "drag 60,50", "drag 360,270", "mouse 0 1 360,270"};
    EXPECT_EQ(gSeen, expected);
}

void onEntry(int state) { note("entry %ld", state); }

// Coming in and going out call the entry callback, during a drag too,
// where the window holds the pointer and Windows tells no leaving. Wine
// notices a leaving by looking at the pointer now and then, not at once as
// Windows does: each position is held long enough for it to look.
const unsigned kCrossingStepMillis = 600;

TEST(Win32Window, ThePointersCrossingsReachTheEntryCallback)
{
    gSeen.clear();
    runScript("entry",
              {[] {
                   glutEntryFunc(onEntry);
                   pointerTo(-40, -40);
               },
               [] { pointerTo(40, 30); }, [] { pointerTo(kWidth + 40, 30); }, [] { pointerTo(41, 31); },
               [] { sendMouse(MOUSEEVENTF_LEFTDOWN); }, [] { pointerTo(kWidth + 40, 30); }, [] { pointerTo(42, 32); },
               [] { sendMouse(MOUSEEVENTF_LEFTUP); }, [] { pointerTo(-40, 32); }},
              kCrossingStepMillis);
    const std::vector<std::string> expected = {"entry 1",     "entry 0", "entry 1",    "mouse 0 0 41,31", "entry 0",
                                               "drag 360,30", "entry 1", "drag 42,32", "mouse 0 1 42,32", "entry 0"};
    EXPECT_EQ(gSeen, expected);
}

TEST(Win32Window, FullScreenCoversTheMonitorAndComesBackWithItsFrame)
{
    RECT full = {}, back = {};
    POINT origin = {0, 0};
    LONG_PTR styleBack = 0;
    runScript("full screen",
              {[] { glutFullScreen(); }, [&] { GetClientRect(ourWindow(), &full); }, [] { glutLeaveFullScreen(); },
               [&] {
                   GetClientRect(ourWindow(), &back);
                   ClientToScreen(ourWindow(), &origin);
                   styleBack = GetWindowLongPtrW(ourWindow(), GWL_STYLE);
               }});
    EXPECT_EQ(full.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(full.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(back.right, kWidth);
    EXPECT_EQ(back.bottom, kHeight);
    EXPECT_EQ(origin.x, kLeft);
    EXPECT_EQ(origin.y, kTop);
    EXPECT_TRUE(styleBack & WS_CAPTION);
}

// The close box sends SC_CLOSE; the window closes and the loop ends with
// the steps after it never run.
TEST(Win32Window, TheCloseBoxCallsTheCloseCallbackAndEndsTheLoop)
{
    gSeen.clear();
    runScript("close", {[] { PostMessageW(ourWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }, [] { note("still %ld", 1); }});
    EXPECT_EQ(gSeen, std::vector<std::string>{"close 0"});
}

// Destroyed by someone other than Fenestra: the same end as closing.
TEST(Win32Window, DestroyedFromOutsideEndsTheLoop)
{
    gSeen.clear();
    runScript("destroy", {[] { DestroyWindow(ourWindow()); }, [] { note("still %ld", 1); }});
    EXPECT_EQ(gSeen, std::vector<std::string>{"close 0"});
    EXPECT_EQ(ourWindow(), nullptr);
}

// In a program with a mouse callback Shift with the right button opens the
// application menu at the pointer; the keys queued behind the click choose
// its last item, Quit, which ends the loop.
TEST(Win32Window, TheMenusItemIsChosenWithTheKeyboard)
{
    gSeen.clear();
    runScript("menu", {[] { pointerTo(50, 50); },
                       [] {
                           sendKey(VK_SHIFT, true);
                           sendMouse(MOUSEEVENTF_RIGHTDOWN);
                           sendMouse(MOUSEEVENTF_RIGHTUP);
                           sendKey(VK_SHIFT, false);
                           tapKey(VK_UP);
                           tapKey(VK_RETURN);
                       },
                       [] { note("still %ld", 1); }, [] { note("still %ld", 2); }});
    EXPECT_EQ(gSeen, std::vector<std::string>{});
    EXPECT_LT(gNextStep, gSteps.size());
}

bool insideSizeLoop()
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMOVESIZE) != 0;
}

void onReshapeInSizeLoop(int width, int height)
{
    if (insideSizeLoop())
        note("reshape %ld,%ld", width, height);
}

std::string gLastDrawInSizeLoop;

void onDisplayInSizeLoop()
{
    if (insideSizeLoop()) {
        char size[32];
        std::snprintf(size, sizeof size, "%d,%d", glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
        gLastDrawInSizeLoop = size;
    }
    glutSwapBuffers();
}

// Without timers inside the size loop the loop never ends: Escape ends it
// after a while, so that the test fails instead of hanging.
DWORD WINAPI escapeLater(void *)
{
    Sleep(5000);
    tapKey(VK_ESCAPE);
    return 0;
}

// Sizing the frame holds the thread in Windows' modal size loop until it
// ends: the steps after it began run from timers inside it, and each new
// size is reshaped and drawn there. The loop is driven from the keyboard
// (the window menu's Size), as the frame Wine shows on a screen without a
// window manager has no border to grab.
TEST(Win32Window, ResizingByTheFrameKeepsTimersAndDrawsRunning)
{
    gSeen.clear();
    RECT client = {};
    runScript("size loop", {[] {
                                glutReshapeFunc(onReshapeInSizeLoop);
                                glutDisplayFunc(onDisplayInSizeLoop);
                                CloseHandle(CreateThread(nullptr, 0, escapeLater, nullptr, 0, nullptr));
                                // The key that picks the right border waits behind the command.
                                tapKey(VK_RIGHT);
                                PostMessageW(ourWindow(), WM_SYSCOMMAND, SC_SIZE, 0);
                            },
                            [] { note("inside %ld", insideSizeLoop()); }, [] { tapKey(VK_RIGHT); },
                            [] {
                                note("inside %ld", insideSizeLoop());
                                tapKey(VK_RETURN);
                            },
                            [&] {
                                note("inside %ld", insideSizeLoop());
                                GetClientRect(ourWindow(), &client);
                            }});
    const std::vector<std::string> expected = {"inside 1", "reshape 328,240", "inside 1", "inside 0"};
    EXPECT_EQ(gSeen, expected);
    EXPECT_EQ(gLastDrawInSizeLoop, "328,240");
    EXPECT_EQ(client.right, 328);
}

/* ---- a program written as a tutorial writes it ---- */

void onKeyboard(unsigned char key, int, int) { note("key %ld mods %ld", key, glutGetModifiers()); }
void onKeyboardUp(unsigned char key, int, int) { note("key up %ld", key); }
void onSpecialWithModifiers(int key, int, int) { note("special %ld mods %ld", key, glutGetModifiers()); }
void onSpecialUp(int key, int, int) { note("special up %ld", key); }
void onWheel(int wheel, int direction, int x, int y) { note("wheel %ld %ld %ld,%ld", wheel, direction, x, y); }
void onMenu(int value) { note("menu %ld", value); }
void onTimer(int value) { note("timer %ld", value); }

// Keys go to the keyboard or the special callbacks with the modifiers held,
// and their releases to the up callbacks.
TEST(Win32Program, KeysReachTheKeyboardAndSpecialCallbacksWithTheirModifiers)
{
    gSeen.clear();
    runScript("tutorial keys", {[] {
                                    glutCharacterFunc(nullptr);
                                    glutKeyboardFunc(onKeyboard);
                                    glutKeyboardUpFunc(onKeyboardUp);
                                    glutSpecialFunc(onSpecialWithModifiers);
                                    glutSpecialUpFunc(onSpecialUp);
                                },
                                [] { tapKey('W'); },
                                [] {
                                    sendKey(VK_SHIFT, true);
                                    tapKey('W');
                                    sendKey(VK_SHIFT, false);
                                },
                                [] { tapKey(VK_F1); },
                                [] {
                                    sendKey(VK_CONTROL, true);
                                    tapKey(VK_LEFT);
                                    sendKey(VK_CONTROL, false);
                                },
                                [] { tapKey(VK_PRIOR); }});
    const std::vector<std::string> expected = {
        "key 119 mods 0", "key up 119",         "key 87 mods 1",  "key up 87",          "special 1 mods 0",
        "special up 1",   "special 100 mods 2", "special up 100", "special 104 mods 0", "special up 104"};
    EXPECT_EQ(gSeen, expected);
}

// A key held down repeats; with repeats ignored it calls once.
TEST(Win32Program, IgnoredKeyRepeatsCallOnce)
{
    gSeen.clear();
    runScript("tutorial repeat", {[] {
                                      glutCharacterFunc(nullptr);
                                      glutKeyboardFunc(onKeyboard);
                                      glutIgnoreKeyRepeat(1);
                                  },
                                  [] {
                                      sendKey('R', true);
                                      sendKey('R', true);
                                      sendKey('R', true);
                                      sendKey('R', false);
                                  }});
    EXPECT_EQ(gSeen, std::vector<std::string>{"key 114 mods 0"});
}

// With a wheel callback the notches go to it; the right button reaches the
// mouse callback until a menu is attached to it, which then opens.
TEST(Win32Program, WheelAndRightButtonReachTheProgramUntilAMenuIsAttached)
{
    gSeen.clear();
    runScript("tutorial mouse", {[] {
                                     glutMouseWheelFunc(onWheel);
                                     pointerTo(60, 40);
                                 },
                                 [] { sendMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA); },
                                 [] { sendMouse(MOUSEEVENTF_HWHEEL, static_cast<DWORD>(-WHEEL_DELTA)); },
                                 [] {
                                     sendMouse(MOUSEEVENTF_RIGHTDOWN);
                                     sendMouse(MOUSEEVENTF_RIGHTUP);
                                 },
                                 [] {
                                     glutCreateMenu(onMenu);
                                     glutAddMenuEntry("One", 1);
                                     glutAddMenuEntry("Two", 2);
                                     glutAttachMenu(GLUT_RIGHT_BUTTON);
                                 },
                                 [] {
                                     sendMouse(MOUSEEVENTF_RIGHTDOWN);
                                     sendMouse(MOUSEEVENTF_RIGHTUP);
                                     tapKey(VK_UP);
                                     tapKey(VK_RETURN);
                                 },
                                 [] {}});
    const std::vector<std::string> expected = {"wheel 0 1 60,40", "wheel 1 -1 60,40", "mouse 2 0 60,40",
                                               "mouse 2 1 60,40", "menu 2"};
    EXPECT_EQ(gSeen, expected);
}

// One-shot timers fire in due order, 0 ms at the next turn of the loop.
TEST(Win32Program, TimersFireInDueOrder)
{
    gSeen.clear();
    runScript("tutorial timers", {[] {
                                      glutTimerFunc(40, onTimer, 4);
                                      glutTimerFunc(0, onTimer, 1);
                                      glutTimerFunc(20, onTimer, 3);
                                      glutTimerFunc(0, onTimer, 2);
                                  },
                                  [] {}});
    const std::vector<std::string> expected = {"timer 1", "timer 2", "timer 3", "timer 4"};
    EXPECT_EQ(gSeen, expected);
}

// The window's size and place as asked, and glutGet's answers after.
TEST(Win32Program, ReshapeAndPositionMoveTheContent)
{
    RECT client = {};
    POINT origin = {0, 0};
    int x = -1, y = -1, width = -1, height = -1;
    runScript("tutorial geometry", {[] {
                                        glutReshapeWindow(400, 300);
                                        glutPositionWindow(220, 160);
                                    },
                                    [&] {
                                        GetClientRect(ourWindow(), &client);
                                        ClientToScreen(ourWindow(), &origin);
                                        x = glutGet(GLUT_WINDOW_X);
                                        y = glutGet(GLUT_WINDOW_Y);
                                        width = glutGet(GLUT_WINDOW_WIDTH);
                                        height = glutGet(GLUT_WINDOW_HEIGHT);
                                    }});
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(origin.x, 220);
    EXPECT_EQ(origin.y, 160);
    EXPECT_EQ(x, 220);
    EXPECT_EQ(y, 160);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
}

// The pointer over the content shows the shape asked for, or nothing.
TEST(Win32Program, SetCursorChangesThePointerOverTheContent)
{
    HCURSOR cross = nullptr, none = reinterpret_cast<HCURSOR>(1), arrow = nullptr;
    runScript("tutorial cursor", {[] { pointerTo(50, 50); }, [] { glutSetCursor(GLUT_CURSOR_CROSSHAIR); },
                                  [&] {
                                      cross = GetCursor();
                                      glutSetCursor(GLUT_CURSOR_NONE);
                                  },
                                  [&] {
                                      none = GetCursor();
                                      glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
                                  },
                                  [&] { arrow = GetCursor(); }});
    EXPECT_EQ(cross, LoadCursorA(nullptr, IDC_CROSS));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(arrow, LoadCursorA(nullptr, IDC_ARROW));
}

int gTurns = 0;
void onDisplayCounted()
{
    ++gTurns;
    glutSwapBuffers();
}

// A program with a loop of its own: glutMainLoopEvent returns once the
// waiting events are handled; the close box calls the close callback and
// glutLeaveMainLoop from a timer ends glutMainLoop.
TEST(Win32Program, ItsOwnLoopRunsOnMainLoopEventAndTheCloseCallbackIsCalled)
{
    gSeen.clear();
    int argc = 1;
    char name[] = "fenestra_win32_tests";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitWindowSize(kWidth, kHeight);
    ASSERT_GE(glutCreateWindow("own loop"), 0);
    glutDisplayFunc(onDisplayCounted);
    glutCloseFunc(onClose);
    for (int i = 0; i < 50 && gTurns == 0; ++i) {
        glutMainLoopEvent();
        Sleep(10);
    }
    EXPECT_GT(gTurns, 0) << "glutMainLoopEvent never drew";
    PostMessageW(ourWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    for (int i = 0; i < 50 && gSeen.empty(); ++i) {
        glutMainLoopEvent();
        Sleep(10);
    }
    EXPECT_EQ(gSeen, std::vector<std::string>{"close 0"});
}

/* ---- keys of other layouts ---- */

// A press of the physical key with this scan code, its virtual key as the layout gives it.
void sendScancode(WORD scancode, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(MapVirtualKeyW(scancode, MAPVK_VSC_TO_VK));
    input.ki.wScan = scancode;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

void tapScancode(WORD scancode)
{
    sendScancode(scancode, true);
    sendScancode(scancode, false);
}

// The keys by their scan codes, the same on every layout, named for what the French and Russian layouts type.
const WORD kScanA = 0x10, kScanE = 0x12, kScanO = 0x18, kScanDeadCircumflex = 0x1a, kScanQ = 0x1e, kScanZhe = 0x27,
           kScanEf = 0x1e, kScanShift = 0x2a, kScanSpace = 0x39;

// What the key types alone, as the layout's own translation gives it (0: nothing, or more than one character).
unsigned typedAlone(WORD scancode)
{
    BYTE state[256] = {};
    wchar_t units[4];
    const int count = ToUnicode(MapVirtualKeyW(scancode, MAPVK_VSC_TO_VK), scancode, state, units, 4, 0);
    return count == 1 ? units[0] : 0;
}

// The layout's own translation of a dead circumflex then e, without Fenestra.
bool layoutComposesDeadKeys()
{
    BYTE state[256] = {};
    wchar_t units[4];
    if (ToUnicode(MapVirtualKeyW(kScanDeadCircumflex, MAPVK_VSC_TO_VK), kScanDeadCircumflex, state, units, 4, 0) >= 0)
        return false;
    return ToUnicode(MapVirtualKeyW(kScanE, MAPVK_VSC_TO_VK), kScanE, state, units, 4, 0) == 1 && units[0] == 0xea;
}

void onKeyByte(unsigned char key, int, int) { note("key %ld", key); }
void onKeyByteUp(unsigned char key, int, int) { note("key up %ld", key); }

struct DeadKeyCase {
    bool shifted;  // Shift held around the dead key
    WORD next;
    std::vector<std::string> seen;
};

// Types the dead key, with Shift or not, then the next key, and expects what the callbacks saw.
void expectDeadKeyCases(const char *title, const std::vector<DeadKeyCase> &cases)
{
    for (const DeadKeyCase &c : cases) {
        gSeen.clear();
        runScript(title, {[] {
                              glutKeyboardFunc(onKeyByte);
                              glutKeyboardUpFunc(onKeyByteUp);
                          },
                          [&c] {
                              if (c.shifted)
                                  sendScancode(kScanShift, true);
                              tapScancode(kScanDeadCircumflex);
                              if (c.shifted)
                                  sendScancode(kScanShift, false);
                              tapScancode(c.next);
                          }});
        EXPECT_EQ(gSeen, c.seen) << "shifted " << c.shifted << ", then scan code 0x" << std::hex << c.next;
    }
}

// The French layout's tests run while the screen has it (tools/windows.sh sets it).
::testing::AssertionResult frenchLayoutIsSet()
{
    if (typedAlone(kScanA) == 'a')
        return ::testing::AssertionSuccess();
    char typed[16];
    std::snprintf(typed, sizeof typed, "U+%04X", typedAlone(kScanA));
    return ::testing::AssertionFailure() << "the key left of Z types " << typed
                                         << ", not a: these tests need the French layout on the screen";
}

// French: the key right of P is a dead circumflex, with Shift a dead
// diaeresis. The dead key delivers 0 and calls no character callback, its
// release 0; a key it does not compose with delivers itself, once. Keys that
// type nothing (Shift alone, F2) call no character callback.
TEST(Win32FrenchLayout, ADeadKeyDeliversZeroAndNoCharacter)
{
    ASSERT_TRUE(frenchLayoutIsSet());
    expectDeadKeyCases("dead keys", {
                                        {false, kScanQ, {"key 0", "key up 0", "key 113", "char 71", "key up 113"}},
                                        {true, kScanQ, {"key 0", "key up 0", "key 113", "char 71", "key up 113"}},
                                    });
    gSeen.clear();
    runScript("typing nothing", {[] {
                                     glutKeyboardFunc(onKeyByte);
                                     glutKeyboardUpFunc(onKeyByteUp);
                                 },
                                 [] { tapScancode(kScanA); }, [] { tapScancode(kScanShift); }, [] { tapKey(VK_F2); }});
    const std::vector<std::string> expected = {"key 97", "char 61", "key up 97", "special 2"};
    EXPECT_EQ(gSeen, expected);
}

// The key after the dead key delivers the composition's Mac OS Roman byte,
// and its code point once; its release the same byte. Space types the
// accent itself.
TEST(Win32FrenchLayout, ADeadKeyComposesWithTheNextKey)
{
    ASSERT_TRUE(frenchLayoutIsSet());
    if (!layoutComposesDeadKeys())
        GTEST_SKIP() << "this system's ToUnicode keeps no dead key for the next key (Wine 8.0's does not): "
                        "nothing here types a composition";
    expectDeadKeyCases("compositions", {
                                           {false, kScanE, {"key 0", "key up 0", "key 144", "char ea", "key up 144"}},
                                           {true, kScanE, {"key 0", "key up 0", "key 145", "char eb", "key up 145"}},
                                           {false, kScanO, {"key 0", "key up 0", "key 153", "char f4", "key up 153"}},
                                           {false, kScanSpace, {"key 0", "key up 0", "key 94", "char 5e", "key up 94"}},
                                       });
}

// Russian: the key right of L types ж, U+0436, which Mac OS Roman lacks: the
// keyboard callback gets the key's own number, the low 8 bits of its scan
// code, as on X it gets the key code's. Shift with it types Ж.
TEST(Win32RussianLayout, ACyrillicKeyTypesItsCharacter)
{
    if (typedAlone(kScanZhe) != 0x436)
        GTEST_SKIP() << "the key right of L types U+" << std::hex << std::uppercase << typedAlone(kScanZhe)
                     << ", not U+0436: the screen's layout is not Russian, or this system types no Cyrillic from it "
                        "(Wine 8.0 types none from Xvfb's)";
    gSeen.clear();
    runScript("cyrillic", {[] {
                               glutKeyboardFunc(onKeyByte);
                               glutKeyboardUpFunc(onKeyByteUp);
                           },
                           [] { tapScancode(kScanZhe); }, [] { tapScancode(kScanEf); },
                           [] {
                               sendScancode(kScanShift, true);
                               tapScancode(kScanZhe);
                               sendScancode(kScanShift, false);
                           }});
    const std::vector<std::string> expected = {"key 39",    "char 436", "key up 39", "key 30",   "char 444",
                                               "key up 30", "key 39",   "char 416",  "key up 39"};
    EXPECT_EQ(gSeen, expected);
}

double processCPUSeconds()
{
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto seconds = [](FILETIME t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

double wallSeconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double gWaitStart, gCPUAtStart, gFiredAfter, gCPUUsed;

void onLongTimer(int)
{
    gFiredAfter = wallSeconds() - gWaitStart;
    gCPUUsed = processCPUSeconds() - gCPUAtStart;
}

// The wait for a timer 300 ms away sleeps until its deadline: it fires no
// earlier, and the waiting costs the process no CPU.
TEST(Win32Window, WaitingForATimerSleepsUntilItsDeadline)
{
    runScript("timer",
              {[] {
                   gWaitStart = wallSeconds();
                   gCPUAtStart = processCPUSeconds();
                   glutTimerFunc(300, onLongTimer, 0);
               },
               [] {}},
              600);
    EXPECT_GE(gFiredAfter, 0.3);
    EXPECT_LT(gCPUUsed, 0.1) << "the loop spun while waiting";
}

const double kTickSeconds = 0.025;
double gTicksStart, gTicksStop;
std::vector<double> gTickTimes;

void onDisplayTicking()
{
    gTickTimes.push_back(wallSeconds() - gTicksStart);
    glutSwapBuffers();
}

// A repeating timer draws in its cadence: the k-th tick no earlier than k
// periods after the start, never two for one period, and the waits between
// them cost the process no CPU.
TEST(Win32Window, ARepeatingTimerKeepsItsCadenceAndSleepsBetweenTicks)
{
    gTickTimes.clear();
    runScript("cadence",
              {[] {
                   glutDisplayFunc(onDisplayTicking);
                   gCPUAtStart = processCPUSeconds();
                   gTicksStart = wallSeconds();
                   glutRepeatingTimer(static_cast<int>(kTickSeconds * 1000));
               },
               [] {
                   glutRepeatingTimer(0);
                   gTicksStop = wallSeconds() - gTicksStart;
                   gCPUUsed = processCPUSeconds() - gCPUAtStart;
               },
               [] {}},
              1000);
    ASSERT_GE(gTickTimes.size(), 2u) << "the timer did not tick";
    for (size_t k = 0; k < gTickTimes.size(); ++k)
        EXPECT_GE(gTickTimes[k], (k + 1) * kTickSeconds - 0.001) << "tick " << k << " came early";
    const auto ticksBeforeStop =
        std::count_if(gTickTimes.begin(), gTickTimes.end(), [](double t) { return t <= gTicksStop; });
    EXPECT_LE(ticksBeforeStop, static_cast<long>(gTicksStop / kTickSeconds) + 1);
    EXPECT_LT(gCPUUsed, 0.25) << "the loop spun between ticks";
}

}  // namespace
