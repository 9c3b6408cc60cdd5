// The main screen, the cursor, the pointer and the resource directory.
#include "x11_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace plat {

namespace {

int sHideCount = 0;
Cursor sBlankCursor = None;

Cursor blankCursor()
{
    if (sBlankCursor != None)
        return sBlankCursor;
    X11Connection& c = x11();
    static const char kEmptyBits[1] = {0};
    Pixmap empty = XCreateBitmapFromData(c.display, c.root, kEmptyBits, 1, 1);
    XColor black;
    std::memset(&black, 0, sizeof black);
    sBlankCursor = XCreatePixmapCursor(c.display, empty, empty, &black, &black, 0, 0);
    XFreePixmap(c.display, empty);
    return sBlankCursor;
}

// The cursor of every window of ours follows the hide count.
void applyCursor()
{
    for (PlatWindow* window : PlatApplication::sharedApplication()->windows())
        applyHideCountToWindow(window);
    XFlush(x11().display);
}

// The warps whose motion has not come back yet: the requests from the first
// to the last of them, and where the last one put the pointer.
struct PendingWarps {
    bool pending = false;
    unsigned long firstRequest = 0, lastRequest = 0;
    int rootX = 0, rootY = 0;
};
PendingWarps sWarps;

} // namespace

void applyHideCountToWindow(PlatWindow* window)
{
    X11Connection& c = x11();
    Window targets[2] = {window->m_xwindow,
                         window->contentView() != nullptr ? window->contentView()->m_drawable : 0};
    for (Window target : targets) {
        if (target == 0)
            continue;
        if (sHideCount > 0)
            XDefineCursor(c.display, target, blankCursor());
        else
            XUndefineCursor(c.display, target);
    }
}

FNRect mainScreenFrame()
{
    if (!platformOpenDisplay())
        return {{0, 0}, {0, 0}};
    X11Connection& c = x11();
    return {{0, 0},
            {static_cast<double>(DisplayWidth(c.display, c.screen)),
             static_cast<double>(DisplayHeight(c.display, c.screen))}};
}

void cursorHide()
{
    ++sHideCount;
    if (platformOpenDisplay())
        applyCursor();
}

void cursorUnhide()
{
    if (sHideCount > 0)
        --sHideCount;
    if (platformOpenDisplay())
        applyCursor();
}

int cursorHideCount() { return sHideCount; }

void warpMouseCursorPosition(FNPoint topDownGlobal)
{
    if (!platformOpenDisplay())
        return;
    X11Connection& c = x11();
    const unsigned long request = NextRequest(c.display);
    if (!sWarps.pending)
        sWarps.firstRequest = request;
    sWarps.pending = true;
    sWarps.lastRequest = request;
    sWarps.rootX = static_cast<int>(topDownGlobal.x);
    sWarps.rootY = static_cast<int>(topDownGlobal.y);
    XWarpPointer(c.display, None, c.root, 0, 0, 0, 0, sWarps.rootX, sWarps.rootY);
    XFlush(c.display);
}

// An event carries the number of the last request the server had handled.
// Motion from before the first warp is the user's; motion between warps comes
// from them; the first motion after the last one is its echo when it lands on
// the warp's point, and ends the wait either way.
bool isWarpMotion(const XMotionEvent& motion)
{
    if (!sWarps.pending || motion.serial < sWarps.firstRequest)
        return false;
    if (motion.serial < sWarps.lastRequest)
        return true;
    sWarps.pending = false;
    return motion.x_root == sWarps.rootX && motion.y_root == sWarps.rootY;
}

void associateMouseAndMouseCursorPosition(bool)
{
    // X never decouples the pointer from the mouse: nothing to restore.
}

bool resourceDirectory(std::string* path)
{
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0)
        return false;
    executable[length] = '\0';
    char* slash = std::strrchr(executable, '/');
    if (slash == nullptr)
        return false;
    std::string name = slash + 1;
    *slash = '\0';
    std::string candidate = std::string(executable) + "/../share/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    *path = candidate;
    return true;
}

} // namespace plat
