// What the window tests share: the recorded callbacks and the server queries.
#include "recorder.h"

#include <gtest/gtest.h>

#include "internal.h"
#include "x_server.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace fenestra_test {

// Every callback appends here, so the order of entries is the order in which the library called
// them. The log is global: a test run through runIsolated fills its child's copy and the parent's
// stays as it was.
std::vector<Call> sCalls;
// Counts draws apart from sCalls, so a test that clears the log does not reset it.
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

// The comparison is of std::string with a C string, so it goes by content and not by address.
int countOf(const char *what)
{
    int n = 0;
    for (const Call &call : sCalls)
        n += call.what == what ? 1 : 0;
    return n;
}

// Searches from the newest entry back. The pointer leads into sCalls, so it holds only until the
// next callback is recorded or the log is cleared; with no such call it is null.
const Call *lastOf(const char *what)
{
    for (auto it = sCalls.rbegin(); it != sCalls.rend(); ++it)
        if (it->what == what)
            return &*it;
    return nullptr;
}

// A failed ASSERT here returns from openWindow alone; the calling test goes on with the failure
// recorded.
void openWindow(const char *title)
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

void contentPoint(Display *display, int x, int y, int *rootX, int *rootY)
{
    int ox = 0, oy = 0;
    contentOrigin(display, &ox, &oy);
    *rootX = ox + x;
    *rootY = oy + y;
}

// Syncing first lets a warp just asked for on the library's connection take effect before this
// connection reads the pointer.
void pointerAt(Display *display, int *rootX, int *rootY)
{
    syncLibraryConnection();
    Window root, child;
    int x, y;
    unsigned mask;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, rootX, rootY, &x, &y, &mask);
}

// XFixes gives each pixel as ARGB in an unsigned long. The mask keeps the alpha byte, so one pixel
// with any opacity makes the cursor visible.
bool cursorIsBlank(Display *display)
{
    syncLibraryConnection();
    XFixesCursorImage *image = XFixesGetCursorImage(display);
    bool blank = true;
    for (int i = 0; i < image->width * image->height; ++i)
        blank = blank && (image->pixels[i] & 0xFF000000u) == 0;
    XFree(image);
    return blank;
}

// IsViewable also requires every ancestor to be mapped, which is stricter than the window's own
// map request.
bool windowMapped(Display *display)
{
    syncLibraryConnection();
    XWindowAttributes attributes;
    XGetWindowAttributes(display, fenestraXWindow(), &attributes);
    return attributes.map_state == IsViewable;
}

bool lastReshapeIs(int width, int height)
{
    const Call *last = lastOf("reshape");
    return last != nullptr && last->a == width && last->b == height;
}

// With an empty event mask the server delivers the message to the client that created the window,
// here the library's connection.
void sendCloseRequest(Display *display)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = fenestraXWindow();
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, fenestraXWindow(), False, NoEventMask, &event);
    XSync(display, False);
}

void setLayout(const char *layout)
{
    std::string command = std::string("setxkbmap -display ") + std::getenv("DISPLAY") + " " + layout;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The timer has to exist before the loop starts, because glutMainLoop holds this thread until the
// script or the library stops it.
void runScript(Script &script, double timeoutSeconds)
{
    script.start(timeoutSeconds);
    glutMainLoop();
}

std::vector<Call> callsOf(const char *what)
{
    std::vector<Call> found;
    for (const Call &call : sCalls)
        if (call.what == what)
            found.push_back(call);
    return found;
}

int runWindowTests(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!testXServerStart())
        return 1;
    return RUN_ALL_TESTS();
}

}  // namespace fenestra_test
