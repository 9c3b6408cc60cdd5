// Running Fenestra windows in test processes and driving them with XTest.
#ifndef FENESTRA_WINDOW_HARNESS_H
#define FENESTRA_WINDOW_HARNESS_H

#include <functional>
#include <string>
#include <vector>

// Xlib's macros clash with GoogleTest: this header names X types without Xlib.
struct _XDisplay;

namespace fenestra_test {

using Display = ::_XDisplay;
using KeySym = unsigned long;
using KeyCode = unsigned char;

// Runs `body` in a forked child (Fenestra's state is process-wide and its
// loop runs once per window) and fails the calling test when the child's
// assertions failed, it crashed or it outlived `timeoutSeconds`.
void runIsolated(const std::function<void()> &body, double timeoutSeconds = 30);

// Input through XTest on a connection of the test's own; every call syncs,
// so the events are queued for the window when it returns.
class XInput {
public:
    XInput();
    ~XInput();
    Display *display() const { return m_display; }
    void moveTo(int rootX, int rootY);
    // To the point (x, y) of the window's content area.
    void moveToContent(int x, int y);
    void button(unsigned button, bool down);
    void key(KeySym keysym, bool down);
    void tap(KeySym keysym);
    // Gives a spare keycode the keysym (for characters the US map lacks).
    KeyCode bindSpareKeycode(KeySym keysym);
    // Gives the keycode the keysym, shifted or not.
    void bindKeycode(KeyCode code, KeySym keysym);
    void keycode(KeyCode code, bool down);

private:
    Display *m_display;
};

// Presses Ctrl+Super+H, the keys of the menu's Show all.
void showAllByKeys(XInput &input);

// Steps run one per tick of a 5 ms platform timer inside glutMainLoop; a step
// returns true when done (an action, or a condition now met). After the last
// step, or at the deadline (a test failure), the script calls glutExit.
class Script {
public:
    Script &then(std::function<bool()> step);
    Script &act(std::function<void()> action);
    // Waits for a condition; `what` names it in the failure at the deadline.
    Script &waitFor(const char *what, std::function<bool()> condition);
    // Starts the timer; call before glutMainLoop.
    void start(double timeoutSeconds = 10);
    bool timedOut() const { return m_timedOut; }

    void tick();  // timer side

private:
    std::vector<std::function<bool()>> m_steps;
    std::vector<std::string> m_names;
    size_t m_next = 0;
    double m_deadline = 0;
    bool m_timedOut = false;
};

// Waits until the server has handled every request of Fenestra's own
// connection, so that what the test's connection reads is up to date.
void syncLibraryConnection();

// The window's X id and where its content sits on the root window (synced).
unsigned long fenestraXWindow();
void contentOrigin(Display *display, int *rootX, int *rootY);
void contentSize(Display *display, unsigned *width, unsigned *height);
// A title property of the window as its bytes.
std::string windowTitle(Display *display, const char *property = "_NET_WM_NAME");

double nowSeconds();

}  // namespace fenestra_test

#endif
