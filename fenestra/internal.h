// Fenestra's own classes and the state that is not part of the C interface.
#ifndef FENESTRA_INTERNAL_H
#define FENESTRA_INTERNAL_H

#include "fenestra/Fenestra.h"
#include "objects.h"

#include <cstddef>
#include <string>

namespace fenestra {

class NanoView;
extern NanoView *theView;

// The window's content view, its delegate and first responder.
class NanoView : public plat::PlatView, public plat::PlatWindowDelegate {
public:
    ~NanoView() override;
    void drawRect(FNRect dirtyRect) override;
    void windowWillClose(plat::PlatWindow *sender) override;
    // False when the pixel format or the context could not be made.
    bool initWithFrame(FNRect frame);
    void keyDown(plat::PlatEvent *event) override;
    void keyUp(plat::PlatEvent *event) override;
    void mouseDown(plat::PlatEvent *event) override;
    void mouseUp(plat::PlatEvent *event) override;
    void mouseDragged(plat::PlatEvent *event) override;
    void mouseMoved(plat::PlatEvent *event) override;
    void scrollWheel(plat::PlatEvent *event) override;
    bool acceptsFirstResponder() override;
    void windowDidResize(plat::PlatWindow *sender) override;
    void windowDidLoseFocus(plat::PlatWindow *sender) override;
    // A later window took over the globals: this one's events reach no callback and end nothing.
    bool isForgotten() const { return this != theView; }

    plat::PlatGLContext *m_context = nullptr;
    plat::PlatPixelFormat *m_pixelFormat = nullptr;
    int id = 0;
};

class TimerController : public plat::PlatObject {
public:
    void timerFireMethod(plat::PlatTimer *timer);
    // A glutTimerFunc timer's one tick.
    void oneShotFireMethod(plat::PlatTimer *timer);
};

class FNApplication : public plat::PlatApplication {
public:
    void terminate(plat::PlatObject *sender) override;
};

extern plat::PlatApplication *NSApp;
extern plat::PlatWindow *window;
extern NanoView *theView;
extern plat::PlatTimer *gTimer;
extern TimerController *myTimerController;
extern plat::PlatTimeOfDay timeStart;

// The callbacks from GLUT that have no global slot of their own.
extern void (*gSpecial)(int key, int x, int y);
extern void (*gSpecialUp)(int key, int x, int y);
extern void (*gCharacter)(unsigned int character, int x, int y);
extern void (*gIdle)(void);
extern void (*gMouseWheel)(int wheel, int direction, int x, int y);
extern void (*gClose)(void);
extern bool gIgnoreKeyRepeat;
extern int gActionOnWindowClose;  // GLUT_ACTION_GLUTMAINLOOP_RETURNS or GLUT_ACTION_EXIT

// The fixed attribute list every context is made from; 19 words ending in 0.
constexpr int kPixelFormatAttributeCount = 19;
extern const unsigned pixelFormatAttributes[kPixelFormatAttributeCount];

// The pixel format request the attribute words make.
plat::PlatPixelFormatRequest pixelFormatRequest(const unsigned *attributes);

// The one translation routine behind the view's key-down and key-up.
void doKeyboardEvent(plat::PlatEvent *event, void (*callback)(unsigned char, int, int), int keyMapValue);
// The byte a key delivers: its character's Mac OS Roman byte, else its code.
unsigned char deliveredKeyCode(const plat::PlatKey &key);

// The item of `menu`'s submenus whose key equivalent the key and modifiers are.
plat::PlatMenuItem *keyEquivalentItem(const plat::PlatMenu *menu, char key, unsigned long modifiers);

// Milliseconds between two times of day, in the library's 32-bit arithmetic.
int elapsedMilliseconds(plat::PlatTimeOfDay start, plat::PlatTimeOfDay now);
enum class TitleEncoding { MacOSRoman, Utf8 };
// Copies a NUL-terminated string into a record of `capacity` bytes; a cut
// falls between two characters of the title's encoding. Returns the bytes copied.
size_t copyTitleRecord(char *record, size_t capacity, const char *title, TitleEncoding encoding);
// Shows a title on the window; bytes of no UTF-8 sequence show as U+FFFD.
void showTitle(plat::PlatWindow *window, const std::string &utf8);

// After a callback that is no input event: a stop it asked for ends the loop now.
void wakeLoopIfStopped();
// Makes the window's context current, for a callback outside a draw.
void makeWindowContextCurrent();

}  // namespace fenestra

#endif
