/* The window-system objects the GLUT layer is written against, the same for
   every backend: the application with its loop, windows and views, menus,
   timers, pixel formats and contexts. Their methods are the policy; the
   window system is reached only through the primitives of platform.h, and
   each object's native slot belongs to the backend.

   What they guarantee:
   - PlatApplication::sharedApplication(create): the one application object;
     the first call decides its class.
   - nextEvent(timeout): fires the timers that are due, then, when no native
     event waits, draws every view marked as needing display (once however
     many marks it got). It handles the next event, posted events first, and
     returns it, or null when the timeout passes; a negative timeout waits for
     ever, blocking with a deadline at the next timer: idle costs no CPU.
     Input is routed as it is handled: a key press first tries the main
     menu's key equivalents; the secondary button opens the main menu as a
     popup at the pointer; keys go to the window's first responder (modifiers
     alone to nobody), the primary and middle buttons and the wheel's notches
     (at their press) to the content view.
   - postEvent(): queues an application-defined event, so that a stop
     requested from a timer or a draw ends the wait at once.
   - hide(): iconifies the windows and, as no window of ours has the keyboard
     then, takes the Show all item's keys from the whole screen until the
     windows show again (where the backend grabs keys); a window shown again
     by someone else brings the rest; unhideAllApplications() shows them;
     terminate() on the plain class ends the process.
   - PlatWindow: created from the content's top-left corner measured from the
     screen's top-left, and its size; each side of the content is clamped to
     at least 1 and at most what the screen shows and GL renders. A size
     change reaches the delegate's windowDidResize after the content view has
     the new size; the close box and the window's destruction by another
     client reach windowWillClose, after which the window is ordered out.
     Nothing done to a destroyed window fails.
   - PlatView: setNeedsDisplay marks; the wait draws. Its frame size is the
     window's content size.
   - PlatTimer: fires on the main thread inside nextEvent at start + k *
     interval, skipping ticks that were missed; invalidate() stops it for
     good and the timer must not be used afterwards.
   - PlatMenu: items keep title, action, key equivalent and modifier mask;
     chosen items send their action to the application object.
   - Cursor hide and unhide are counted; the cursor shows again when they
     balance. */
#ifndef FENESTRA_OBJECTS_H
#define FENESTRA_OBJECTS_H

#include "fenestra/Fenestra.h"
#include "platform/platform.h"

#include <string>
#include <vector>

namespace plat {

class PlatApplication;
class PlatMenu;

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

// The menu's modifier names: Command is Control, Option is Alt, Control is
// Super on the keyboard (see menuModifiers).
enum : unsigned long {
    PlatModifierShift = 0x20000,
    PlatModifierControl = 0x40000,
    PlatModifierOption = 0x80000,
    PlatModifierCommand = 0x100000,
};

// A key as the GLUT layer finished it from its fact.
struct PlatKey {
    bool hasCharacter = false;    // false for keys that type nothing (arrows, F1)
    unsigned character = 0;       // the Unicode character; 0 for a dead key
    unsigned char code = 0;       // what the key delivers when it has no character
    bool modifierOnly = false;    // Shift, Control, Alt and the like alone
    unsigned long modifiers = 0;  // menu modifiers held with it
    char equivalentKey = 0;       // the unshifted key's lower-case ASCII, or 0
    unsigned physicalKey = 0;     // the same for a key's down and up, whatever the modifiers
    int special = 0;              // its GLUT_KEY_ code, 0 for none
};

struct PlatEvent {
    PlatEventType type = PlatEventType::WindowSystem;
    PlatWindow *window = nullptr;
    PlatKey key;
    PlatButton button = PlatButton::Primary;
    FNPoint locationInWindow = {0, 0};  // content-relative, bottom-up
    FNPoint locationInView = {0, 0};    // the flipped view's, top-down
    unsigned modifiers = 0;             // PlatKeyMod* held with a key or button
};

// The finished key of a fact: the character it types, the code it delivers
// without one, its menu modifiers and equivalent.
PlatKey finishedKey(const PlatKeyFact &fact);
// What a key with no character delivers; 0 when the key is not in the table.
unsigned char keyCodeForKey(unsigned key);
// The menu's modifier mask of the keyboard's modifiers, and back.
unsigned long menuModifiers(unsigned keyboardModifiers);
unsigned keyboardModifiers(unsigned long menuMask);
// Modifier keys held right now: from the keyboard where the backend can ask
// it, else those held with the last key.
unsigned liveModifiers();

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

// The item's key equivalent as the keyboard shows it ("Ctrl+Alt+H"), or "".
std::string keyEquivalentText(const PlatMenuItem *item);

/* ---- application ---- */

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
    void postEvent();
    // Runs the main menu's item whose key equivalent the key is; false when none.
    bool performKeyEquivalent(const PlatKey &key);
    // Shows the main menu's commands as a popup at the pointer.
    void popUpMainMenu(PlatWindow *window);
    void choosePopupItem(int index);

    // Menu actions; the sender is the menu item (or null).
    virtual void terminate(PlatObject *sender);
    void hide(PlatObject *sender);
    void hideOtherApplications(PlatObject *sender);
    void unhideAllApplications(PlatObject *sender);

    // Windows created so far, oldest first (never destroyed).
    const std::vector<PlatWindow *> &windows() const { return m_windows; }
    void addWindow(PlatWindow *window) { m_windows.push_back(window); }

    // The event being handled, reset for `type` and `window`.
    PlatEvent *beginEvent(PlatEventType type, PlatWindow *window);

private:
    void grabShowAllKeys(bool grab);

    PlatMenu *m_mainMenu = nullptr;
    std::vector<PlatWindow *> m_windows;
    std::vector<PlatMenuItem *> m_popupItems;  // the open popup's, by index
    int m_postedEvents = 0;
    PlatEvent m_event;
};

/* ---- window and view ---- */

class PlatWindowDelegate {
public:
    virtual ~PlatWindowDelegate() = default;
    virtual void windowWillClose(PlatWindow *) {}
    virtual void windowDidResize(PlatWindow *) {}
    // The window no longer receives the keyboard: key-ups of keys held now go elsewhere.
    virtual void windowDidLoseFocus(PlatWindow *) {}
};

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

    PlatNativeView *native = nullptr;  // the backend's drawable, null until placed in a window
    const PlatPixelFormat *m_drawableFormat = nullptr;
    FNRect m_frame = {{0, 0}, {0, 0}};
    bool m_needsDisplay = false;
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

    // The backend reads these; the GLUT layer keeps them.
    PlatNativeWindow *native = nullptr;
    unsigned m_styleMask = 0;
    bool m_acceptsMouseMoved = false;
    bool m_mapped = false;
    bool m_destroyed = false;  // by another client
    bool m_hiddenByApplication = false;
    double m_contentWidth = 0, m_contentHeight = 0;  // as the window system reported them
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

    PlatNativeFormat *native = nullptr;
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

    PlatNativeContext *native = nullptr;

private:
    void bind();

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

    // For the wait.
    static int scheduledCount();
    static double secondsUntilNextFire();  // < 0 when none is scheduled
    static void fireDueTimers();

private:
    static PlatTimer *earliestDueTimer(double now);

    double m_interval = 0;
    double m_nextFire = 0;
    PlatObject *m_target = nullptr;
    PlatTimerAction m_action = nullptr;
    bool m_repeats = false;
    bool m_valid = true;
};

/* ---- screen and cursor ---- */

FNRect mainScreenFrame();  // zero rectangle without a display
void cursorHide();
void cursorUnhide();
int cursorHideCount();
// Gives the window and its view the cursor the hide count asks for.
void applyHideCountToWindow(PlatWindow *window);

}  // namespace plat

#endif
