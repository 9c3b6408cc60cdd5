/* What the window tests ask of the X backend in X's own terms: the library's
   connection and the ids of its windows, to compare with what the server says. */
#ifndef FENESTRA_X11_TEST_HOOKS_H
#define FENESTRA_X11_TEST_HOOKS_H

struct _XDisplay;

namespace plat {

class PlatWindow;
class PlatView;
class PlatPixelFormat;

// The library's connection, null before it opened.
_XDisplay *x11TestDisplay();
unsigned long x11TestWindow(const PlatWindow *window);  // the top-level's id
unsigned long x11TestDrawable(const PlatView *view);    // the view's own window, 0 before it is placed
unsigned long x11TestVisualId(const PlatPixelFormat *format);
// The popup's window id, 0 when it is closed.
unsigned long platformPopupMenuWindow();
// What a key with no character delivers, by its unshifted keysym; 0 when the
// keysym is not in the table.
unsigned char keyCodeForKeysym(unsigned long keysym);

}  // namespace plat

#endif
