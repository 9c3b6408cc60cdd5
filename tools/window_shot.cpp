// Saves a screenshot of the window with a given title as a PNG file, and on
// request closes it afterwards, as the window manager's close button would.
//
// usage: window_shot TITLE OUTPUT.png [--wait SECONDS] [--close]

#include "x_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TITLE OUTPUT.png [--wait SECONDS] [--close]\n", argv[0]);
        return 2;
    }
    double waitSeconds = 0;
    bool close = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--close") == 0)
            close = true;
        else if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc)
            waitSeconds = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the X display (DISPLAY=%s)\n", argv[0],
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    const Window window = findWindowByTitle(display, argv[1], 20.0);
    if (window == 0) {
        std::fprintf(stderr, "%s: no window titled \"%s\"\n", argv[0], argv[1]);
        return 1;
    }
    // Let the program draw a few frames before the picture is taken.
    std::this_thread::sleep_for(std::chrono::duration<double>(waitSeconds));
    const bool written = writePng(argv[2], grabWindow(display, window));
    if (!written)
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[2]);
    if (close)
        requestClose(display, window);
    XCloseDisplay(display);
    return written ? 0 : 1;
}
