// Finding a top-level window by its title and reading its pixels, for the
// screenshot tool and the demo's end-to-end tests.
#ifndef GLOBESHINE_X_WINDOW_H
#define GLOBESHINE_X_WINDOW_H

#include <X11/Xlib.h>

#include <string>
#include <vector>

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first, 3 bytes a pixel
};

// The first viewable window below the root whose WM_NAME is `title`, searched
// depth first; waits up to `timeoutSeconds` for it to appear. 0 when none.
Window findWindowByTitle(Display *display, const std::string &title, double timeoutSeconds);

// The window's content as RGB; empty (width 0) when it cannot be read.
WindowPixels grabWindow(Display *display, Window window);

// Asks the window to close, as a window manager's close button does.
void requestClose(Display *display, Window window);

// Writes the pixels as a PNG file; false when it could not be written.
bool writePng(const std::string &path, const WindowPixels &pixels);

#endif
