// The window, its view and context, drawing and the callback registry.
#include "internal.h"
#include "messages.h"
#include "text_encoding.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace fenestra;

namespace {

// The message is the format and must hold one %s for the reason. The reason goes in as an
// argument, so a percent sign inside it prints as it stands.
void reportNoWindow(const std::string &reason) { std::fprintf(stderr, FENESTRA_MSG_NO_WINDOW, reason.c_str()); }

}  // namespace

namespace fenestra {

// Walks a zero-terminated word list. A word with a value takes the next word through *++p, so that
// value is never read as an attribute and may itself be 0 without ending the list. For example,
// {5, 11, 0, 12, 24, 0} sets doubleBuffer, alphaBits 0 and depthBits 24, and stops at the last 0.
plat::PlatPixelFormatRequest pixelFormatRequest(const unsigned *attributes)
{
    // The words that take a value; the accelerated and no-recovery words ask
    // nothing the software renderer, the only one without a GPU, could give.
    enum : unsigned {
        kDoubleBuffer = 5,
        kColorSize = 8,
        kAlphaSize = 11,
        kDepthSize = 12,
        kStencilSize = 13,
        kSampleBuffers = 55,
        kSamples = 56,
        kMultisample = 59,
        kProfile = 99,
    };
    plat::PlatPixelFormatRequest request;
    for (const unsigned *p = attributes; *p != 0; ++p) {
        unsigned attribute = *p;
        switch (attribute) {
        case kColorSize:
            request.colorBits = static_cast<int>(*++p);
            break;
        case kAlphaSize:
            request.alphaBits = static_cast<int>(*++p);
            break;
        case kDepthSize:
            request.depthBits = static_cast<int>(*++p);
            break;
        case kStencilSize:
            request.stencilBits = static_cast<int>(*++p);
            break;
        case kSampleBuffers:
            request.sampleBuffers = static_cast<int>(*++p);
            break;
        case kSamples:
            request.samples = static_cast<int>(*++p);
            break;
        case kProfile:
            request.profileVersion = static_cast<int>(*++p);
            break;
        case kDoubleBuffer:
            request.doubleBuffer = true;
            break;
        // Asks for one sample buffer only if no count is set yet. A kSampleBuffers word further on
        // still replaces it, so {59, 55, 2, 0} ends with 2.
        case kMultisample:
            if (request.sampleBuffers == 0)
                request.sampleBuffers = 1;
            break;
        // An unlisted word is skipped alone. One that carries a value needs its own case, or its
        // value would be read as the next attribute.
        default:
            break;
        }
    }
    return request;
}

// Frees in the reverse order of creation, as the context was created from the pixel format.
NanoView::~NanoView()
{
    delete m_context;
    delete m_pixelFormat;
}

// On false, whatever was already made stays in the members for the destructor; glutCreateWindow
// drops the view then. On true the new context is current.
bool NanoView::initWithFrame(FNRect frame)
{
    m_pixelFormat = plat::PlatPixelFormat::create(pixelFormatRequest(pixelFormatAttributes));
    if (m_pixelFormat == nullptr)
        return false;
    m_context = plat::PlatGLContext::create(m_pixelFormat, nullptr);
    if (m_context == nullptr)
        return false;
    plat::PlatView::initWithFrame(frame, m_pixelFormat);
    m_context->makeCurrentContext();
    return true;
}

void NanoView::drawRect(FNRect)
{
    if (isForgotten())
        return;
    m_context->makeCurrentContext();
    m_context->clearDrawable();
    m_context->setView(this);
    if (gDisplay != nullptr)
        gDisplay();
    m_context->flushBuffer();
    plat::PlatGLContext::clearCurrentContext();
    wakeLoopIfStopped();
}

void NanoView::windowWillClose(plat::PlatWindow *)
{
    if (isForgotten())
        return;
    if (gClose != nullptr) {
        m_context->makeCurrentContext();
        gClose();
    }
    if (gActionOnWindowClose == GLUT_ACTION_EXIT)
        std::exit(0);
    plat::PlatApplication::sharedApplication()->terminate(this);
}

}  // namespace fenestra

extern "C" {

// Only stored here; glutCreateWindow reads the values, so a call after it leaves the existing
// window as it is.
void glutInitWindowSize(int width, int height)
{
    gWindowInitWidth = width;
    gWindowInitHeight = height;
}

void glutInitWindowPosition(int x, int y)
{
    gWindowInitPositionX = x;
    gWindowInitPositionY = y;
}

// The mode is ignored: the pixel format comes from pixelFormatAttributes alone.
void glutInitDisplayMode(unsigned int) {}

void glutInitContextVersion(int, int) {}

void glutInitContextProfile(int profile)
{
    if (profile == GLUT_COMPATIBILITY_PROFILE)
        std::fprintf(stderr, FENESTRA_MSG_COMPATIBILITY_PROFILE);
}

void glutInitContextFlags(int) {}

void glutSetOption(int what, int value)
{
    if (what == GLUT_ACTION_ON_WINDOW_CLOSE && (value == GLUT_ACTION_EXIT || value == GLUT_ACTION_GLUTMAINLOOP_RETURNS))
        gActionOnWindowClose = value;
}

int glutCreateWindow(const char *windowTitle)
{
    if (NSApp == nullptr)
        NSApp = plat::PlatApplication::sharedApplication();
    if (!plat::platformOpenDisplay()) {
        reportNoWindow(plat::platformLastError());
        return -1;
    }
    if (windowTitle == nullptr)
        windowTitle = "";

    FNRect content = {{0, 0}, {static_cast<double>(gWindowInitWidth), static_cast<double>(gWindowInitHeight)}};

    // The view is the window's from setContentView on; until then a failure drops it.
    std::unique_ptr<NanoView> view(new NanoView);
    if (!view->initWithFrame(content)) {
        reportNoWindow(plat::platformLastError());
        return -1;
    }
    unsigned style = plat::PlatWindowStyleTitled | plat::PlatWindowStyleClosable | plat::PlatWindowStyleMiniaturizable |
                     plat::PlatWindowStyleResizable;
    plat::PlatWindow *newWindow = plat::PlatWindow::create(gWindowInitPositionX, gWindowInitPositionY, gWindowInitWidth,
                                                           gWindowInitHeight, style);
    if (newWindow == nullptr) {
        reportNoWindow(plat::platformLastError());
        return -1;
    }
    plat::PlatWindow *forgotten = window;
    window = newWindow;
    // Titles written in today's source files are UTF-8; other bytes are Mac OS Roman.
    if (isValidUtf8(windowTitle)) {
        showTitle(window, windowTitle);
        copyTitleRecord(gTitle, sizeof gTitle, windowTitle, TitleEncoding::Utf8);
    } else {
        showTitle(window, utf8FromMacOSRoman(windowTitle));
        copyTitleRecord(gTitle, sizeof gTitle, windowTitle, TitleEncoding::MacOSRoman);
    }

    theView = view.release();
    theView->id = windowCount;
    ++windowCount;

    window->setAcceptsMouseMovedEvents(true);
    window->setDelegate(theView);
    if (!window->setContentView(theView)) {
        reportNoWindow(plat::platformLastError());
        theView = nullptr;
        return -1;
    }
    window->makeKeyAndOrderFront(nullptr);
    window->makeFirstResponder(theView);
    // The window the globals no longer address would only show a stale frame.
    if (forgotten != nullptr)
        forgotten->orderOut();

    // The size the window got, which the window system may have clamped.
    lastWidth = static_cast<float>(theView->frame().size.width);
    lastHeight = static_cast<float>(theView->frame().size.height);
    return 0;
}

// Null is allowed and means no callback, since drawRect tests gDisplay before calling it.
void glutDisplayFunc(void (*func)(void)) { gDisplay = func; }

void glutReshapeFunc(void (*func)(int, int)) { gReshape = func; }

void glutKeyboardFunc(void (*func)(unsigned char, int, int)) { gKey = func; }

void glutKeyboardUpFunc(void (*func)(unsigned char, int, int)) { gKeyUp = func; }

void glutSpecialFunc(void (*func)(int, int, int)) { gSpecial = func; }

void glutSpecialUpFunc(void (*func)(int, int, int)) { gSpecialUp = func; }

void glutCharacterFunc(void (*func)(unsigned int, int, int)) { gCharacter = func; }

void glutIdleFunc(void (*func)(void)) { gIdle = func; }

void glutMouseWheelFunc(void (*func)(int, int, int, int)) { gMouseWheel = func; }

void glutCloseFunc(void (*func)(void)) { gClose = func; }

void glutMouseFunc(void (*func)(int, int, int, int)) { gMouseFunc = func; }

void glutMotionFunc(void (*func)(int, int)) { gMouseDragged = func; }

void glutPassiveMotionFunc(void (*func)(int, int)) { gMouseMoved = func; }

// Only marks the view; the drawing happens in drawRect. Without a view it does nothing, so the
// repeating timer may tick before a window exists.
void glutPostRedisplay(void)
{
    if (theView != nullptr)
        theView->setNeedsDisplay(true);
}

// Empty because drawRect flushes the buffer itself once gDisplay returns.
void glutSwapBuffers(void) {}

}  // extern "C"
