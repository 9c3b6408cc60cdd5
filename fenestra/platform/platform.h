/* The seam under Fenestra: what a window-system backend implements, and the
   facts it delivers. Everything that decides lives once above it, in
   fenestra/: the loop's order, the routing of input, the key codes and the
   meaning of modifiers, the menu with its equivalents and its popup's items,
   hiding, the cursor's count, clamping sizes. A backend translates between
   its window system and these terms, and nothing more. Each of its objects
   sits behind the opaque slot (`native`) of a window, view, pixel format or
   context, which only the backend reads; it defines the Plat*Native records.
   The clock, the files and the directories are one file per operating
   system (posix_system.cpp). No window-system header is included here.

   The objects themselves are declared in ../objects.h. A backend reads of
   them only: a window's native slot, style mask (m_styleMask), whether it is
   mapped (m_mapped), accepts moves (m_acceptsMouseMoved) and its content
   view; a view's native slot, frame and pixel format (m_drawableFormat); a
   format's native slot and profile; a context's native slot. It writes the
   native slots and, in platformChoosePixelFormat, the format's fields.

   What every backend guarantees:
   - Geometry. Screen rectangles are four doubles running upward from the
     bottom-left corner of the main screen. Points inside a window's content
     run downward from its top-left corner, as window systems deliver them.
     The backend converts its own coordinates once per value.
   - Errors. A creation that fails returns null (or false) and leaves one line
     of reason in platformLastError(); nothing here aborts or exits.
   - Threads. Everything runs on the main thread. Facts are delivered only
     from inside platformHandleNextEvent(), never from another primitive.
   - Capabilities. Where a window system cannot keep a promise (Wayland places
     no window, has no screen origin and no global key grab), the backend
     says so in platformCapabilities() and the primitive does nothing; the
     GLUT layer then does what the capability's comment says.
   - Destroyed windows. Once windowDestroyed was delivered for a window, the
     GLUT layer calls no primitive on it again.

   The connection
   - platformOpenDisplay(): opens the connection on first use and says
     whether there is one; it tries once. Without one every primitive below
     that needs it does nothing and returns a neutral value.

   Events and the wait
   - platformEventsPending(): whether a native event can be read now.
   - platformHandleNextEvent(): reads one native event (it may block only when
     none is pending) and delivers its facts through the input functions
     below. True when it concerned a window of ours (or a key the backend
     grabbed), false when it was someone else's or the backend's own
     (its popup, keyboard mapping changes, the echo of a pointer warp).
     A backlog of size changes of one window is delivered as its newest.
   - platformWaitForEvents(seconds): blocks until a native event can be read
     or `seconds` pass (< 0: no limit), also without a connection; idle costs
     no CPU. Resolution better than a millisecond.

   Windows and views
   - platformCreateWindow(): an undecorated-or-titled top-level whose content
     has its top-left corner at (left, top) from the screen's top-left corner
     and the given sides (already clamped above). Coordinates beyond what the
     window system holds are clamped. The window is not shown yet.
   - platformCreateView(): the view's drawable, covering the window's content,
     made for the view's pixel format (its visual), taking buttons, exposure
     and motion (all motion when the window accepts moves, else drags only).
   - platformContentOrigin(): where the content's top-left corner is now,
     from the screen's top-left corner (y downward), as platformCreateWindow
     takes it; (0, 0) where the window system tells no position.
     platformMoveWindow(): moves the window, its size kept, so that the
     content's top-left corner goes there; coordinates clamped as at
     creation; nothing while the window system owns the geometry of a
     full-screen window (capability placesWindows).
   - platformWindowFrame(): the outer frame, decorations included.
     platformSetWindowFrame(): the outer frame becomes `frame` (content sides
     clamped with clampedContentSize); nothing while the window system owns
     the geometry of a full-screen window. platformSetContentSize(): the
     content takes the size (already clamped), its top-left corner staying,
     whatever size requests are still under way; nothing in full screen
     either.
   - platformSetWindowStyle(): PlatWindowStyleBorderless asks the window system
     for full screen where it has such a state (it then owns the geometry
     until a titled style returns); where it has none the window loses its
     decorations and platformSetWindowFrame places it.
   - platformShowWindow(): shows and raises the window and gives it the
     keyboard (capability raisesAndFocuses); true once it is visible.
     platformHideWindow(): takes it off the screen. platformMiniaturizeWindow():
     iconifies it where there is a place for icons, else takes it off the screen.
   - platformSetViewSize(): the drawable's new size after a resize.
   - platformSetCursorHidden(): the pointer over the window and its view shows
     or not. platformSetCursorShape(): the shape it shows there, now or when
     it shows again; PlatCursorShape::Standard is what the window system
     shows where a program asks for nothing.
   - platformWarpPointer(): moves the pointer to a content point
     (capability warpsPointer); the motion reported for the warp is not
     delivered.

   Menus and keys
   - platformOpenPopupMenu(): shows the items as a popup at the pointer of the
     button press being delivered; at most one is open, and a new one closes
     the old. A chosen item is delivered as popupItemChosen(index) after the
     popup closed; the popup's own clicks reach nothing else.
   - platformGrabKey(): takes (or gives back) a printable ASCII key with exactly
     these modifiers from the whole screen, whatever lock keys are on
     (capability grabsKeys); its presses arrive as keys of no window.
   - platformQueryModifiers(): the modifiers held right now (capability
     queriesModifiers).

   OpenGL
   - platformChoosePixelFormat(): the nearest window-capable RGBA
     configuration to the request, never failing for want of an extra; it
     fills what the configuration holds.
   - platformCreateContext(): a 3.2 core, forward-compatible context when the
     format asks for the 3.2 profile, else a legacy one.
   - platformReleaseFormat(), platformReleaseContext(): free what the native
     slot holds (a context is destroyed, not current any more); null is fine.
   - platformMakeContextCurrent(): makes the context current with the view's
     drawable (null: none); cheap when the pair is current already.
     platformSwapBuffers(): presents the view's back buffer. */
#ifndef FENESTRA_PLATFORM_H
#define FENESTRA_PLATFORM_H

#include "fenestra/Fenestra.h"

#include <string>
#include <vector>

namespace plat {

class PlatWindow;
class PlatView;
class PlatPixelFormat;
class PlatGLContext;
struct PlatPixelFormatRequest;

// The backend's own records behind the opaque slots.
struct PlatNativeWindow;
struct PlatNativeView;
struct PlatNativeFormat;
struct PlatNativeContext;

/* ---- raw facts ---- */

// Keys by what they are, the same on every window system. A key whose symbol
// without modifiers is printable ASCII is that ASCII code ('a', '=', ' ').
enum PlatKeyId : unsigned {
    PlatKeyNone = 0,
    PlatKeyReturn = 0x100,
    PlatKeyTab,
    PlatKeyEscape,
    PlatKeyBackSpace,
    PlatKeyKeypadEnter,
    PlatKeyKeypadEqual,
    // Function, navigation and editing keys: from here to PlatKeyLastFunction.
    PlatKeyF1,
    PlatKeyF35 = PlatKeyF1 + 34,
    PlatKeyHome,
    PlatKeyLeft,
    PlatKeyUp,
    PlatKeyRight,
    PlatKeyDown,
    PlatKeyPageUp,
    PlatKeyPageDown,
    PlatKeyEnd,
    PlatKeyBegin,
    PlatKeyKeypadHome,
    PlatKeyKeypadLeft,
    PlatKeyKeypadUp,
    PlatKeyKeypadRight,
    PlatKeyKeypadDown,
    PlatKeyKeypadPageUp,
    PlatKeyKeypadPageDown,
    PlatKeyKeypadEnd,
    PlatKeyKeypadBegin,
    PlatKeyKeypadInsert,
    PlatKeyKeypadDelete,
    PlatKeyKeypadF1,
    PlatKeyKeypadF4 = PlatKeyKeypadF1 + 3,
    PlatKeyInsert,
    PlatKeyDelete,
    PlatKeyPrint,
    PlatKeyPause,
    PlatKeyScrollLock,
    PlatKeySysReq,
    PlatKeyBreak,
    PlatKeyMenu,
    PlatKeyHelp,
    PlatKeyFind,
    PlatKeySelect,
    PlatKeyExecute,
    PlatKeyUndo,
    PlatKeyRedo,
    PlatKeyCancel,
    PlatKeyLastFunction = PlatKeyCancel,
    // Modifiers alone: from here to PlatKeyLastModifier.
    PlatKeyShiftLeft,
    PlatKeyShiftRight,
    PlatKeyControlLeft,
    PlatKeyControlRight,
    PlatKeyAltLeft,
    PlatKeyAltRight,
    PlatKeySuperLeft,
    PlatKeySuperRight,
    PlatKeyCapsLock,
    PlatKeyNumLock,
    PlatKeyOtherModifier,  // Meta, Hyper, level shifts and the like
    PlatKeyLastModifier = PlatKeyOtherModifier,
};

// Modifier keys as the keyboard holds them.
enum : unsigned {
    PlatKeyModShift = 1,
    PlatKeyModControl = 2,
    PlatKeyModAlt = 4,
    PlatKeyModSuper = 8,
};

// One key press or release, as the window system reported it.
struct PlatKeyFact {
    bool down = false;
    unsigned key = PlatKeyNone;     // the key's symbol without modifiers
    unsigned symbol = PlatKeyNone;  // its symbol with the modifiers held (a keypad key's digit or arrow)
    unsigned character = 0;         // the Unicode character it types now (control codes too), 0: none
    bool dead = false;              // a dead key, or a key inside a compose sequence: nothing typed yet
    unsigned scancode = 0;          // the physical key, the same for its press and release
    unsigned modifiers = 0;         // PlatKeyMod* held with it
    FNPoint point = {0, 0};         // in the content, top-down
};

// Mouse buttons as the window system numbers them.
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
// Buttons held during a motion, one bit per PlatButton.
constexpr unsigned platButtonBit(PlatButton button) { return 1u << static_cast<unsigned>(button); }

/* ---- facts the GLUT layer takes (implemented above, called by the backend) ---- */

// A key of `window`, or of no window (null) for a grabbed key.
void keyReceived(PlatWindow *window, const PlatKeyFact &key);
// `modifiers`: the PlatKeyMod* held with the press or release.
void buttonReceived(PlatWindow *window, PlatButton button, bool down, FNPoint point, unsigned modifiers = 0);
// A motion of the pointer; `heldButtons` has platButtonBit of each button held.
void motionReceived(PlatWindow *window, FNPoint point, unsigned heldButtons);
void windowResized(PlatWindow *window, double contentWidth, double contentHeight);
void windowExposed(PlatWindow *window);
void windowMapped(PlatWindow *window, bool mapped);
// The close box, or the window system's request to close.
void windowCloseRequested(PlatWindow *window);
// Destroyed by someone else: nothing more may be done to it.
void windowDestroyed(PlatWindow *window);
// The pointer came into (or went out of) the window's content; not for grabs.
void pointerCrossed(PlatWindow *window, bool entered);
// The window no longer receives the keyboard (not for focus moving inside it).
void windowLostFocus(PlatWindow *window);
void popupItemChosen(int index);

// Services of the GLUT layer for the backend: each side of the content from 1
// to what the screen shows and GL renders.
FNSize clampedContentSize(FNSize content);
// One turn of the loop's timers and draws, for a backend whose window system
// holds the thread in a loop of its own (Windows' modal size and move loop),
// where the loop above cannot run; facts may be delivered around it. Returns
// the seconds until it is due again (0: a draw is still marked), < 0: only
// when a fact marks something.
double runTimersAndDraws();
// What one configuration of the window system holds, for the nearest match
// that every backend makes the same way.
struct PlatFormatCandidate {
    int colorBits, alphaBits, depthBits, stencilBits, sampleBuffers, samples;
    bool doubleBuffer;
    bool slow;  // software or with a caveat: taken only where nothing else fits
};
// How far a candidate lies from the request: the buffers asked for and absent
// first, then the sum of the sizes' differences.
struct PlatFormatScore {
    int missing = 0;
    long distance = 0;
    bool better(const PlatFormatScore &other) const
    {
        return missing != other.missing ? missing < other.missing : distance < other.distance;
    }
};
PlatFormatScore scorePixelFormat(const PlatPixelFormatRequest &request, const PlatFormatCandidate &candidate);

/* ---- primitives (implemented by the backend) ---- */

struct PlatCapabilities {
    bool placesWindows = true;     // without: positions are hints it may ignore; glutPositionWindow does nothing
    bool raisesAndFocuses = true;  // without: showing a window only maps it
    bool warpsPointer = true;      // without: glutWarpPointer does nothing
    bool queriesModifiers = true;  // without: glutKeyIsDown(19..21) answers from the last key
    bool grabsKeys = true;         // without: hidden windows come back only through the window system
};

bool platformOpenDisplay();
const std::string &platformLastError();
PlatCapabilities platformCapabilities();
FNRect platformScreenFrame();  // the main screen; zero without a display

bool platformEventsPending();
bool platformHandleNextEvent();
void platformWaitForEvents(double seconds);

enum : unsigned {
    PlatWindowStyleBorderless = 0,
    PlatWindowStyleTitled = 1,
    PlatWindowStyleClosable = 2,
    PlatWindowStyleMiniaturizable = 4,
    PlatWindowStyleResizable = 8,
};

// A window title in the forms a window system may want.
struct PlatTitle {
    std::string utf8;  // valid UTF-8
    bool fitsLatin1 = false;
    std::string latin1;  // the same text in Latin-1 when it fits
};

// Sets window->native; false when the window system refused.
bool platformCreateWindow(PlatWindow *window, int left, int topFromScreenTop, FNSize content, unsigned styleMask);
bool platformCreateView(PlatWindow *window, PlatView *view);
FNPoint platformContentOrigin(const PlatWindow *window);
void platformMoveWindow(PlatWindow *window, int left, int topFromScreenTop);
FNRect platformWindowFrame(const PlatWindow *window);
void platformSetWindowFrame(PlatWindow *window, FNRect frame);
void platformSetContentSize(PlatWindow *window, FNSize content);
void platformSetWindowStyle(PlatWindow *window, unsigned styleMask);
void platformSetWindowTitle(PlatWindow *window, const PlatTitle &title);
void platformSetMouseMoveEvents(PlatWindow *window, bool accepts);
bool platformShowWindow(PlatWindow *window);
void platformHideWindow(PlatWindow *window);
void platformMiniaturizeWindow(PlatWindow *window);
void platformSetViewSize(PlatView *view, FNSize size);
void platformSetCursorHidden(PlatWindow *window, bool hidden);
enum class PlatCursorShape { Standard, Arrow, Crosshair };
void platformSetCursorShape(PlatWindow *window, PlatCursorShape shape);
void platformWarpPointer(PlatWindow *window, FNPoint contentPoint);

struct PlatPopupItem {
    std::string title;
    std::string keys;  // its key equivalent as the keyboard shows it ("Ctrl+Q"), or ""
};
void platformOpenPopupMenu(PlatWindow *window, const std::vector<PlatPopupItem> &items);
bool platformPopupMenuIsOpen();
void platformGrabKey(char key, unsigned modifiers, bool grab);
bool platformQueryModifiers(unsigned *modifiers);

bool platformChoosePixelFormat(const PlatPixelFormatRequest &request, PlatPixelFormat *format);
PlatNativeContext *platformCreateContext(const PlatPixelFormat *format, const PlatGLContext *share);
void platformReleaseFormat(PlatNativeFormat *native);
void platformReleaseContext(PlatNativeContext *native);
void platformMakeContextCurrent(const PlatGLContext *context, const PlatView *view);
bool platformContextIsCurrent(const PlatGLContext *context);
void platformClearCurrentContext();
void platformSwapBuffers(const PlatView *view);

/* ---- the operating system (one file per system) ---- */

// Seconds on the monotonic clock.
double monotonicSeconds();
struct PlatTimeOfDay {
    long long seconds;
    long microseconds;
};
PlatTimeOfDay timeOfDay();
// <folder of the executable>/../share/<executable name>; false when it does not exist.
bool resourceDirectory(std::string *path);
bool changeDirectory(const std::string &path);
// The executable's file name, or "" when it cannot be known.
std::string executableName();

}  // namespace plat

#endif
