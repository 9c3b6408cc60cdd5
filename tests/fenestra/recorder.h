// What the window tests share: every callback recorded in order, a window
// opened with all of them, and the questions the tests ask the X server.
#ifndef FENESTRA_TEST_RECORDER_H
#define FENESTRA_TEST_RECORDER_H

#include "window_harness.h"

#include <string>
#include <vector>

namespace fenestra_test {

struct Call {
    std::string what;  // "display", "reshape", "key", "keyup", "mouse", "drag", "move"
    int a, b, c, d;
};

extern std::vector<Call> sCalls;
extern int sDisplayCalls;

void recordDisplay();
void recordReshape(int w, int h);
void recordKey(unsigned char key, int x, int y);
void recordKeyUp(unsigned char key, int x, int y);
void recordMouse(int button, int state, int x, int y);
void recordDrag(int x, int y);
void recordMove(int x, int y);

int countOf(const char *what);
const Call *lastOf(const char *what);
// The recorded calls of one kind, in order.
std::vector<Call> callsOf(const char *what);
bool lastReshapeIs(int width, int height);

// glutInit and a window with every callback recorded.
void openWindow(const char *title = "Fenestra test");

// Root coordinates of a point of the content area.
void contentPoint(Display *display, int x, int y, int *rootX, int *rootY);
void pointerAt(Display *display, int *rootX, int *rootY);
// Whether the cursor the server shows now has no visible pixel.
bool cursorIsBlank(Display *display);
bool windowMapped(Display *display);
// What a window manager's close button sends.
void sendCloseRequest(Display *display);

// Gives the private server's keyboard a layout ("fr", "us"), as a user's desktop does.
void setLayout(const char *layout);

// Runs the loop until the script ends; fails when the loop outlives it.
void runScript(Script &script, double timeoutSeconds = 10);

// main() of a window test binary: the private X server, then the tests.
int runWindowTests(int argc, char **argv);

}  // namespace fenestra_test

#endif
