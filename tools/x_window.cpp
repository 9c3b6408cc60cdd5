/*
 * Finds a window by polling the X window tree for an exact title, copies its pixels into packed
 * RGB, writes them as PNG, and can send the window a close message. Each poll walks down from the
 * root while a temporary error handler is installed, and the handler it replaced is kept in a
 * global for forwarding. Reading pixels reports failure as a zero width, which the PNG writer
 * turns into false, so a caller can chain the two directly.
 */
#include "x_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <thread>

namespace {

// The UTF-8 _NET_WM_NAME where the window has one, else the plain WM_NAME.
std::string windowTitle(Display *display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    std::string title;
    // The length counts 32-bit units, so at most 4096 bytes of the title are read. A missing
    // property still returns Success but with type None, hence the type and format checks.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) ==
            Success &&
        data != nullptr && type == utf8 && format == 8)
        title.assign(reinterpret_cast<char *>(data), count);
    if (data != nullptr)
        XFree(data);
    XTextProperty property{};
    if (title.empty() && XGetWMName(display, window, &property) && property.value != nullptr) {
        title.assign(reinterpret_cast<char *>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

bool hasTitle(Display *display, Window window, const std::string &title)
{
    return windowTitle(display, window) == title;
}

bool isViewable(Display *display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

Window searchBelow(Display *display, Window parent, const std::string &title)
{
    Window root, parentOfParent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        // A match that is not viewable is still searched below, so a mapped descendant with the
        // same title can be found.
        if (hasTitle(display, children[i], title) && isViewable(display, children[i]))
            found = children[i];
        else
            found = searchBelow(display, children[i], title);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// Position of the lowest set bit and the width of a channel mask of the visual.
int maskShift(unsigned long mask)
{
    int shift = 0;
    // The zero test ends the loop for an empty mask, which has no set bit to reach.
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a channel of any width to 0..255, rounding down. With mask 0xF800 the shift is 11 and the
// maximum 31, so a value of 16 gives 16 * 255 / 31 = 131.
unsigned char channel(unsigned long pixel, unsigned long mask)
{
    const unsigned long value = (pixel & mask) >> maskShift(mask);
    const unsigned long maximum = mask >> maskShift(mask);
    return (unsigned char)(maximum == 0 ? 0 : value * 255 / maximum);
}

// Windows of other clients may vanish while they are searched: their
// BadWindow errors mean "not this one", not a reason to end the program.
XErrorHandler gOtherErrors = nullptr;

int ignoreVanishedWindows(Display *display, XErrorEvent *error)
{
    return error->error_code == BadWindow ? 0 : gOtherErrors(display, error);
}

Window searchFromRoot(Display *display, const std::string &title)
{
    // Errors arrive asynchronously. This sync delivers earlier ones to the old handler, and the
    // one after the search delivers its errors before that handler returns.
    XSync(display, False);
    gOtherErrors = XSetErrorHandler(ignoreVanishedWindows);
    const Window found = searchBelow(display, DefaultRootWindow(display), title);
    XSync(display, False);
    XSetErrorHandler(gOtherErrors);
    return found;
}

}  // namespace

Window findWindowByTitle(Display *display, const std::string &title, double timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        const Window found = searchFromRoot(display, title);
        // The deadline is tested after a search, so even a timeout of zero searches once.
        if (found != 0 || std::chrono::steady_clock::now() >= deadline)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

WindowPixels grabWindow(Display *display, Window window)
{
    WindowPixels pixels;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return pixels;
    XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgb.resize(size_t(pixels.width) * pixels.height * 3);
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Widening to size_t before multiplying keeps the offset of a large image from
            // overflowing int.
            unsigned char *out = &pixels.rgb[(size_t(y) * pixels.width + x) * 3];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return pixels;
}

void requestClose(Display *display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

bool writePng(const std::string &path, const WindowPixels &pixels)
{
    // Rows are packed without padding, so the stride is exactly width * 3 bytes.
    return pixels.width > 0 &&
           stbi_write_png(path.c_str(), pixels.width, pixels.height, 3, pixels.rgb.data(), pixels.width * 3) != 0;
}
