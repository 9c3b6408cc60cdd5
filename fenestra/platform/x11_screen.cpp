// The cursor and the pointer's warps.
#include "x11_internal.h"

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

}  // namespace

void platformSetCursorHidden(PlatWindow *window, bool hidden)
{
    X11State &c = x11();
    PlatView *view = window->contentView();
    Window targets[2] = {window->native->xwindow,
                         view != nullptr && view->native != nullptr ? view->native->drawable : 0};
    for (Window target : targets) {
        if (target == 0)
            continue;
        if (hidden)
            XDefineCursor(c.display, target, blankCursor());
        else
            XUndefineCursor(c.display, target);
    }
    XFlush(c.display);
}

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

}  // namespace plat
