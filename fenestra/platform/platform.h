/* The platform layer under Fenestra: the few window-system objects that the
   GLUT policy in fenestra/ is written against, implemented on Xlib and GLX.
   No X11 or GLX header leaks out of this file.

   What each operation guarantees:
   - Geometry. Screen coordinates run upward from the bottom-left corner of the
     main screen; rectangles are four doubles. A window's own coordinates start
     at the bottom-left corner of its content area. Every conversion to X11's
     top-down coordinates happens inside this layer.
   - Errors. A creation that fails returns null and leaves one line of reason
     in platformLastError(); nothing here aborts or exits, except the plain
     application's terminate().
   - PlatApplication::sharedApplication(create): the one application object;
     the first call decides its class. The X connection opens at the first use
     that needs it (platformOpenDisplay); no display is not fatal.
   - nextEvent(timeout): before looking for an event it fires the timers that
     are due and draws every view marked as needing display, once however many
     marks it got. It returns the next event, posted events first, or null when
     the timeout passes; a negative timeout waits for ever. While waiting it
     blocks on the X connection with a deadline at the next timer: idle costs no
     CPU. Single-threaded: timers and draws run inside this call.
   - postEvent(): queues an application-defined event, so a stop requested from
     a timer or a draw wakes the wait at once.
   - sendEvent(): a key press first tries the main menu's key equivalents
     (Command is Control, Option is Alt, Control is Super); the secondary
     button opens the main menu as a popup at the pointer; everything else
     goes to the event's window and its first responder.
   - hide(): iconifies the windows (unmaps them without a window manager)
     and, as no window of ours has the focus then, takes the Show all item's
     keys from the whole screen until the windows show again;
     hideOtherApplications(): nothing to hide; unhideAllApplications(): maps
     and raises them; terminate() on the plain class ends the process.
   - PlatWindow: the content rectangle is what the view gets; frame() is the
     outer frame including the window manager's decorations. setStyleMask
     with PlatWindowStyleBorderless under an EWMH window manager asks it for
     full screen (the manager then owns the geometry until a titled style
     returns); without one the window loses its decorations and setFrame
     places it. makeKeyAndOrderFront maps, raises and takes the focus once the
     window is viewable. A size change reaches the delegate's windowDidResize
     after the content view has the new size; the close box reaches
     windowWillClose, after which the window is ordered out.
   - PlatView: isFlipped decides how convertPointFromWindow maps (top-down
     when flipped). setNeedsDisplay marks; the wait draws.
   - PlatPixelFormat: translated from the attribute words; chooses the nearest
     window-capable configuration and never fails for want of an extra.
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
     hide and unhide are counted, the cursor shows again when they balance;
     warpMouseCursorPosition takes top-down global coordinates and flushes.
   - Resource directory: <folder of the executable>/../share/<executable name>,
     or false when it does not exist. */
#ifndef FENESTRA_PLATFORM_H
#define FENESTRA_PLATFORM_H

#include "fenestra/Fenestra.h"

#include <deque>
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
    LeftMouseDown,
    LeftMouseUp,
    RightMouseDown,
    RightMouseUp,
    OtherMouseDown,
    OtherMouseUp,
    MouseMoved,
    LeftMouseDragged,
    OtherMouseDragged,
    ApplicationDefined,
    WindowSystem, // exposure, configuration, close request and the like
};

enum : unsigned long {
    PlatModifierShift = 0x20000,
    PlatModifierControl = 0x40000,
    PlatModifierOption = 0x80000,
    PlatModifierCommand = 0x100000,
};

class PlatEvent {
public:
    PlatEventType type() const { return m_type; }
    PlatWindow* window() const { return m_window; }
    // The typed characters in Mac OS Roman, or null when Mac OS Roman lacks
    // them (function and navigation keys). "" for a dead key. Owned by the event.
    const char* charactersInMacOSRoman() const;
    // The hardware key code in macOS numbering (keys without one: X keycode).
    unsigned short keyCode() const { return m_keyCode; }
    // Content-relative, bottom-up.
    FNPoint locationInWindow() const { return m_location; }
    // Modifier keys held right now, read from the server: X Shift, Control, Alt.
    static unsigned long modifierFlags();

    // Built by the platform only.
    PlatEventType m_type = PlatEventType::WindowSystem;
    PlatWindow* m_window = nullptr;
    bool m_hasCharacters = false;
    std::string m_characters;
    unsigned short m_keyCode = 0;
    FNPoint m_location = {0, 0};
    // Menu-mapped modifiers of a key event (Command = X Control ...).
    unsigned long m_equivalentModifiers = 0;
    std::string m_equivalentKey; // lower-case key for menu key equivalents
    alignas(long) unsigned char m_native[192]; // the X event
};

/* ---- application ---- */

enum class PlatActivationPolicy { Regular, Accessory, Prohibited };

class PlatMenu;

class PlatApplication : public PlatObject {
public:
    using Factory = PlatApplication* (*)();
    // The shared application; the first call creates it with `create`
    // (null: the plain class).
    static PlatApplication* sharedApplication(Factory create = nullptr);

    void setActivationPolicy(PlatActivationPolicy policy) { m_policy = policy; }
    PlatActivationPolicy activationPolicy() const { return m_policy; }
    void activateIgnoringOtherApps(bool) {}
    void finishLaunching();
    void setMainMenu(PlatMenu* menu) { m_mainMenu = menu; }
    PlatMenu* mainMenu() const { return m_mainMenu; }

    // See the contract above. The event is owned by the application and valid
    // until the next call. timeoutSeconds < 0: no limit.
    PlatEvent* nextEvent(double timeoutSeconds);
    void sendEvent(PlatEvent* event);
    void postEvent();

    // Menu actions; the sender is the menu item (or null).
    virtual void terminate(PlatObject* sender);
    void hide(PlatObject* sender);
    void hideOtherApplications(PlatObject* sender);
    void unhideAllApplications(PlatObject* sender);

    // Windows created so far, oldest first (never destroyed).
    const std::vector<PlatWindow*>& windows() const { return m_windows; }
    void addWindow(PlatWindow* window) { m_windows.push_back(window); }

private:
    bool dequeueNativeEvent(PlatEvent* event);
    bool performKeyEquivalent(PlatEvent* event);

    PlatActivationPolicy m_policy = PlatActivationPolicy::Prohibited;
    PlatMenu* m_mainMenu = nullptr;
    std::vector<PlatWindow*> m_windows;
    int m_postedEvents = 0;
    PlatEvent m_event;
};

/* ---- menu ---- */

using PlatAction = void (PlatApplication::*)(PlatObject* sender);

class PlatMenuItem : public PlatObject {
public:
    PlatMenuItem(const std::string& title, PlatAction action, const std::string& keyEquivalent)
        : m_title(title), m_action(action), m_keyEquivalent(keyEquivalent) {}
    void setKeyEquivalentModifierMask(unsigned long mask) { m_modifierMask = mask; }
    void setSubmenu(PlatMenu* submenu) { m_submenu = submenu; }

    const std::string& title() const { return m_title; }
    PlatAction action() const { return m_action; }
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    unsigned long keyEquivalentModifierMask() const { return m_modifierMask; }
    PlatMenu* submenu() const { return m_submenu; }

private:
    std::string m_title;
    PlatAction m_action;
    std::string m_keyEquivalent;
    unsigned long m_modifierMask = PlatModifierCommand;
    PlatMenu* m_submenu = nullptr;
};

class PlatMenu : public PlatObject {
public:
    explicit PlatMenu(const std::string& title) : m_title(title) {}
    void addItem(PlatMenuItem* item) { m_items.push_back(item); }
    const std::string& title() const { return m_title; }
    const std::vector<PlatMenuItem*>& items() const { return m_items; }

private:
    std::string m_title;
    std::vector<PlatMenuItem*> m_items;
};

// The popup showing the main menu's commands; at most one is open.
bool platformPopupMenuIsOpen();
unsigned long platformPopupMenuWindow(); // X window id, 0 when closed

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
    virtual void windowWillClose(PlatWindow*) {}
    virtual void windowDidResize(PlatWindow*) {}
};

class PlatPixelFormat;

class PlatView : public PlatObject {
public:
    // The view's drawable suits `drawableFormat` (null: any).
    void initWithFrame(FNRect frame, const PlatPixelFormat* drawableFormat);

    FNRect frame() const { return m_frame; }
    PlatWindow* window() const { return m_window; }
    void setNeedsDisplay(bool flag) { m_needsDisplay = flag; }
    bool needsDisplay() const { return m_needsDisplay; }
    // From the window's coordinates (bottom-up) to the view's.
    FNPoint convertPointFromWindow(FNPoint point) const;

    virtual void drawRect(FNRect) {}
    virtual void keyDown(PlatEvent*) {}
    virtual void keyUp(PlatEvent*) {}
    virtual void mouseDown(PlatEvent*) {}
    virtual void mouseUp(PlatEvent*) {}
    virtual void mouseDragged(PlatEvent*) {}
    virtual void mouseMoved(PlatEvent*) {}
    virtual bool acceptsFirstResponder() { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFlipped() { return false; }

    // Platform side.
    unsigned long m_drawable = 0; // X window of the view, 0 until placed in a window
    unsigned long m_visualId = 0; // 0: the parent's visual
    int m_visualDepth = 0;
    PlatWindow* m_window = nullptr;
    FNRect m_frame = {{0, 0}, {0, 0}};
    bool m_needsDisplay = false;
};

class PlatWindow : public PlatObject {
public:
    // Null on failure (reason in platformLastError()).
    static PlatWindow* create(FNRect contentRect, unsigned styleMask);

    FNRect frame() const;
    void setFrame(FNRect frame, bool display);
    unsigned styleMask() const { return m_styleMask; }
    void setStyleMask(unsigned styleMask);
    void setTitle(const std::string& text); // UTF-8; invalid bytes show as U+FFFD
    void setAcceptsMouseMovedEvents(bool accepts);
    void setDelegate(PlatWindowDelegate* delegate) { m_delegate = delegate; }
    PlatWindowDelegate* delegate() const { return m_delegate; }
    // Returns false when the view could not be placed (no drawable).
    bool setContentView(PlatView* view);
    PlatView* contentView() const { return m_contentView; }
    void makeKeyAndOrderFront(PlatObject* sender);
    bool makeFirstResponder(PlatView* view);
    PlatView* firstResponder() const { return m_firstResponder; }
    // From window coordinates to bottom-up screen coordinates.
    FNRect convertRectToScreen(FNRect rect) const;
    void orderOut();
    void miniaturize();
    bool isVisible() const { return m_mapped; }

    unsigned long nativeWindow() const { return m_xwindow; }

    // Platform side.
    void handleNativeEvent(PlatEvent* event);

    unsigned long m_xwindow = 0;
    unsigned m_styleMask = 0;
    bool m_acceptsMouseMoved = false;
    bool m_mapped = false;
    bool m_fullScreenRequested = false; // EWMH full screen asked for
    bool m_hiddenByApplication = false;
    int m_extents[4] = {0, 0, 0, 0};    // decorations: left, right, top, bottom
    double m_contentWidth = 0, m_contentHeight = 0;
    PlatWindowDelegate* m_delegate = nullptr;
    PlatView* m_contentView = nullptr;
    PlatView* m_firstResponder = nullptr;
};

/* ---- OpenGL ---- */

class PlatPixelFormat : public PlatObject {
public:
    // Null when no window-capable RGBA configuration exists at all.
    static PlatPixelFormat* create(const unsigned* attributes);

    // What the chosen configuration holds.
    int colorBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0, samples = 0;
    bool doubleBuffer = false;
    int profileVersion = 0; // 0x3200 for the 3.2 core profile, 0 for none asked

    void* m_config = nullptr; // GLXFBConfig
    unsigned long m_visualId = 0;
    int m_visualDepth = 0;
};

class PlatGLContext : public PlatObject {
public:
    // Null on failure (reason in platformLastError()).
    static PlatGLContext* create(const PlatPixelFormat* format, PlatGLContext* share);

    void makeCurrentContext();
    static void clearCurrentContext();
    void clearDrawable();
    void setView(PlatView* view);
    PlatView* view() const { return m_view; }
    void flushBuffer();

private:
    void bind();

    void* m_context = nullptr; // GLXContext
    PlatView* m_view = nullptr;
};

/* ---- timer ---- */

using PlatTimerAction = void (PlatObject::*)(class PlatTimer* timer);

class PlatTimer : public PlatObject {
public:
    // Schedules on the main thread's wait; never null.
    static PlatTimer* scheduledTimer(double intervalSeconds, PlatObject* target,
                                     PlatTimerAction action, bool repeats);
    void invalidate();
    double timeInterval() const { return m_interval; }
    bool isValid() const { return m_valid; }

    // Platform side.
    static int scheduledCount();
    static double secondsUntilNextFire(); // < 0 when none is scheduled
    static void fireDueTimers();

private:
    double m_interval = 0;
    double m_nextFire = 0;
    PlatObject* m_target = nullptr;
    PlatTimerAction m_action = nullptr;
    bool m_repeats = false;
    bool m_valid = true;
};

/* ---- screen, cursor, pointer, files ---- */

FNRect mainScreenFrame(); // zero rectangle without a display
void cursorHide();
void cursorUnhide();
int cursorHideCount();
void warpMouseCursorPosition(FNPoint topDownGlobal);
void associateMouseAndMouseCursorPosition(bool connected);
bool resourceDirectory(std::string* path);

/* ---- text ---- */

// Mac OS Roman to UTF-8 (every byte is a character).
std::string utf8FromMacOSRoman(const char* text);
// A code point to its Mac OS Roman byte; false when Mac OS Roman lacks it.
bool macOSRomanFromUnicode(unsigned codePoint, unsigned char* byte);
// The largest length <= cut of `text` (at least cut bytes long) that ends
// between two UTF-8 characters; bytes of no valid sequence count one by one.
size_t utf8CutPoint(const char* text, size_t cut);
// `text` as valid UTF-8: each byte of no valid sequence becomes U+FFFD.
std::string validUtf8(const std::string& text);
// Valid UTF-8 as Latin-1; false when a character lies beyond U+00FF.
bool latin1FromUtf8(const std::string& utf8, std::string* latin1);

/* ---- connection ---- */

// Opens the X connection on first use. False (reason in platformLastError())
// when there is no display.
bool platformOpenDisplay();
const std::string& platformLastError();
// True when an EWMH window manager runs on the display.
bool platformHasWindowManager();

} // namespace plat

#endif
