// The main screen, the cursor, the pointer and the resource directory.
#include "x11_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace plat {

namespace {

Cursor blankCursor()
{
    X11State &c = x11();
    if (c.blankCursor != None)
        return c.blankCursor;
    static const char kEmptyBits[1] = {0};
    Pixmap empty = XCreateBitmapFromData(c.display, c.root, kEmptyBits, 1, 1);
    XColor black;
    std::memset(&black, 0, sizeof black);
    c.blankCursor = XCreatePixmapCursor(c.display, empty, empty, &black, &black, 0, 0);
    XFreePixmap(c.display, empty);
    return c.blankCursor;
}

// The cursor of every window of ours follows the hide count.
void applyCursor()
{
    for (PlatWindow *window : PlatApplication::sharedApplication()->windows())
        applyHideCountToWindow(window);
    XFlush(x11().display);
}

}  // namespace

void applyHideCountToWindow(PlatWindow *window)
{
    if (window->m_destroyed)
        return;
    X11State &c = x11();
    Window targets[2] = {window->m_xwindow, window->contentView() != nullptr ? window->contentView()->m_drawable : 0};
    for (Window target : targets) {
        if (target == 0)
            continue;
        if (c.hideCount > 0)
            XDefineCursor(c.display, target, blankCursor());
        else
            XUndefineCursor(c.display, target);
    }
}

FNRect mainScreenFrame()
{
    if (!platformOpenDisplay())
        return {{0, 0}, {0, 0}};
    X11State &c = x11();
    return {{0, 0},
            {static_cast<double>(DisplayWidth(c.display, c.screen)),
             static_cast<double>(DisplayHeight(c.display, c.screen))}};
}

void cursorHide()
{
    ++x11().hideCount;
    if (platformOpenDisplay())
        applyCursor();
}

void cursorUnhide()
{
    if (x11().hideCount > 0)
        --x11().hideCount;
    if (platformOpenDisplay())
        applyCursor();
}

int cursorHideCount() { return x11().hideCount; }

void warpPointerToRoot(int rootX, int rootY)
{
    X11State &c = x11();
    X11PendingWarps &warps = c.warps;
    const unsigned long request = NextRequest(c.display);
    if (!warps.pending)
        warps.firstRequest = request;
    warps.pending = true;
    warps.lastRequest = request;
    warps.rootX = rootX;
    warps.rootY = rootY;
    XWarpPointer(c.display, None, c.root, 0, 0, 0, 0, rootX, rootY);
    XFlush(c.display);
}

// An event carries the number of the last request the server had handled.
// Motion from before the first warp is the user's; motion between warps comes
// from them; the first motion after the last one is its echo when it lands on
// the warp's point, and ends the wait either way.
bool isWarpMotion(const XMotionEvent &motion)
{
    X11PendingWarps &warps = x11().warps;
    if (!warps.pending || motion.serial < warps.firstRequest)
        return false;
    if (motion.serial < warps.lastRequest)
        return true;
    warps.pending = false;
    return motion.x_root == warps.rootX && motion.y_root == warps.rootY;
}

bool resourceDirectory(std::string *path)
{
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0)
        return false;
    executable[length] = '\0';
    char *slash = std::strrchr(executable, '/');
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

}  // namespace plat
