// Windows and views above the seam: their bookkeeping, the facts of the
// window system about them, the screen and the cursor's count.
#include "objects.h"

namespace plat {

namespace {

int sHideCount = 0;

}  // namespace

/* ---- view ---- */

void PlatView::initWithFrame(FNRect frame, const PlatPixelFormat *drawableFormat)
{
    m_frame = frame;
    m_drawableFormat = drawableFormat;
}

/* ---- window ---- */

PlatWindow *PlatWindow::create(int left, int topFromScreenTop, int width, int height, unsigned styleMask)
{
    if (!platformOpenDisplay())
        return nullptr;
    FNSize content = clampedContentSize({static_cast<double>(width), static_cast<double>(height)});
    PlatWindow *window = new PlatWindow;
    window->m_styleMask = styleMask;
    window->m_contentWidth = content.width;
    window->m_contentHeight = content.height;
    if (!platformCreateWindow(window, left, topFromScreenTop, content, styleMask)) {
        delete window;
        return nullptr;
    }
    PlatApplication::sharedApplication()->addWindow(window);
    return window;
}

bool PlatWindow::setContentView(PlatView *view)
{
    if (m_destroyed)
        return false;
    m_contentView = view;
    view->m_frame = {{0, 0}, clampedContentSize({m_contentWidth, m_contentHeight})};
    if (!platformCreateView(this, view))
        return false;
    applyHideCountToWindow(this);
    return true;
}

void PlatWindow::setAcceptsMouseMovedEvents(bool accepts)
{
    m_acceptsMouseMoved = accepts;
    if (!m_destroyed && m_contentView != nullptr && m_contentView->native != nullptr)
        platformSetMouseMoveEvents(this, accepts);
}

FNRect PlatWindow::frame() const
{
    if (m_destroyed)
        return {{0, 0}, {m_contentWidth, m_contentHeight}};
    return platformWindowFrame(this);
}

void PlatWindow::setFrame(FNRect frame, bool)
{
    if (!m_destroyed)
        platformSetWindowFrame(this, frame);
}

void PlatWindow::setStyleMask(unsigned styleMask)
{
    if (m_destroyed)
        return;
    platformSetWindowStyle(this, styleMask);
    m_styleMask = styleMask;
}

void PlatWindow::setTitle(const PlatTitle &title)
{
    if (!m_destroyed)
        platformSetWindowTitle(this, title);
}

void PlatWindow::makeKeyAndOrderFront(PlatObject *)
{
    if (!m_destroyed && platformShowWindow(this))
        m_mapped = true;
}

void PlatWindow::warpPointer(FNPoint contentPoint)
{
    if (!m_destroyed && platformCapabilities().warpsPointer)
        platformWarpPointer(this, contentPoint);
}

void PlatWindow::orderOut()
{
    if (!m_destroyed)
        platformHideWindow(this);
}

void PlatWindow::miniaturize()
{
    if (!m_destroyed)
        platformMiniaturizeWindow(this);
}

/* ---- the window system's facts ---- */

void windowResized(PlatWindow *window, double width, double height)
{
    if (width == window->m_contentWidth && height == window->m_contentHeight)
        return;
    window->m_contentWidth = width;
    window->m_contentHeight = height;
    PlatView *view = window->m_contentView;
    if (view != nullptr) {
        FNSize size = clampedContentSize({width, height});
        if (size.width == view->m_frame.size.width && size.height == view->m_frame.size.height)
            return;
        view->m_frame.size = size;
        if (view->native != nullptr)
            platformSetViewSize(view, size);
        view->setNeedsDisplay(true);
    }
    if (window->m_delegate != nullptr)
        window->m_delegate->windowDidResize(window);
}

void windowExposed(PlatWindow *window)
{
    if (window->m_contentView != nullptr)
        window->m_contentView->setNeedsDisplay(true);
}

void windowMapped(PlatWindow *window, bool mapped)
{
    window->m_mapped = mapped;
    // Shown again by someone else (a task list): the rest follow.
    if (mapped && window->m_hiddenByApplication)
        PlatApplication::sharedApplication()->unhideAllApplications(nullptr);
}

void windowCloseRequested(PlatWindow *window)
{
    if (window->m_delegate != nullptr)
        window->m_delegate->windowWillClose(window);
    window->orderOut();
}

void windowDestroyed(PlatWindow *window)
{
    // The same end as closing, with nothing left to order out.
    window->m_destroyed = true;
    window->m_mapped = false;
    if (window->m_delegate != nullptr)
        window->m_delegate->windowWillClose(window);
}

void windowLostFocus(PlatWindow *window)
{
    if (window->m_delegate != nullptr)
        window->m_delegate->windowDidLoseFocus(window);
}

/* ---- screen and cursor ---- */

FNRect mainScreenFrame()
{
    if (!platformOpenDisplay())
        return {{0, 0}, {0, 0}};
    return platformScreenFrame();
}

void applyHideCountToWindow(PlatWindow *window)
{
    if (!window->m_destroyed)
        platformSetCursorHidden(window, sHideCount > 0);
}

namespace {

// The cursor of every window of ours follows the hide count.
void applyCursor()
{
    if (!platformOpenDisplay())
        return;
    for (PlatWindow *window : PlatApplication::sharedApplication()->windows())
        applyHideCountToWindow(window);
}

}  // namespace

void cursorHide()
{
    ++sHideCount;
    applyCursor();
}

void cursorUnhide()
{
    if (sHideCount > 0)
        --sHideCount;
    applyCursor();
}

int cursorHideCount() { return sHideCount; }

}  // namespace plat
