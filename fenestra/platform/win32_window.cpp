// Windows and views on Win32: the window class, creation, geometry,
// style, title, focus, and the window procedure that turns messages into
// the seam's facts.
#include "win32_internal.h"

#include "../messages.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plat {

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x2  // Windows 10 1803; older headers lack it
#endif

const wchar_t kTopLevelClass[] = L"FenestraWindow";

DWORD styleFor(unsigned styleMask)
{
    if (styleMask == PlatWindowStyleBorderless)
        return WS_POPUP;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (styleMask & PlatWindowStyleMiniaturizable)
        style |= WS_MINIMIZEBOX;
    if (styleMask & PlatWindowStyleResizable)
        style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    return style;
}

double screenHeight() { return platformScreenFrame().size.height; }

HWND hwndOf(const PlatWindow *window) { return window->native->hwnd; }

// What the pointer shows over a window's content: nothing while hidden.
HCURSOR cursorOf(const PlatNativeWindow *native)
{
    if (native->cursorHidden)
        return nullptr;
    return LoadCursorA(nullptr, native->cursorShape == PlatCursorShape::Crosshair ? IDC_CROSS : IDC_ARROW);
}

// Windows holds a coordinate in 32 signed bits; sides come clamped from above.
int coordinate(double value)
{
    if (!(value > -1e9))  // NaN too
        return -1000000000;
    return value < 1e9 ? static_cast<int>(value) : 1000000000;
}

// The outer rectangle of a content rectangle (top-down screen coordinates).
RECT outerOf(RECT content, DWORD style)
{
    AdjustWindowRectEx(&content, style, FALSE, 0);
    return content;
}

FNPoint pointOf(LPARAM lParam)
{
    return {static_cast<double>(GET_X_LPARAM(lParam)), static_cast<double>(GET_Y_LPARAM(lParam))};
}

// A point on the screen in the window's content.
FNPoint contentPointOf(PlatWindow *window, POINT screen)
{
    ScreenToClient(hwndOf(window), &screen);
    return {static_cast<double>(screen.x), static_cast<double>(screen.y)};
}

unsigned heldButtonsOf(WPARAM wParam)
{
    unsigned buttons = 0;
    if (wParam & MK_LBUTTON)
        buttons |= platButtonBit(PlatButton::Primary);
    if (wParam & MK_MBUTTON)
        buttons |= platButtonBit(PlatButton::Middle);
    if (wParam & MK_RBUTTON)
        buttons |= platButtonBit(PlatButton::Secondary);
    if (wParam & (MK_XBUTTON1 | MK_XBUTTON2))
        buttons |= platButtonBit(PlatButton::Other);
    return buttons;
}

void askForLeaving(HWND hwnd)
{
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd;
    TrackMouseEvent(&track);
}

// The press and release of a button, the pointer held by the window while
// any button is down so that a drag outside it still reaches it.
void deliverButton(HWND hwnd, PlatWindow *window, PlatButton button, bool down, LPARAM lParam)
{
    if (down)
        SetCapture(hwnd);
    else if ((GetKeyState(VK_LBUTTON) | GetKeyState(VK_MBUTTON) | GetKeyState(VK_RBUTTON)) >= 0)
        ReleaseCapture();
    buttonReceived(window, button, down, pointOf(lParam), modifiersHeldNow());
}

// A wheel turns in notches of WHEEL_DELTA; each notch is a press and a
// release, as on X. The point is the message's own position: Wine gives
// the horizontal wheel's lParam in the content's coordinates, not the screen's.
void deliverWheel(PlatWindow *window, int delta, int *remainder, PlatButton forward, PlatButton back)
{
    *remainder += delta;
    const DWORD position = GetMessagePos();
    POINT screen = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    const FNPoint point = contentPointOf(window, screen);
    const unsigned modifiers = modifiersHeldNow();
    while (*remainder >= WHEEL_DELTA || *remainder <= -WHEEL_DELTA) {
        const PlatButton button = *remainder > 0 ? forward : back;
        *remainder += *remainder > 0 ? -WHEEL_DELTA : WHEEL_DELTA;
        buttonReceived(window, button, true, point, modifiers);
        buttonReceived(window, button, false, point, modifiers);
    }
}

// Windows tells a leaving once per request (TrackMouseEvent), and while a
// button holds the pointer only by the moves outside the content, which X
// reports as crossings too.
void followCrossing(HWND hwnd, PlatWindow *window, FNPoint point)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const bool inside =
        point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
    PlatNativeWindow *native = window->native;
    if (inside == native->pointerInside)
        return;
    native->pointerInside = inside;
    if (inside)
        askForLeaving(hwnd);
    pointerCrossed(window, inside);
}

bool isWarpEcho(HWND hwnd, LPARAM lParam)
{
    Win32PendingWarp &warp = win32().warp;
    if (!warp.pending)
        return false;
    POINT screen = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &screen);
    if (screen.x != warp.screen.x || screen.y != warp.screen.y)
        return false;
    warp.pending = false;
    return true;
}

void deliverSize(PlatWindow *window)
{
    RECT client;
    GetClientRect(hwndOf(window), &client);
    windowResized(window, client.right - client.left, client.bottom - client.top);
}

// Windows' modal size and move loop holds the thread from the press on the
// frame to the release: the loop's timers and draws run from inside it, at
// each size and at a timer set to when they are due next.
const UINT_PTR kSizeLoopTimer = 1;

void runSizeLoopTurn(HWND hwnd)
{
    const double seconds = runTimersAndDraws();
    if (seconds < 0) {
        KillTimer(hwnd, kSizeLoopTimer);
        return;
    }
    const double milliseconds = std::ceil(seconds * 1000);
    SetTimer(hwnd, kSizeLoopTimer,
             milliseconds < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : static_cast<UINT>(std::min(milliseconds, 1e9)),
             nullptr);
}

bool losesFocus(PlatWindow *window, WPARAM wParam)
{
    HWND to = reinterpret_cast<HWND>(wParam);
    HWND own = window->native->hwnd;
    return to == nullptr || (to != own && GetAncestor(to, GA_ROOT) != own);
}

// A fact sent while a primitive runs, posted to be delivered at the next event.
void replayLater(HWND hwnd, PlatWindow *window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool topLevel = hwnd == window->native->hwnd;
    if (message == WM_SIZE && topLevel)
        PostMessageW(hwnd, kWin32Resized, 0, 0);
    else if (message == WM_SHOWWINDOW && topLevel && lParam == 0)
        PostMessageW(hwnd, kWin32Mapped, wParam, 0);
    else if (message == WM_KILLFOCUS && topLevel && losesFocus(window, wParam))
        PostMessageW(hwnd, kWin32LostFocus, 0, 0);
    else if (message == WM_DESTROY && topLevel) {
        // The window is gone when the loop looks: the fact names its record.
        unregisterWin32Window(hwnd);
        PostThreadMessageW(GetCurrentThreadId(), kWin32Destroyed, reinterpret_cast<WPARAM>(window), 0);
    }
}

// Characters typed without a key of the layout (VK_PACKET: SendInput's
// Unicode input, on-screen keyboards, input methods) come as WM_CHAR, one
// UTF-16 unit at a time: a surrogate pair is joined into its character.
void deliverTypedCharacter(PlatWindow *window, unsigned unit)
{
    unsigned &high = win32().highSurrogate;
    if (unit >= 0xd800 && unit < 0xdc00) {
        high = unit;
        return;
    }
    PlatKeyFact fact;
    fact.character = unit;
    if (unit >= 0xdc00 && unit < 0xe000)
        fact.character = high != 0 ? 0x10000 + ((high - 0xd800) << 10) + (unit - 0xdc00) : 0;
    high = 0;
    if (fact.character == 0)
        return;
    fact.modifiers = modifiersHeldNow();
    POINT pointer;
    GetCursorPos(&pointer);
    fact.point = contentPointOf(window, pointer);
    fact.down = true;
    keyReceived(window, fact);
    fact.down = false;
    keyReceived(window, fact);
}

// Input and the pointer.
bool handleInput(HWND hwnd, PlatWindow *window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Win32State &c = win32();
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        // Alt+F4 stays the window system's way to close.
        if (message == WM_SYSKEYDOWN && wParam == VK_F4)
            return false;
        PlatKeyFact fact;
        if (translateKey(message, wParam, lParam, &fact)) {
            POINT pointer;
            GetCursorPos(&pointer);
            fact.point = contentPointOf(window, pointer);
            keyReceived(window, fact);
        }
        return true;
    }
    case WM_CHAR:
        deliverTypedCharacter(window, static_cast<unsigned>(wParam));
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        deliverButton(hwnd, window, PlatButton::Primary, message == WM_LBUTTONDOWN, lParam);
        return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        deliverButton(hwnd, window, PlatButton::Middle, message == WM_MBUTTONDOWN, lParam);
        return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        deliverButton(hwnd, window, PlatButton::Secondary, message == WM_RBUTTONDOWN, lParam);
        return true;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
        deliverButton(hwnd, window, PlatButton::Other, message == WM_XBUTTONDOWN, lParam);
        return true;
    case WM_MOUSEWHEEL:
        deliverWheel(window, GET_WHEEL_DELTA_WPARAM(wParam), &c.wheelRemainder, PlatButton::WheelUp,
                     PlatButton::WheelDown);
        return true;
    case WM_MOUSEHWHEEL:
        deliverWheel(window, GET_WHEEL_DELTA_WPARAM(wParam), &c.horizontalWheelRemainder, PlatButton::WheelRight,
                     PlatButton::WheelLeft);
        return true;
    case WM_MOUSEMOVE: {
        followCrossing(hwnd, window, pointOf(lParam));
        const unsigned held = heldButtonsOf(wParam);
        if (isWarpEcho(hwnd, lParam) || (held == 0 && !window->m_acceptsMouseMoved))
            return true;
        motionReceived(window, pointOf(lParam), held);
        return true;
    }
    case WM_MOUSELEAVE:
        // The popup takes the pointer without it leaving: platformOpenPopupMenu asks again after.
        if (window->native->pointerInside && !c.popupOpen) {
            window->native->pointerInside = false;
            pointerCrossed(window, false);
        }
        return true;
    case WM_SETCURSOR:
        if (LOWORD(lParam) != HTCLIENT)
            return false;
        SetCursor(cursorOf(window->native));
        return true;
    default:
        return false;
    }
}

// What the window system does to a top-level: size, showing, painting, focus, closing.
bool handleWindowSystem(HWND hwnd, PlatWindow *window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PlatNativeWindow *native = window->native;
    const bool topLevel = hwnd == native->hwnd;
    switch (message) {
    case WM_SIZE:
        if (!topLevel)
            return false;
        if (wParam == SIZE_MINIMIZED) {
            native->minimized = true;
            windowMapped(window, false);
        } else {
            if (native->minimized) {
                native->minimized = false;
                windowMapped(window, true);
            }
            deliverSize(window);
            windowExposed(window);
            if (native->inSizeLoop)
                runSizeLoopTurn(hwnd);
        }
        return true;
    case WM_ENTERSIZEMOVE:
        native->inSizeLoop = topLevel;
        if (topLevel)
            runSizeLoopTurn(hwnd);
        return true;
    case WM_TIMER:
        if (wParam != kSizeLoopTimer)
            return false;
        runSizeLoopTurn(hwnd);
        return true;
    case WM_EXITSIZEMOVE:
        native->inSizeLoop = false;
        KillTimer(hwnd, kSizeLoopTimer);
        return true;
    case WM_SHOWWINDOW:
        if (topLevel && lParam == 0)
            windowMapped(window, wParam != 0);
        return false;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        windowExposed(window);
        return true;
    case WM_ERASEBKGND:
        return true;  // the view covers it all: no flash
    case WM_KILLFOCUS:
        if (topLevel && losesFocus(window, wParam))
            windowLostFocus(window);
        return true;
    case WM_CLOSE:
        windowCloseRequested(window);
        return true;
    case WM_DESTROY:
        if (topLevel) {
            unregisterWin32Window(hwnd);
            windowDestroyed(window);
        }
        return false;
    default:
        return false;
    }
}

}  // namespace

LRESULT CALLBACK fenestraWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PlatWindow *window = platWindowForWin32(hwnd);
    if (window == nullptr || window->native == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case kWin32Resized:
        deliverSize(window);
        return 0;
    case kWin32Mapped:
        windowMapped(window, wParam != 0);
        return 0;
    case kWin32LostFocus:
        windowLostFocus(window);
        return 0;
    default:
        break;
    }
    // Facts come only from inside the loop's handling of an event; what a
    // primitive's own call sends now (a size from SetWindowPos, the showing
    // from ShowWindow) comes again at the next event.
    if (!win32().delivering) {
        // Left unpainted, the region comes back as a message of the loop.
        if (message == WM_PAINT)
            return 0;
        replayLater(hwnd, window, message, wParam, lParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (handleInput(hwnd, window, message, wParam, lParam) || handleWindowSystem(hwnd, window, message, wParam, lParam))
        return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

/* ---- the connection ---- */

Win32State &win32()
{
    static Win32State state;
    return state;
}

void setPlatformError(const std::string &reason) { win32().lastError = reason; }

void setPlatformWin32Error(const char *format)
{
    char text[256];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long>(GetLastError()));
    setPlatformError(text);
}

void registerWin32Window(HWND hwnd, PlatWindow *window) { win32().windows[hwnd] = window; }

void unregisterWin32Window(HWND hwnd) { win32().windows.erase(hwnd); }

PlatWindow *platWindowForWin32(HWND hwnd)
{
    auto found = win32().windows.find(hwnd);
    return found != win32().windows.end() ? found->second : nullptr;
}

bool platformOpenDisplay()
{
    Win32State &c = win32();
    if (c.openTried)
        return c.open;
    c.openTried = true;
    c.instance = GetModuleHandleW(nullptr);
    // Sizes and positions in pixels, as on X, whatever the screen's scale.
    SetProcessDPIAware();
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = fenestraWindowProc;
    windowClass.hInstance = c.instance;
    windowClass.hCursor = nullptr;  // WM_SETCURSOR chooses, hidden or not
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.lpszClassName = kTopLevelClass;
    if (RegisterClassExW(&windowClass) == 0) {
        setPlatformWin32Error(FENESTRA_MSG_NO_WINDOW_CLASS_REASON);
        return false;
    }
    // A timer of better than a millisecond where Windows has one (Windows 10 1803 on).
    c.waitTimer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (c.waitTimer == nullptr)
        c.waitTimer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    c.open = true;
    return true;
}

const std::string &platformLastError() { return win32().lastError; }

PlatCapabilities platformCapabilities() { return PlatCapabilities(); }

FNRect platformScreenFrame()
{
    if (!platformOpenDisplay())
        return {{0, 0}, {0, 0}};
    return {{0, 0},
            {static_cast<double>(GetSystemMetrics(SM_CXSCREEN)), static_cast<double>(GetSystemMetrics(SM_CYSCREEN))}};
}

/* ---- events and the wait ---- */

bool platformEventsPending()
{
    MSG message;
    return PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

bool platformHandleNextEvent()
{
    Win32State &c = win32();
    MSG message;
    if (GetMessageW(&message, nullptr, 0, 0) <= 0)
        return false;
    if (message.hwnd == nullptr) {
        if (message.message == kWin32Destroyed) {
            windowDestroyed(reinterpret_cast<PlatWindow *>(message.wParam));
            return true;
        }
        if (message.message == kWin32PopupChosen) {
            popupItemChosen(static_cast<int>(message.wParam));
            return true;
        }
        if (message.message == WM_HOTKEY) {
            PlatKeyFact fact;
            fact.key = fact.symbol = fact.character = static_cast<unsigned>(message.wParam >> 4);
            fact.modifiers = modifiersHeldNow();
            fact.down = true;
            keyReceived(nullptr, fact);
            fact.down = false;
            keyReceived(nullptr, fact);
            return true;
        }
        return false;
    }
    // Only a VK_PACKET key needs Windows' translation: every other key's
    // character comes from ToUnicode, dead keys included.
    if (message.message == WM_KEYDOWN && message.wParam == VK_PACKET) {
        TranslateMessage(&message);
        return false;
    }
    const bool ours = platWindowForWin32(message.hwnd) != nullptr;
    const bool wasDelivering = c.delivering;
    c.delivering = true;
    DispatchMessageW(&message);
    c.delivering = wasDelivering;
    return ours;
}

void platformWaitForEvents(double seconds)
{
    Win32State &c = win32();
    if (seconds < 0 || c.waitTimer == nullptr) {
        const DWORD milliseconds = seconds < 0 ? INFINITE : static_cast<DWORD>(std::ceil(seconds * 1000));
        MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        return;
    }
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(seconds * 1e7);  // relative, in 100 ns steps
    SetWaitableTimer(c.waitTimer, &due, 0, nullptr, nullptr, FALSE);
    MsgWaitForMultipleObjectsEx(1, &c.waitTimer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    CancelWaitableTimer(c.waitTimer);
}

/* ---- windows and views ---- */

bool platformCreateWindow(PlatWindow *window, int left, int topFromScreenTop, FNSize content, unsigned styleMask)
{
    Win32State &c = win32();
    const DWORD style = styleFor(styleMask);
    RECT contentRect = {coordinate(left), coordinate(topFromScreenTop), coordinate(left + content.width),
                        coordinate(topFromScreenTop + content.height)};
    const RECT outer = outerOf(contentRect, style);
    std::wstring name = wideFromUtf8(executableName());
    HWND hwnd = CreateWindowExW(0, kTopLevelClass, name.c_str(), style, outer.left, outer.top, outer.right - outer.left,
                                outer.bottom - outer.top, nullptr, nullptr, c.instance, nullptr);
    if (hwnd == nullptr) {
        setPlatformWin32Error(FENESTRA_MSG_NO_WIN32_WINDOW_REASON);
        return false;
    }
    window->native = new PlatNativeWindow;
    window->native->hwnd = hwnd;
    registerWin32Window(hwnd, window);
    return true;
}

// The view draws on the top-level's own content, as GL programs on Windows
// do: a child window's GL goes through an extra copy (offscreen under Wine).
bool platformCreateView(PlatWindow *window, PlatView *view)
{
    HWND hwnd = hwndOf(window);
    HDC dc = GetDC(hwnd);
    const PlatPixelFormat *format = view->m_drawableFormat;
    if (format != nullptr && !SetPixelFormat(dc, format->native->index, &format->native->descriptor)) {
        setPlatformWin32Error(FENESTRA_MSG_WIN32_PIXEL_FORMAT_REASON);
        return false;
    }
    view->native = new PlatNativeView;
    view->native->hwnd = hwnd;
    view->native->dc = dc;
    return true;
}

void platformSetMouseMoveEvents(PlatWindow *, bool)
{
    // Windows reports every motion; the window procedure drops what the window does not accept.
}

FNRect platformWindowFrame(const PlatWindow *window)
{
    RECT outer;
    GetWindowRect(hwndOf(window), &outer);
    const double height = outer.bottom - outer.top;
    return {{static_cast<double>(outer.left), screenHeight() - outer.top - height},
            {static_cast<double>(outer.right - outer.left), height}};
}

void platformSetWindowFrame(PlatWindow *window, FNRect frame)
{
    PlatNativeWindow *native = window->native;
    if (native->fullScreen)
        return;
    // The content's sides are clamped, the frame around them kept.
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(native->hwnd, GWL_STYLE));
    RECT empty = {0, 0, 0, 0};
    const RECT border = outerOf(empty, style);
    FNSize content = {frame.size.width - (border.right - border.left),
                      frame.size.height - (border.bottom - border.top)};
    content = clampedContentSize(content);
    const int width = static_cast<int>(content.width) + (border.right - border.left);
    const int height = static_cast<int>(content.height) + (border.bottom - border.top);
    const int left = coordinate(frame.origin.x);
    const int top = coordinate(screenHeight() - (frame.origin.y + frame.size.height));
    SetWindowPos(native->hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

FNPoint platformContentOrigin(const PlatWindow *window)
{
    POINT corner = {0, 0};
    ClientToScreen(hwndOf(window), &corner);
    return {static_cast<double>(corner.x), static_cast<double>(corner.y)};
}

namespace {

// The content at (left, top) of the screen with the given sides, its frame around it.
void placeContent(PlatNativeWindow *native, int left, int top, int width, int height, UINT flags)
{
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(native->hwnd, GWL_STYLE));
    const RECT outer = outerOf({left, top, left + width, top + height}, style);
    SetWindowPos(native->hwnd, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void platformMoveWindow(PlatWindow *window, int left, int topFromScreenTop)
{
    if (window->native->fullScreen)
        return;
    placeContent(window->native, coordinate(left), coordinate(topFromScreenTop), 0, 0, SWP_NOSIZE);
}

void platformSetContentSize(PlatWindow *window, FNSize content)
{
    if (window->native->fullScreen)
        return;
    const FNPoint corner = platformContentOrigin(window);
    placeContent(window->native, coordinate(corner.x), coordinate(corner.y), coordinate(content.width),
                 coordinate(content.height), 0);
}

void platformSetWindowStyle(PlatWindow *window, unsigned styleMask)
{
    PlatNativeWindow *native = window->native;
    const bool borderless = styleMask == PlatWindowStyleBorderless;
    if (borderless && !native->fullScreen) {
        // Full screen: a borderless window covering its monitor, its frame kept for the way back.
        native->fullScreen = true;
        native->savedStyle = static_cast<DWORD>(GetWindowLongPtrW(native->hwnd, GWL_STYLE));
        GetWindowRect(native->hwnd, &native->savedFrame);
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(native->hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT &r = monitor.rcMonitor;
        SetWindowLongPtrW(native->hwnd, GWL_STYLE, (native->savedStyle & WS_VISIBLE) | styleFor(styleMask));
        SetWindowPos(native->hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else if (!borderless && native->fullScreen) {
        native->fullScreen = false;
        const RECT &r = native->savedFrame;
        SetWindowLongPtrW(native->hwnd, GWL_STYLE, native->savedStyle);
        SetWindowPos(native->hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOOWNERZORDER);
    } else if (!borderless) {
        const DWORD visible = static_cast<DWORD>(GetWindowLongPtrW(native->hwnd, GWL_STYLE)) & WS_VISIBLE;
        SetWindowLongPtrW(native->hwnd, GWL_STYLE, visible | styleFor(styleMask));
        SetWindowPos(native->hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void platformSetWindowTitle(PlatWindow *window, const PlatTitle &title)
{
    SetWindowTextW(hwndOf(window), wideFromUtf8(title.utf8).c_str());
}

bool platformShowWindow(PlatWindow *window)
{
    HWND hwnd = hwndOf(window);
    // The first size, as X reports it when a window is mapped: WM_SIZE came
    // at creation, before the window was Fenestra's.
    PostMessageW(hwnd, kWin32Resized, 0, 0);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    return IsWindowVisible(hwnd) != 0;
}

void platformHideWindow(PlatWindow *window) { ShowWindow(hwndOf(window), SW_HIDE); }

void platformMiniaturizeWindow(PlatWindow *window) { ShowWindow(hwndOf(window), SW_MINIMIZE); }

void platformSetViewSize(PlatView *, FNSize)
{
    // The view is the window's content: it has the content's size already.
}

namespace {

// The pointer over the content shows at once, not at its next move.
void showCursorOver(PlatWindow *window)
{
    POINT pointer;
    GetCursorPos(&pointer);
    HWND under = WindowFromPoint(pointer);
    if (under != nullptr && platWindowForWin32(under) == window)
        SetCursor(cursorOf(window->native));
}

}  // namespace

void platformSetCursorHidden(PlatWindow *window, bool hidden)
{
    window->native->cursorHidden = hidden;
    showCursorOver(window);
}

void platformSetCursorShape(PlatWindow *window, PlatCursorShape shape)
{
    window->native->cursorShape = shape;
    showCursorOver(window);
}

void platformWarpPointer(PlatWindow *window, FNPoint contentPoint)
{
    POINT screen = {coordinate(contentPoint.x), coordinate(contentPoint.y)};
    ClientToScreen(hwndOf(window), &screen);
    Win32PendingWarp &warp = win32().warp;
    warp.pending = true;
    warp.screen = screen;
    SetCursorPos(screen.x, screen.y);
}

/* ---- the popup menu and grabbed keys ---- */

void platformOpenPopupMenu(PlatWindow *window, const std::vector<PlatPopupItem> &items)
{
    Win32State &c = win32();
    HMENU menu = CreatePopupMenu();
    for (size_t i = 0; i < items.size(); ++i) {
        std::string text = items[i].title;
        if (!items[i].keys.empty())
            text += "\t" + items[i].keys;  // Windows right-aligns what follows a tab
        AppendMenuW(menu, MF_STRING, i + 1, wideFromUtf8(text).c_str());
    }
    POINT pointer;
    GetCursorPos(&pointer);
    c.popupOpen = true;
    ReleaseCapture();  // the menu takes the pointer now
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pointer.x, pointer.y, 0,
                                      hwndOf(window), nullptr);
    c.popupOpen = false;
    // A pointer that left while the popup held it is told as leaving now.
    if (window->native->pointerInside)
        askForLeaving(hwndOf(window));
    DestroyMenu(menu);
    if (chosen > 0)
        PostThreadMessageW(GetCurrentThreadId(), kWin32PopupChosen, static_cast<WPARAM>(chosen - 1), 0);
}

bool platformPopupMenuIsOpen() { return win32().popupOpen; }

void platformGrabKey(char key, unsigned modifiers, bool grab)
{
    // One hot key per key and modifiers: the id says both.
    const int id = (static_cast<unsigned char>(key) << 4) | static_cast<int>(modifiers & 0xf);
    if (!grab) {
        UnregisterHotKey(nullptr, id);
        return;
    }
    const SHORT scan = VkKeyScanW(static_cast<wchar_t>(key));
    if (scan == -1)
        return;
    UINT mods = MOD_NOREPEAT;
    if (modifiers & PlatKeyModShift)
        mods |= MOD_SHIFT;
    if (modifiers & PlatKeyModControl)
        mods |= MOD_CONTROL;
    if (modifiers & PlatKeyModAlt)
        mods |= MOD_ALT;
    if (modifiers & PlatKeyModSuper)
        mods |= MOD_WIN;
    RegisterHotKey(nullptr, id, mods, LOBYTE(scan));
}

}  // namespace plat
