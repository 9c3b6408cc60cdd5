/* The seam under Fenestra: the few window-system objects that the GLUT layer
   in fenestra/ is written against. A backend (here Xlib and GLX, in the
   x11_ and glx_ files) implements what calls the window system; the portable
   parts of these classes (timers, first responder, event routing, menu key
   equivalents) are implemented in fenestra/ and serve every backend. No
   window-system header leaks out of this file.

   What each operation guarantees:
   - Geometry. Screen rectangles run upward from the bottom-left corner of the
     main screen; rectangles are four doubles. A window's own coordinates start
     at the bottom-left corner of its content area, a flipped view's at its
     top-left. The backend converts between its own coordinates and these,
     once per value; the GLUT layer never converts.
   - Errors. A creation that fails returns null and leaves one line of reason
     in platformLastError(); nothing here aborts or exits, except the plain
     application's terminate().
   - PlatApplication::sharedApplication(create): the one application object;
     the first call decides its class. The connection opens at the first use
     that needs it (platformOpenDisplay); no display is not fatal.
   - nextEvent(timeout): before looking for an event it fires the timers that
     are due (PlatTimer::fireDueTimers) and draws every view marked as needing
     display, once however many marks it got. It returns the next event,
     posted events first, or null when the timeout passes; a negative timeout
     waits for ever. While waiting it blocks on the connection with a deadline
     at the next timer (PlatTimer::secondsUntilNextFire): idle costs no CPU.
     Single-threaded: timers and draws run inside this call.
   - postEvent(): queues an application-defined event, so a stop requested from
     a timer or a draw wakes the wait at once.
   - sendEvent(): a key press first tries the main menu's key equivalents
     (performKeyEquivalent); the secondary button opens the main menu as a
     popup at the pointer; window-system events go to the window itself;
     input goes to the window's views through dispatchToView.
   - hide(): iconifies the windows (unmaps them without a window manager)
     and, as no window of ours has the focus then, takes the Show all item's
     keys from the whole screen until the windows show again;
     hideOtherApplications(): nothing to hide; unhideAllApplications(): maps
     and raises them; terminate() on the plain class ends the process.
   - PlatWindow: create() takes the content area's top-left corner measured
     from the screen's top-left and its size. Coordinates are clamped to what
     the window system holds, and each side of the content to at least 1 and
     at most what the screen shows and GL renders; a window made larger by
     someone else keeps its view at that limit. frame() is the outer frame including the window
     manager's decorations. setStyleMask with PlatWindowStyleBorderless under
     an EWMH window manager asks it for full screen (the manager then owns the
     geometry until a titled style returns); without one the window loses its
     decorations and setFrame places it. makeKeyAndOrderFront maps, raises and
     takes the focus once the window is viewable. A size change reaches the
     delegate's windowDidResize after the content view has the new size, once
     for a backlog of size changes; the close box, and the window's
     destruction by another client, reach windowWillClose, after which the
     window is ordered out. Nothing done to a destroyed window fails.
   - PlatView: setNeedsDisplay marks; the wait draws. Its frame size is the
     window's content size.
   - PlatPixelFormat: chosen from a request record; the nearest window-capable
     configuration, never failing for want of an extra.
   - PlatGLContext: a 3.2 core, forward-compatible context when the format
     asks for the 3.2 profile; setView binds it to the view's drawable,
     clearDrawable unbinds it, makeCurrentContext makes it current with that
     drawable (or none), flushBuffer presents the back buffer.
   - PlatTimer: fires on the main thread inside nextEvent at start + k * interval,
     skipping ticks that were missed; invalidate() stops it for good and the
     timer must not be used afterwards.
   - PlatMenu: items keep title, action, key equivalent and modifier mask;
     chosen items send their action to the application object.
   - Screen and cursor: mainScreenFrame() is the whole default screen; cursor
     hide and unhide are counted, the cursor shows again when they balance.
   - Resource directory: <folder of the executable>/../share/<executable name>,
     or false when it does not exist. */
#ifndef FENESTRA_PLATFORM_H
#define FENESTRA_PLATFORM_H

#include "fenestra/Fenestra.h"

#include <string>
#include <vector>

namespace plat {

class PlatApplication;
class PlatWindow;
class PlatView;
class PlatGLContext;

class PlatObject {
public:
    virtual ~PlatObject() = default;
};

/* ---- events ---- */

enum class PlatEventType {
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseDragged,
    MouseMoved,
    ApplicationDefined,
    WindowSystem,  // exposure, configuration, close request and the like
};

// The menu's modifier names; which keys press them is the backend's choice.
enum : unsigned long {
    PlatModifierShift = 0x20000,
    PlatModifierControl = 0x40000,
    PlatModifierOption = 0x80000,
    PlatModifierCommand = 0x100000,
};

// Mouse buttons as the view sees them.
enum class PlatButton {
    Primary,
    Middle,
    Secondary,
    WheelUp,
    WheelDown,
    WheelLeft,
    WheelRight,
    Other,  // back, forward and the rest
};

// A key event as the backend finished it; nothing is looked up later.
struct PlatKey {
    bool hasCharacter = false;    // false for keys that type nothing (arrows, F1)
    unsigned character = 0;       // the Unicode character; 0 for a dead key
    unsigned char code = 0;       // what the key delivers when it has no character
    bool modifierOnly = false;    // Shift, Control, Alt and the like alone
    unsigned long modifiers = 0;  // menu modifiers held with it
    char equivalentKey = 0;       // the unshifted key's lower-case ASCII, or 0
    unsigned physicalKey = 0;     // the same for a key's down and up, whatever the modifiers
};

struct PlatEvent {
    PlatEventType type = PlatEventType::WindowSystem;
    PlatWindow *window = nullptr;
    PlatKey key;
    PlatButton button = PlatButton::Primary;
    FNPoint locationInWindow = {0, 0};  // content-relative, bottom-up
    FNPoint locationInView = {0, 0};    // the flipped view's, top-down
};

// Modifier keys held right now, read from the server: Shift, Control, Alt.
unsigned long currentModifierFlags();

/* ---- application ---- */

class PlatMenu;

class PlatApplication : public PlatObject {
public:
    using Factory = PlatApplication *(*)();
    // The shared application; the first call creates it with `create`
    // (null: the plain class).
    static PlatApplication *sharedApplication(Factory create = nullptr);

    void finishLaunching();
    void setMainMenu(PlatMenu *menu) { m_mainMenu = menu; }
    PlatMenu *mainMenu() const { return m_mainMenu; }

    // See the contract above. The event is owned by the application and valid
    // until the next call. timeoutSeconds < 0: no limit.
    PlatEvent *nextEvent(double timeoutSeconds);
    void sendEvent(PlatEvent *event);
    void postEvent();
    // Runs the main menu's item whose key equivalent the key is; false when none.
    bool performKeyEquivalent(const PlatKey &key);

    // Menu actions; the sender is the menu item (or null).
    virtual void terminate(PlatObject *sender);
    void hide(PlatObject *sender);
    void hideOtherApplications(PlatObject *sender);
    void unhideAllApplications(PlatObject *sender);

    // Windows created so far, oldest first (never destroyed).
    const std::vector<PlatWindow *> &windows() const { return m_windows; }
    void addWindow(PlatWindow *window) { m_windows.push_back(window); }

private:
    PlatMenu *m_mainMenu = nullptr;
    std::vector<PlatWindow *> m_windows;
    int m_postedEvents = 0;
    PlatEvent m_event;
};

// An input event to the view that takes it: keys to the window's first
// responder (modifiers alone to nobody), the primary and middle buttons and
// the wheel's notches (at their press) to the content view.
void dispatchToView(PlatEvent *event);

/* ---- menu ---- */

using PlatAction = void (PlatApplication::*)(PlatObject *sender);

class PlatMenuItem : public PlatObject {
public:
    PlatMenuItem(const std::string &title, PlatAction action, const std::string &keyEquivalent)
        : m_title(title), m_action(action), m_keyEquivalent(keyEquivalent)
    {}
    void setKeyEquivalentModifierMask(unsigned long mask) { m_modifierMask = mask; }
    void setSubmenu(PlatMenu *submenu) { m_submenu = submenu; }

    const std::string &title() const { return m_title; }
    PlatAction action() const { return m_action; }
    const std::string &keyEquivalent() const { return m_keyEquivalent; }
    unsigned long keyEquivalentModifierMask() const { return m_modifierMask; }
    PlatMenu *submenu() const { return m_submenu; }

private:
    std::string m_title;
    PlatAction m_action;
    std::string m_keyEquivalent;
    unsigned long m_modifierMask = PlatModifierCommand;
    PlatMenu *m_submenu = nullptr;
};

class PlatMenu : public PlatObject {
public:
    explicit PlatMenu(const std::string &title) : m_title(title) {}
    void addItem(PlatMenuItem *item) { m_items.push_back(item); }
    const std::string &title() const { return m_title; }
    const std::vector<PlatMenuItem *> &items() const { return m_items; }

private:
    std::string m_title;
    std::vector<PlatMenuItem *> m_items;
};

// The popup showing the main menu's commands; at most one is open.
bool platformPopupMenuIsOpen();
unsigned long platformPopupMenuWindow();  // the backend's window id, 0 when closed

/* ---- window and view ---- */

enum : unsigned {
    PlatWindowStyleBorderless = 0,
    PlatWindowStyleTitled = 1,
    PlatWindowStyleClosable = 2,
    PlatWindowStyleMiniaturizable = 4,
    PlatWindowStyleResizable = 8,
};

class PlatWindowDelegate {
public:
    virtual ~PlatWindowDelegate() = default;
    virtual void windowWillClose(PlatWindow *) {}
    virtual void windowDidResize(PlatWindow *) {}
    // The window no longer receives the keyboard: key-ups of keys held now go elsewhere.
    virtual void windowDidLoseFocus(PlatWindow *) {}
};

class PlatPixelFormat;

class PlatView : public PlatObject {
public:
    // The view's drawable suits `drawableFormat` (null: any).
    void initWithFrame(FNRect frame, const PlatPixelFormat *drawableFormat);

    FNRect frame() const { return m_frame; }
    void setNeedsDisplay(bool flag) { m_needsDisplay = flag; }
    bool needsDisplay() const { return m_needsDisplay; }

    virtual void drawRect(FNRect) {}
    virtual void keyDown(PlatEvent *) {}
    virtual void keyUp(PlatEvent *) {}
    virtual void mouseDown(PlatEvent *) {}
    virtual void mouseUp(PlatEvent *) {}
    virtual void mouseDragged(PlatEvent *) {}
    virtual void mouseMoved(PlatEvent *) {}
    virtual void scrollWheel(PlatEvent *) {}
    virtual bool acceptsFirstResponder() { return false; }

    // Backend side.
    unsigned long m_drawable = 0;  // the view's own window, 0 until placed in a window
    unsigned long m_visualId = 0;  // 0: the parent's visual
    int m_visualDepth = 0;
    FNRect m_frame = {{0, 0}, {0, 0}};
    bool m_needsDisplay = false;
};

// A window title in the forms a window system may want.
struct PlatTitle {
    std::string utf8;  // valid UTF-8
    bool fitsLatin1 = false;
    std::string latin1;  // the same text in Latin-1 when it fits
};

class PlatWindow : public PlatObject {
public:
    // Null on failure (reason in platformLastError()).
    static PlatWindow *create(int left, int topFromScreenTop, int width, int height, unsigned styleMask);

    FNRect frame() const;
    void setFrame(FNRect frame, bool display);
    void setStyleMask(unsigned styleMask);
    void setTitle(const PlatTitle &title);
    void setAcceptsMouseMovedEvents(bool accepts);
    bool acceptsMouseMovedEvents() const { return m_acceptsMouseMoved; }
    void setDelegate(PlatWindowDelegate *delegate) { m_delegate = delegate; }
    // Returns false when the view could not be placed (no drawable).
    bool setContentView(PlatView *view);
    PlatView *contentView() const { return m_contentView; }
    void makeKeyAndOrderFront(PlatObject *sender);
    bool makeFirstResponder(PlatView *view);
    PlatView *firstResponder() const { return m_firstResponder; }
    // Moves the pointer to a point of the content area, origin top-left.
    void warpPointer(FNPoint contentPoint);
    void orderOut();
    void miniaturize();
    bool isVisible() const { return m_mapped; }

    unsigned long nativeWindow() const { return m_xwindow; }

    // Backend side.
    unsigned long m_xwindow = 0;
    unsigned m_styleMask = 0;
    bool m_acceptsMouseMoved = false;
    bool m_mapped = false;
    bool m_destroyed = false;            // by another client
    bool m_fullScreenRequested = false;  // EWMH full screen asked for
    bool m_hiddenByApplication = false;
    int m_extents[4] = {0, 0, 0, 0};  // decorations: left, right, top, bottom
    double m_contentWidth = 0, m_contentHeight = 0;
    PlatWindowDelegate *m_delegate = nullptr;
    PlatView *m_contentView = nullptr;
    PlatView *m_firstResponder = nullptr;
};

/* ---- OpenGL ---- */

// What a pixel format asks for; 0 or false for what it does not ask.
struct PlatPixelFormatRequest {
    int colorBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0;
    int sampleBuffers = 0, samples = 0;
    bool doubleBuffer = false;
    int profileVersion = 0;  // 0x3200 for the 3.2 core profile
};

class PlatPixelFormat : public PlatObject {
public:
    // Null when no window-capable RGBA configuration exists at all.
    static PlatPixelFormat *create(const PlatPixelFormatRequest &request);

    // What the chosen configuration holds.
    int colorBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0, samples = 0;
    bool doubleBuffer = false;
    int profileVersion = 0;  // 0x3200 for the 3.2 core profile, 0 for none asked

    void *m_config = nullptr;  // the backend's configuration
    unsigned long m_visualId = 0;
    int m_visualDepth = 0;
};

class PlatGLContext : public PlatObject {
public:
    // Null on failure (reason in platformLastError()).
    static PlatGLContext *create(const PlatPixelFormat *format, PlatGLContext *share);

    void makeCurrentContext();
    static void clearCurrentContext();
    void clearDrawable();
    void setView(PlatView *view);
    void flushBuffer();

private:
    void bind();

    void *m_context = nullptr;  // the backend's context
    PlatView *m_view = nullptr;
};

/* ---- timer ---- */

using PlatTimerAction = void (PlatObject::*)(class PlatTimer *timer);

class PlatTimer : public PlatObject {
public:
    // Schedules on the main thread's wait; never null.
    static PlatTimer *scheduledTimer(double intervalSeconds, PlatObject *target, PlatTimerAction action, bool repeats);
    void invalidate();
    double timeInterval() const { return m_interval; }
    bool isValid() const { return m_valid; }

    // For the backend's wait.
    static int scheduledCount();
    static double secondsUntilNextFire();  // < 0 when none is scheduled
    static void fireDueTimers();

private:
    double m_interval = 0;
    double m_nextFire = 0;
    PlatObject *m_target = nullptr;
    PlatTimerAction m_action = nullptr;
    bool m_repeats = false;
    bool m_valid = true;
};

/* ---- screen, cursor, clock, files ---- */

FNRect mainScreenFrame();  // zero rectangle without a display
void cursorHide();
void cursorUnhide();
int cursorHideCount();
// Seconds on the monotonic clock.
double monotonicSeconds();
bool resourceDirectory(std::string *path);

/* ---- connection ---- */

// Opens the connection on first use. False (reason in platformLastError())
// when there is no display.
bool platformOpenDisplay();
const std::string &platformLastError();
// True when an EWMH window manager runs on the display.
bool platformHasWindowManager();

}  // namespace plat

#endif
