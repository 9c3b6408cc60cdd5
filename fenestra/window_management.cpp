// Resizing, full screen, cursor, pointer warp, title and state queries.
#include "internal.h"
#include "messages.h"
#include "text_encoding.h"

#include <GL/gl.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace fenestra;

namespace {

// The same four flags that glutCreateWindow passes. Leaving full screen restores these, so the two
// lists must stay alike.
constexpr unsigned kTitledStyle = plat::PlatWindowStyleTitled | plat::PlatWindowStyleClosable |
                                  plat::PlatWindowStyleMiniaturizable | plat::PlatWindowStyleResizable;

// Truncated toward zero, within int's reach: the globals are public, and a
// value a client wrote may lie beyond it.
int truncatedToInt(double value)
{
    // NaN is the one value unequal to itself. It must be caught first: both range tests below are
    // false for it, and converting it to int is undefined.
    if (value != value)
        return 0;
    if (value <= INT_MIN)
        return INT_MIN;
    if (value >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

namespace fenestra {

void NanoView::windowDidResize(plat::PlatWindow *)
{
    if (isForgotten())
        return;
    m_context->setView(theView);
    m_context->makeCurrentContext();
    FNRect frame = theView->frame();
    glViewport(0, 0, static_cast<GLsizei>(frame.size.width), static_cast<GLsizei>(frame.size.height));
    lastWidth = static_cast<float>(frame.size.width);
    lastHeight = static_cast<float>(frame.size.height);
    std::printf(FENESTRA_MSG_RESIZE, lastWidth, lastHeight);
    if (gReshape != nullptr)
        gReshape(static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
}

int elapsedMilliseconds(plat::PlatTimeOfDay start, plat::PlatTimeOfDay now)
{
    int64_t seconds = static_cast<int64_t>(now.seconds) - static_cast<int64_t>(start.seconds);
    int32_t micros = static_cast<int32_t>(now.microseconds - start.microseconds);
    int64_t millis = seconds * 1000 + micros / 1000;
    return static_cast<int>(static_cast<uint32_t>(millis));
}

// Copies at most capacity - 1 bytes plus the NUL, so capacity must be at least 1. Returns the
// bytes copied without the NUL. With capacity 8 and a ten-byte title the cut starts at 7; if a
// two-byte UTF-8 character straddles it, 6 bytes are kept.
size_t copyTitleRecord(char *record, size_t capacity, const char *title, TitleEncoding encoding)
{
    size_t length = std::strlen(title);
    if (length >= capacity) {
        length = capacity - 1;
        // In Mac OS Roman every byte is a character; in UTF-8 a sequence stays whole.
        if (encoding == TitleEncoding::Utf8)
            length = utf8CutPoint(title, length);
    }
    std::memcpy(record, title, length);
    record[length] = '\0';
    return length;
}

void showTitle(plat::PlatWindow *window, const std::string &utf8)
{
    // Window managers drop or garble a name that is not UTF-8.
    plat::PlatTitle title;
    title.utf8 = validUtf8(utf8);
    // Works on the repaired text because latin1FromUtf8 expects valid UTF-8. A title with a
    // replaced byte holds U+FFFD and so never fits Latin-1.
    title.fitsLatin1 = latin1FromUtf8(title.utf8, &title.latin1);
    window->setTitle(title);
}

}  // namespace fenestra

extern "C" {

// The early return also protects the saved frame: a second call would otherwise store the
// full-screen frame as the one to go back to.
void glutFullScreen(void)
{
    if (gFullScreen)
        return;
    gFullScreen = 1;
    if (window == nullptr)
        return;
    // Must come before the style and frame change, which would lose the size and place to restore.
    gSavedWindowPosition = window->frame();
    window->setStyleMask(plat::PlatWindowStyleBorderless);
    window->setFrame(plat::mainScreenFrame(), true);
    window->makeKeyAndOrderFront(nullptr);
    window->makeFirstResponder(theView);
}

void glutExitFullScreen(void)
{
    if (!gFullScreen)
        return;
    gFullScreen = 0;
    if (window == nullptr)
        return;
    window->setStyleMask(kTitledStyle);
    // A flag set before the window existed saved no frame: the window stays where it is.
    if (gSavedWindowPosition.size.width > 0 && gSavedWindowPosition.size.height > 0)
        window->setFrame(gSavedWindowPosition, true);
    window->makeKeyAndOrderFront(nullptr);
    window->makeFirstResponder(theView);
    showTitle(window, gTitle);
}

void glutToggleFullScreen(void)
{
    if (gFullScreen)
        glutExitFullScreen();
    else
        glutFullScreen();
}

void glutFullScreenToggle(void) { glutToggleFullScreen(); }

void glutLeaveFullScreen(void) { glutExitFullScreen(); }

void glutReshapeWindow(int width, int height)
{
    if (window == nullptr)
        return;
    // The frame grows or shrinks by the content's change, its top edge staying.
    FNRect frame = window->frame();
    double dw = width - window->m_contentWidth, dh = height - window->m_contentHeight;
    frame.size.width += dw;
    frame.size.height += dh;
    frame.origin.y -= dh;
    window->setFrame(frame, true);
}

void glutSetCursor(int cursor)
{
    if (cursor == GLUT_CURSOR_NONE)
        glutHideCursor();
    else
        glutShowCursor();
}

// The flag pairs hide and unhide calls: however often this is called, the platform is asked once
// until glutShowCursor.
void glutHideCursor(void)
{
    if (hidden)
        return;
    plat::cursorHide();
    hidden = 1;
}

void glutShowCursor(void)
{
    if (!hidden)
        return;
    plat::cursorUnhide();
    hidden = 0;
}

void glutWarpPointer(int x, int y)
{
    if (window == nullptr)
        return;
    window->warpPointer({static_cast<double>(x), static_cast<double>(y)});
}

// The title is recorded even without a window. With one, the window shows the full text, and only
// the record is cut to fit gTitle.
void glutSetWindowTitle(const char *title)
{
    if (title == nullptr)
        title = "";
    copyTitleRecord(gTitle, sizeof gTitle, title, TitleEncoding::Utf8);
    if (window != nullptr)
        showTitle(window, title);
}

int glutGet(int type)
{
    switch (type) {
    case GLUT_WINDOW_WIDTH:
        return truncatedToInt(lastWidth);
    case GLUT_WINDOW_HEIGHT:
        return truncatedToInt(lastHeight);
    case GLUT_SCREEN_WIDTH:
        return truncatedToInt(plat::mainScreenFrame().size.width);
    case GLUT_SCREEN_HEIGHT:
        return truncatedToInt(plat::mainScreenFrame().size.height);
    case GLUT_ELAPSED_TIME:
        return elapsedMilliseconds(timeStart, plat::timeOfDay());
    case FENESTRA_STOP_REQUESTED:
        return gRunning == 0;
    case FENESTRA_MOUSE_X:
        return truncatedToInt(gMousePosition.x);
    case FENESTRA_MOUSE_Y:
        return truncatedToInt(gMousePosition.y);
    default:
        return 0;
    }
}

}  // extern "C"
