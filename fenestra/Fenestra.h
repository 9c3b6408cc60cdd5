/* Fenestra: one window with an OpenGL 3.2 core context behind a small part of
   the GLUT interface, with additions of its own (repeating redisplay timer,
   key and button polling, full screen, cursor and pointer control).

   Everything runs on the main thread; nothing here is safe to call from
   another one. The library keeps its objects (window, view, context) until
   the process ends and hands nothing to the caller that needs releasing.
   Valid C and C++. */
#ifndef FENESTRA_H
#define FENESTRA_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FNPoint {
    double x, y;
} FNPoint;

typedef struct FNSize {
    double width, height;
} FNSize;

/* Screen rectangles run upward from the bottom-left of the main screen. */
typedef struct FNRect {
    FNPoint origin;
    FNSize size;
} FNRect;

/* ---- library state; clients may read and assign it ---- */

extern int gWindowInitWidth;     /* 400: content width of the next window */
extern int gWindowInitHeight;    /* 400 */
extern int gWindowInitPositionX; /* 30: content left edge from the screen's left */
extern int gWindowInitPositionY; /* 60: content top edge, downward from the screen's top */
extern char gTitle[255];         /* the title record, "Fenestra window" at first */
extern char gRunning;            /* the loop runs while non-zero */

extern void (*gDisplay)(void);
extern void (*gReshape)(int width, int height);
extern void (*gKey)(unsigned char key, int x, int y);
extern void (*gKeyUp)(unsigned char key, int x, int y); /* set by glutKeyboardUpFunc */
extern void (*gMouseFunc)(int button, int state, int x, int y);
extern void (*gMouseDragged)(int x, int y);
extern void (*gMouseMoved)(int x, int y);

extern char gKeymap[256];           /* key state by delivered key code */
extern char gButtonPressed[10];     /* entries 0 (left), 1 (middle) and 2 (right) change */
extern FNPoint gMousePosition;      /* last passive move, window coordinates, y upward */
extern float lastWidth, lastHeight; /* current content size */
extern char gFullScreen;
extern FNRect gSavedWindowPosition; /* outer frame saved on entering full screen */
extern char hidden;                 /* cursor hidden by the library */
extern int windowCount;             /* windows created so far */

/* ---- set-up and window ---- */

/* Application start-up: working directory, start time, menu, timer target.
   The arguments are not read. Never fails; a missing X display shows at
   glutCreateWindow. */
void glutInit(int *argcp, char **argv);
void glutInitWindowSize(int width, int height);
void glutInitWindowPosition(int x, int y);
void glutInitDisplayMode(unsigned int mode);                    /* ignored: the format is fixed */
void glutInitContextVersion(int mainVersion, int minorVersion); /* ignored */

/* Opens the window with its OpenGL 3.2 core context and leaves the context
   current. A title that is valid UTF-8 shows as UTF-8, other bytes are read
   as Mac OS Roman. Returns 0 for every window it opens; on failure (no X
   display, no GLX, no 3.2 core context) writes one line on standard error and
   returns -1, and glutMainLoop then returns at once: a program tells that it
   has no window by this result. */
int glutCreateWindow(const char *windowTitle);

/* Changes to <folder of the executable>/../share/<executable name> when it
   exists; otherwise the working directory stays. Called by glutInit. */
void home(void);
/* Installs the menu "The MiniMenu" (Hide, Hide others, Show all, Quit).
   Called by glutInit. On Windows user32 has a CreateMenu of its own: there
   this one is FenestraCreateMenu, and the name CreateMenu means it after
   this header. */
#ifdef _WIN32
#include <windows.h>
#define CreateMenu FenestraCreateMenu
#endif
void CreateMenu(void);

/* ---- callbacks (null clears the slot) ---- */

void glutDisplayFunc(void (*func)(void));
void glutReshapeFunc(void (*func)(int width, int height));
void glutKeyboardFunc(void (*func)(unsigned char key, int x, int y));
/* Buttons: 0 left, 1 middle, 2 right; the wheel's notches come as a press
   and a release of 3 (up), 4 (down), 5 (left) and 6 (right). State 0 is
   down, 1 up; x and y are view coordinates. Without a mouse callback the
   right button opens the application menu; Shift with it always does. */
void glutMouseFunc(void (*func)(int button, int state, int x, int y));
void glutMotionFunc(void (*func)(int x, int y));
void glutPassiveMotionFunc(void (*func)(int x, int y));

/* ---- running ---- */

/* Runs until a stop is requested (Quit, closing the window, glutExit), then
   returns; returns at once when there is no window. */
void glutMainLoop(void);
/* Waits for one event and dispatches it. */
void glutCheckEvents(void);
/* Marks the window for one redraw; any number of marks give one draw. */
void glutPostRedisplay(void);
/* Does nothing: the frame is presented after the display callback returns. */
void glutSwapBuffers(void);
/* Starts, replaces (millis > 0) or stops (millis <= 0) the repeating
   redisplay timer. */
void glutRepeatingTimer(int millis);
/* Requests a stop; glutMainLoop returns promptly. */
void glutExit(void);

/* ---- input queries ---- */

/* 1 while the key that delivered code c is held, else 0; 19, 20 and 21 ask
   for Shift, Control and Alt (Option) from the live keyboard state. */
char glutKeyIsDown(unsigned char c);
/* 1 while button c (0 left, 1 middle, 2 right while the mouse callback
   takes it) is held; 0 for every other number, the wheel's among them. */
char glutMouseIsDown(unsigned char c);

/* ---- window management ---- */

/* Before a window exists these only set or clear gFullScreen; a window
   created later opens as a window all the same. */
void glutFullScreen(void);
void glutExitFullScreen(void);
void glutToggleFullScreen(void);
void glutHideCursor(void);
void glutShowCursor(void);
/* Moves the pointer to (x, y) of the content area, origin top-left. */
void glutWarpPointer(int x, int y);
/* Records (at most 254 bytes, cut at a character) and shows a UTF-8 title. */
void glutSetWindowTitle(const char *title);

#define GLUT_WINDOW_X 100 /* the content's top-left corner on the screen, y downward */
#define GLUT_WINDOW_Y 101
#define GLUT_WINDOW_WIDTH 102
#define GLUT_WINDOW_HEIGHT 103
#define GLUT_SCREEN_WIDTH 200
#define GLUT_SCREEN_HEIGHT 201
#define GLUT_ELAPSED_TIME 700
#define FENESTRA_STOP_REQUESTED 801
#define FENESTRA_MOUSE_X 802
#define FENESTRA_MOUSE_Y 803

/* The queried quantity, or 0 for a code it does not know. */
int glutGet(int type);

/* ---- from GLUT: its names and published values (freeglut's where GLUT has
   none), so that a GLUT program needs only its include line changed ---- */

#define GLUT_RGB 0
#define GLUT_RGBA 0
#define GLUT_SINGLE 0
#define GLUT_DOUBLE 2
#define GLUT_DEPTH 16
#define GLUT_STENCIL 32
#define GLUT_MULTISAMPLE 128

#define GLUT_LEFT_BUTTON 0
#define GLUT_MIDDLE_BUTTON 1
#define GLUT_RIGHT_BUTTON 2
#define GLUT_DOWN 0
#define GLUT_UP 1

#define GLUT_KEY_F1 1
#define GLUT_KEY_F2 2
#define GLUT_KEY_F3 3
#define GLUT_KEY_F4 4
#define GLUT_KEY_F5 5
#define GLUT_KEY_F6 6
#define GLUT_KEY_F7 7
#define GLUT_KEY_F8 8
#define GLUT_KEY_F9 9
#define GLUT_KEY_F10 10
#define GLUT_KEY_F11 11
#define GLUT_KEY_F12 12
#define GLUT_KEY_LEFT 100
#define GLUT_KEY_UP 101
#define GLUT_KEY_RIGHT 102
#define GLUT_KEY_DOWN 103
#define GLUT_KEY_PAGE_UP 104
#define GLUT_KEY_PAGE_DOWN 105
#define GLUT_KEY_HOME 106
#define GLUT_KEY_END 107
#define GLUT_KEY_INSERT 108

#define GLUT_ACTIVE_SHIFT 1
#define GLUT_ACTIVE_CTRL 2
#define GLUT_ACTIVE_ALT 4

#define GLUT_CORE_PROFILE 1
#define GLUT_COMPATIBILITY_PROFILE 2
#define GLUT_DEBUG 1
#define GLUT_FORWARD_COMPATIBLE 2

#define GLUT_CURSOR_LEFT_ARROW 1
#define GLUT_CURSOR_CROSSHAIR 9
#define GLUT_CURSOR_INHERIT 100
#define GLUT_CURSOR_NONE 101

#define GLUT_LEFT 0
#define GLUT_ENTERED 1

#define GLUT_ACTION_ON_WINDOW_CLOSE 505
#define GLUT_ACTION_EXIT 0
#define GLUT_ACTION_GLUTMAINLOOP_RETURNS 1

/* Key releases: the key-up slot's setter. */
void glutKeyboardUpFunc(void (*func)(unsigned char key, int x, int y));
/* While set, keys with a GLUT_KEY_ code call it (with that code, at window
   coordinates) and not the keyboard callback; their releases call the
   special-up callback. */
void glutSpecialFunc(void (*func)(int key, int x, int y));
void glutSpecialUpFunc(void (*func)(int key, int x, int y));
/* Our addition: every typed character as its Unicode code point, once,
   after the keyboard callback; keys that type nothing do not call it. */
void glutCharacterFunc(void (*func)(unsigned int character, int x, int y));
/* Called whenever the loop has no event to handle; the loop then never sleeps. */
void glutIdleFunc(void (*func)(void));
/* Calls func(value) once, millis milliseconds from now; any number may be
   pending and they fire in due order; 0 fires at the next turn of the loop. */
void glutTimerFunc(unsigned int millis, void (*func)(int value), int value);
/* While set, each wheel notch calls it (wheel 0 vertical, 1 horizontal;
   direction +1 up or right, -1 down or left; view coordinates) and not the
   mouse callback. */
void glutMouseWheelFunc(void (*func)(int wheel, int direction, int x, int y));
/* Called when the window closes (its close box, or another client), before
   the loop ends. */
void glutCloseFunc(void (*func)(void));

/* Called with GLUT_ENTERED when the pointer comes into the content, GLUT_LEFT
   when it goes out. */
void glutEntryFunc(void (*func)(int state));

/* Asks for a new content size, the content's top-left corner staying and
   leaving full screen first; the reshape callback follows when it arrives. */
void glutReshapeWindow(int width, int height);
/* Moves the window, leaving full screen first, so that its content's top-left
   corner lies at (x, y) of the screen, as glutInitWindowPosition places it;
   nothing where the window system places windows itself. */
void glutPositionWindow(int x, int y);
/* The same as glutExit. */
void glutLeaveMainLoop(void);
/* Handles every event that is waiting (timers, draws included) and returns
   without waiting for more. */
void glutMainLoopEvent(void);
/* Inside a key or mouse callback, the GLUT_ACTIVE_ modifiers held with the
   event; 0 elsewhere. */
int glutGetModifiers(void);
/* GLUT_CURSOR_NONE hides the cursor (as glutHideCursor); GLUT_CURSOR_LEFT_ARROW
   and GLUT_CURSOR_CROSSHAIR show those shapes, GLUT_CURSOR_INHERIT and every
   other shape the window system's standard pointer. */
void glutSetCursor(int cursor);
/* Non-zero: a key held down calls the key callbacks once, not per repeat. */
void glutIgnoreKeyRepeat(int ignore);
/* GLUT_ACTION_ON_WINDOW_CLOSE: GLUT_ACTION_GLUTMAINLOOP_RETURNS (the
   default) or GLUT_ACTION_EXIT (closing ends the process with status 0). */
void glutSetOption(int what, int value);
/* Accepted: the context is always 3.2 core and forward-compatible; asking
   for the compatibility profile writes one line saying so. */
void glutInitContextProfile(int profile);
void glutInitContextFlags(int flags);
/* The program's menus, opened as a popup by the button they are attached to.
   glutCreateMenu makes a menu current and returns its number (from 1); the
   calls after it work on the current menu; a chosen entry calls the menu's
   func with the entry's value. A button with a menu attached reaches no
   mouse callback; Shift with the right button still opens the application
   menu. */
int glutCreateMenu(void (*func)(int value));
void glutSetMenu(int menu);
int glutGetMenu(void); /* the current menu, 0 for none */
void glutAddMenuEntry(const char *label, int value);
void glutAddSubMenu(const char *label, int submenu);
void glutAttachMenu(int button);
void glutDetachMenu(int button);
void glutDestroyMenu(int menu);

/* GLUT's names for glutToggleFullScreen and glutExitFullScreen. */
void glutFullScreenToggle(void);
void glutLeaveFullScreen(void);

#ifdef __cplusplus
}
#endif

#endif
