// The window and its management: creation, full screen, the pointer, the
// cursor, titles and the state queries.
#include <gtest/gtest.h>

#include "recorder.h"

#include "internal.h"
#include "platform/x11_test_hooks.h"
#include "text_encoding.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

using namespace fenestra_test;

TEST(FenestraWindow, DefaultWindowSitsAt30And60WithTheNearestFormat)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display *d = input.display();
        int x = 0, y = 0;
        contentOrigin(d, &x, &y);
        EXPECT_EQ(x, 30);
        EXPECT_EQ(y, 60);
        unsigned width = 0, height = 0;
        contentSize(d, &width, &height);
        EXPECT_EQ(width, 400u);
        EXPECT_EQ(height, 400u);
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 400);
        EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 400);
        EXPECT_EQ(windowTitle(d), "Fenestra test");

        // The context is current on return, and it is a 3.2 core one.
        GLint major = 0, minor = 0, profile = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        EXPECT_GE(major * 10 + minor, 32);
        EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

        // Mesa under Xvfb has depth 32 only without stencil: the nearest with
        // both buffers wins, with its multisampling.
        const plat::PlatPixelFormat *format = fenestra::theView->m_pixelFormat;
        EXPECT_EQ(format->colorBits, 24);
        EXPECT_EQ(format->alphaBits, 8);
        EXPECT_EQ(format->stencilBits, 8);
        EXPECT_GE(format->depthBits, 24);
        EXPECT_EQ(format->samples, 4);
        EXPECT_TRUE(format->doubleBuffer);
        // The view's drawable has the chosen configuration's visual.
        XWindowAttributes attributes;
        XGetWindowAttributes(d, plat::x11TestDrawable(fenestra::theView), &attributes);
        EXPECT_EQ(XVisualIDFromVisual(attributes.visual), plat::x11TestVisualId(format));

        Script script;
        script.waitFor("the first draw", [] { return sDisplayCalls > 0; });
        runScript(script);
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
    });
}

// The globals `window` and `theView` follow the newest window, and with them all the harness
// queries, which go through fenestraXWindow.
TEST(FenestraWindow, ASecondWindowBecomesTheOneTheGlobalsAddress)
{
    runIsolated([] {
        openWindow();
        // Kept before the second creation replaces the global, to compare with afterwards.
        plat::PlatWindow *first = fenestra::window;
        // Size and position are set before the creation because they describe the next window, not
        // the one already open.
        glutInitWindowSize(200, 100);
        glutInitWindowPosition(300, 200);
        // 0 on success for every window; the view keeps the window's number.
        EXPECT_EQ(glutCreateWindow("second"), 0);
        EXPECT_EQ(windowCount, 2);
        // Views are numbered from 0, so the second of the two windows has the id 1.
        EXPECT_EQ(fenestra::theView->id, 1);
        EXPECT_NE(fenestra::window, first);
        XInput input;
        int x = 0, y = 0;
        contentOrigin(input.display(), &x, &y);
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 200);
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 200);
        EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 100);
    });
}

// The window a second glutCreateWindow forgets leaves the screen; a close
// request or a key sent to it anyway reaches no callback and ends nothing.
TEST(FenestraWindow, AForgottenWindowLeavesTheScreenAndItsEventsEndNothing)
{
    runIsolated([] {
        openWindow();
        const Window first = fenestraXWindow();
        ASSERT_EQ(glutCreateWindow("second"), 0);
        XInput input;
        Display *d = input.display();
        Script script;
        script.waitFor("the first window off the screen", [d, first] {
            syncLibraryConnection();
            XWindowAttributes attributes;
            return XGetWindowAttributes(d, first, &attributes) != 0 && attributes.map_state == IsUnmapped;
        });
        script.act([d, first, &input] {
            XEvent close;
            std::memset(&close, 0, sizeof close);
            close.xclient.type = ClientMessage;
            close.xclient.window = first;
            close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
            XSendEvent(d, first, False, NoEventMask, &close);
            XEvent key;
            std::memset(&key, 0, sizeof key);
            key.xkey.type = KeyPress;
            key.xkey.window = first;
            key.xkey.root = DefaultRootWindow(d);
            key.xkey.keycode = XKeysymToKeycode(d, XK_f);
            key.xkey.same_screen = True;
            XSendEvent(d, first, False, KeyPressMask, &key);
            XSync(d, False);
            input.moveToContent(10, 10);
            input.tap(XK_s);  // into the second window, after both
        });
        script.waitFor("the second window's key", [] { return countOf("keyup") == 1; });
        runScript(script);
        EXPECT_FALSE(script.timedOut());
        ASSERT_EQ(countOf("key"), 1);
        EXPECT_EQ(lastOf("key")->a, 's');
    });
}

// The X display opens here, but the context does not. The creation must report that in one line
// and leave no view behind.
TEST(FenestraWindow, WithoutA32CoreContextTheWindowFailsWithOneLine)
{
    runIsolated([] {
        // Set before any context is created, and in the child only, so other tests get Mesa's
        // normal version.
        setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);  // Mesa then refuses 3.2 core
        glutInit(nullptr, nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(glutCreateWindow("no core context"), -1);
        // Without a window the loop must return at once; no script is there to stop it.
        glutMainLoop();
        std::string err = testing::internal::GetCapturedStderr();
        // rfind with position 0 tests whether the text starts with this prefix. What follows the
        // colon is left open, since it gives the particular reason.
        EXPECT_EQ(err.rfind("Fenestra: no window: no OpenGL 3.2 core context: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(fenestra::theView, nullptr);
    });
}

// Goes into full screen and back twice, so the second round shows that the first one restored the
// frame, the flag and the title completely.
TEST(FenestraWindowManagement, FullScreenWithoutAManagerAndBack)
{
    runIsolated([] {
        openWindow();
        // The literal is split because a hex escape takes in as many hex digits as follow: an "e"
        // right after \x9F would become part of the number.
        glutSetWindowTitle("Gr\xC3\xBC\xC3\x9F"
                           "e");
        XInput input;
        Display *d = input.display();
        // Static, so the lambdas can use it without a capture and it keeps its value from one step
        // to the next.
        static FNRect saved;
        Script script;
        // The loop only queues steps; they run later, inside runScript. Each wait asks for the
        // size opposite to the previous one, so an old reshape cannot satisfy it.
        for (int round = 0; round < 2; ++round) {
            script.act([] {
                glutToggleFullScreen();
                saved = gSavedWindowPosition;
                glutFullScreen();  // once is enough: nothing more happens
                // A second call that saved the frame again would store the full-screen size of
                // 1280 here, and the way back to 400 would be lost.
                EXPECT_EQ(gSavedWindowPosition.size.width, saved.size.width);
            });
            script.waitFor("the full-screen reshape", [] { return lastReshapeIs(1280, 1024); });
            script.act([d] {
                EXPECT_EQ(gFullScreen, 1);
                int x, y;
                contentOrigin(d, &x, &y);
                EXPECT_EQ(x, 0);
                EXPECT_EQ(y, 0);
                EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 1280);
                // In full screen the content starts at the root's corner, so content and root
                // coordinates are the same.
                glutWarpPointer(0, 0);
                pointerAt(d, &x, &y);
                EXPECT_EQ(x, 0);
                EXPECT_EQ(y, 0);
                // The toggle leaves full screen and clears the flag, so the exit call after it
                // finds nothing to do.
                glutToggleFullScreen();
                glutExitFullScreen();  // already out: nothing happens
            });
            script.waitFor("the reshape back", [] { return lastReshapeIs(400, 400); });
            script.act([d] {
                EXPECT_EQ(gFullScreen, 0);
                int x, y;
                contentOrigin(d, &x, &y);
                EXPECT_EQ(x, 30);
                EXPECT_EQ(y, 60);
                EXPECT_EQ(saved.origin.x, 30);
                // The saved frame measures y from the bottom of the screen to the window's lower
                // edge: 1024 - 60 - 400 = 564. The X position measures 60 from the top.
                EXPECT_EQ(saved.origin.y, 1024 - 60 - 400);
                EXPECT_EQ(windowTitle(d), "Gr\xC3\xBC\xC3\x9F"
                                          "e");
            });
        }
        runScript(script, 10);
    });
}

// Warps without running the loop; the sync in pointerAt is enough for the server to have moved the
// pointer.
TEST(FenestraWindowManagement, WarpLandsOnTheContentPoint)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display *d = input.display();
        // The first and the last pixel of the 400 by 400 content, and one inside. With the origin
        // at (30, 60), the point (399, 399) must land on (429, 459).
        const int points[][2] = {{0, 0}, {10, 20}, {399, 399}};
        for (const auto &point : points) {
            glutWarpPointer(point[0], point[1]);
            int x, y;
            pointerAt(d, &x, &y);
            EXPECT_EQ(x, 30 + point[0]);
            EXPECT_EQ(y, 60 + point[1]);
        }
        EXPECT_EQ(gMousePosition.x, 0.0);  // the warp itself reports nothing
    });
}

// A warp moves the pointer without a mouse event, also once the loop has read
// what the server sent about it; the user's next move is reported as ever.
TEST(FenestraWindowManagement, WarpGivesNoMotionCallback)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display *d = input.display();
        // Drops whatever creating the window recorded, so the counts below start from zero.
        sCalls.clear();
        Script script;
        script.act([] {
            // Two warps in a row give the library two positions to recognise as its own. The
            // pointer ends at the second, (180, 110) on the root window.
            glutWarpPointer(100, 100);
            glutWarpPointer(150, 50);
        });
        // Time for the echoes to come back and be read, with a draw as the mark.
        script.act([] { glutPostRedisplay(); });
        script.waitFor("a draw after the warps", [] { return countOf("display") >= 1; });
        script.act([&] {
            int rootX, rootY;
            pointerAt(d, &rootX, &rootY);
            EXPECT_EQ(rootX, 30 + 150);
            EXPECT_EQ(rootY, 60 + 50);
            // A real move through XTest to a point that neither warp used, so its callback cannot
            // be confused with a late echo.
            input.moveToContent(20, 30);
        });
        // Waits for either kind of motion, so a move wrongly reported as a drag fails in the next
        // step with a clear message instead of timing out.
        script.waitFor("the user's move", [] { return countOf("move") + countOf("drag") >= 1; });
        script.act([] {
            EXPECT_EQ(countOf("drag"), 0);
            // An ASSERT, since the lines below read through lastOf, which is null when no move was
            // recorded.
            ASSERT_EQ(countOf("move"), 1) << "a warp was reported as a move";
            EXPECT_EQ(lastOf("move")->a, 20);
            EXPECT_EQ(lastOf("move")->b, 30);
        });
        runScript(script);
        EXPECT_FALSE(script.timedOut());
    });
}

// Repeated hides do not add up: after two of them a single show makes the cursor visible again.
TEST(FenestraWindowManagement, CursorHideAndShowPair)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display *d = input.display();
        // The server reports the cursor shown at the pointer's place, so the pointer must be over
        // the window for its cursor to be the one examined.
        input.moveToContent(200, 200);
        auto cursorBlank = [d] { return cursorIsBlank(d); };
        EXPECT_FALSE(cursorBlank());
        glutHideCursor();
        glutHideCursor();
        EXPECT_EQ(hidden, 1);
        EXPECT_TRUE(cursorBlank());
        glutShowCursor();
        EXPECT_EQ(hidden, 0);
        // The platform layer keeps a count of its own. It must return to 0 as well, or the cursor
        // would stay hidden although the flag says otherwise.
        EXPECT_EQ(plat::cursorHideCount(), 0);
        EXPECT_FALSE(cursorBlank());
        glutShowCursor();  // not hidden: no effect
        // The extra show must not take the count below zero, where it would cancel a later hide.
        EXPECT_EQ(plat::cursorHideCount(), 0);
    });
}

// When the hide is called there is no window to apply it to, so the creation has to take over the
// state. One show must then undo it on the real window.
TEST(FenestraWindowManagement, ACursorHiddenBeforeTheWindowStaysHiddenOverIt)
{
    runIsolated([] {
        glutInit(nullptr, nullptr);
        glutHideCursor();
        ASSERT_EQ(glutCreateWindow("hidden cursor"), 0);
        XInput input;
        Display *d = input.display();
        input.moveToContent(200, 200);
        EXPECT_EQ(hidden, 1);
        EXPECT_TRUE(cursorIsBlank(d));
        glutShowCursor();
        EXPECT_FALSE(cursorIsBlank(d));
    });
}

// Follows a title to its three places: the record gTitle, the UTF-8 property and the older
// WM_NAME. Each has its own encoding and limit.
TEST(FenestraWindowManagement, TitlesShowAsUtf8AndLongOnesAreCut)
{
    runIsolated([] {
        glutInit(nullptr, nullptr);
        // Read as Mac OS Roman: 0x8E is e acute.
        ASSERT_EQ(glutCreateWindow("caf\x8E"), 0);
        XInput input;
        Display *d = input.display();
        EXPECT_EQ(windowTitle(d), "caf\xC3\xA9");
        // The record keeps the caller's bytes as given; only what goes to the window is converted.
        EXPECT_STREQ(gTitle, "caf\x8E");
        // The old name property in Latin-1, as XFetchName reads it.
        EXPECT_EQ(windowTitle(d, "WM_NAME"), "caf\xE9");
        char *fetched = nullptr;
        // XFetchName returns nonzero on success and allocates the string, which is freed below.
        ASSERT_NE(XFetchName(d, fenestraXWindow(), &fetched), 0);
        EXPECT_STREQ(fetched, "caf\xE9");
        XFree(fetched);

        std::string euros;
        for (int i = 0; i < 100; ++i)
            euros += "\xE2\x82\xAC";  // 300 bytes
        glutSetWindowTitle(euros.c_str());
        // The record has room for 254 bytes. 254 / 3 is 84 whole euro signs, so 252 bytes are kept
        // and no sign is split.
        EXPECT_EQ(std::strlen(gTitle), 252u);  // 84 whole characters
        EXPECT_EQ(windowTitle(d), euros);
        // Latin-1 has no euro sign, so the old property carries the UTF-8 bytes instead. Neither
        // property is cut, only the record.
        EXPECT_EQ(windowTitle(d, "WM_NAME"), euros);

        // Every Mac OS Roman byte is a character: the record keeps 254 of them,
        // the window shows all 300, and after full screen the record's UTF-8
        // reading, where each byte that is no UTF-8 shows as U+FFFD.
        const std::string macRoman(300, '\x8E');
        std::string shown, restored;
        for (int i = 0; i < 300; ++i)
            shown += "\xC3\xA9";
        // One replacement character of three bytes for each of the 254 recorded bytes: 762 bytes
        // in all.
        for (int i = 0; i < 254; ++i)
            restored += "\xEF\xBF\xBD";
        // This opens a second window in the same process; from here on gTitle and the title
        // queries refer to it.
        ASSERT_EQ(glutCreateWindow(macRoman.c_str()), 0);
        EXPECT_EQ(std::strlen(gTitle), 254u);
        EXPECT_EQ(windowTitle(d), shown);
        EXPECT_EQ(windowTitle(d, "WM_NAME"), std::string(300, '\xE9'));
        // Going to full screen and back sets the window's title again from the record, so the
        // full-length original is gone afterwards.
        glutFullScreen();
        glutExitFullScreen();
        EXPECT_EQ(windowTitle(d), restored);
    });
}

// Reads the values inside the running loop, where a program would ask for them. The elapsed time
// is checked as a difference, so slow startup does not disturb it.
TEST(FenestraWindowManagement, GlutGetAnswersEveryCode)
{
    runIsolated([] {
        openWindow();
        Script script;
        // Static, because one step writes it and a later step reads it, and neither lambda
        // captures anything.
        static int firstElapsed;
        script.act([] {
            EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 0);
            firstElapsed = glutGet(GLUT_ELAPSED_TIME);
            EXPECT_GE(firstElapsed, 0);
            EXPECT_LT(firstElapsed, 5000);
        });
        static double start;
        // Taken after firstElapsed, so at least the full 100 ms lie between the two elapsed
        // readings.
        script.act([] { start = nowSeconds(); });
        script.waitFor("100 ms", [] { return nowSeconds() - start >= 0.1; });
        script.act([] {
            int elapsed = glutGet(GLUT_ELAPSED_TIME);
            // Whole milliseconds are enough for an exact lower bound: 12.9 reads as 12, and 100 ms
            // later 112.9 reads as 112. The upper bound leaves room for a slow machine.
            EXPECT_GE(elapsed - firstElapsed, 100);
            EXPECT_LT(elapsed - firstElapsed, 1000);
            // Codes the library does not know, including zero and a negative one, answer 0 and
            // raise no error.
            EXPECT_EQ(glutGet(100), 0);
            EXPECT_EQ(glutGet(0), 0);
            EXPECT_EQ(glutGet(-1), 0);
            EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 400);
            EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 400);
            EXPECT_EQ(glutGet(FENESTRA_MOUSE_X), 0);
        });
        runScript(script);
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
    });
}

// Needs neither window nor server, so it runs directly in the test process. The two calls below
// ask for every mode bit and for version 4.6, and the list must come out unchanged.
TEST(FenestraWindow, PixelFormatIsTheFixedList)
{
    const unsigned expected[] = {99, 0x3200, 8, 24, 11, 8, 5, 73, 72, 12, 32, 59, 13, 8, 55, 1, 56, 4, 0};
    glutInitDisplayMode(0xFFFFFFFFu);
    glutInitContextVersion(4, 6);
    // An ASSERT, because the loop below indexes the array up to 18 and must not run past a shorter
    // one.
    ASSERT_EQ(fenestra::kPixelFormatAttributeCount, 19);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(fenestra::pixelFormatAttributes[i], expected[i]) << "word " << i;
    // What the words ask of the window system.
    plat::PlatPixelFormatRequest request = fenestra::pixelFormatRequest(fenestra::pixelFormatAttributes);
    EXPECT_EQ(request.colorBits, 24);
    EXPECT_EQ(request.alphaBits, 8);
    EXPECT_EQ(request.depthBits, 32);
    EXPECT_EQ(request.stencilBits, 8);
    EXPECT_EQ(request.sampleBuffers, 1);
    EXPECT_EQ(request.samples, 4);
    EXPECT_TRUE(request.doubleBuffer);
    // The version stays at the list's own value although 4.6 was asked for above.
    EXPECT_EQ(request.profileVersion, 0x3200);
}

TEST(FenestraWindowManagement, ElapsedTimeUsesSignedMicrosecondsAndTruncates)
{
    struct Case {
        long startSeconds, startMicros, nowSeconds, nowMicros;
        int expected;
    };
    const Case cases[] = {
        {10, 400, 11, 0, 1000},  // one second and -400 us: -400 / 1000 truncates to 0
        {10, 0, 10, 999, 0},     // 999 us is no millisecond yet
        {10, 999999, 11, 0, 1},  // 1000 + (-999999 / 1000 = -999)
        {0, 0, 3, 250000, 3250},
        {100, 0, 99, 0, -1000},                                                      // the clock went back
        {0, 0, 4294968L, 0, static_cast<int>(static_cast<uint32_t>(4294968000LL))},  // low 32 bits
    };
    for (const Case &c : cases) {
        plat::PlatTimeOfDay start = {c.startSeconds, c.startMicros}, now = {c.nowSeconds, c.nowMicros};
        EXPECT_EQ(fenestra::elapsedMilliseconds(start, now), c.expected)
            << c.startSeconds << "." << c.startMicros << " to " << c.nowSeconds << "." << c.nowMicros;
    }
}

// Checks the cutting rule alone, without a window. The encoding decides where a cut may fall: in
// UTF-8 only between characters, in Mac OS Roman after any byte.
TEST(FenestraWindowManagement, TitleRecordsAreCutAtACharacterBoundary)
{
    using fenestra::TitleEncoding;
    // Room for 254 bytes of title and the closing zero byte.
    char record[255];
    struct Case {
        std::string title;
        TitleEncoding encoding;
        size_t expected;
    };
    std::string eAcutes, euros, clefs, ascii(300, 'x'), exact(254, 'y');
    // 400 bytes in all. 254 is even, so 127 whole characters fill the record exactly.
    for (int i = 0; i < 200; ++i)
        eAcutes += "\xC3\xA9";  // 2 bytes each
    for (int i = 0; i < 100; ++i)
        euros += "\xE2\x82\xAC";  // 3 bytes each
    // 280 bytes in all. 254 / 4 is 63 whole characters, so 252 bytes stay and two remain unused.
    for (int i = 0; i < 70; ++i)
        clefs += "\xF0\x9D\x84\x9E";                    // 4 bytes each
    const std::string macRoman(300, '\x8E');            // e acute in Mac OS Roman, one byte each
    const std::string strayContinuations(300, '\x80');  // no lead byte anywhere
    // The euro text appears twice on purpose: 252 bytes as UTF-8, but 254 as Mac OS Roman, where
    // the same bytes count as single characters. The continuation bytes contain no character start
    // to go back to, and the expected cut is the plain 254.
    const Case cases[] = {
        {"Fenestra window", TitleEncoding::Utf8, 15},
        {exact, TitleEncoding::Utf8, 254},
        {ascii, TitleEncoding::Utf8, 254},
        {eAcutes, TitleEncoding::Utf8, 254},
        {euros, TitleEncoding::Utf8, 252},
        {clefs, TitleEncoding::Utf8, 252},
        {strayContinuations, TitleEncoding::Utf8, 254},
        {"", TitleEncoding::Utf8, 0},
        {macRoman, TitleEncoding::MacOSRoman, 254},
        {euros, TitleEncoding::MacOSRoman, 254},
    };
    for (const Case &c : cases) {
        // Filling the record with a visible letter reveals a missing terminator: strlen would then
        // count Z's beyond the copied title.
        std::memset(record, 'Z', sizeof record);
        size_t copied = fenestra::copyTitleRecord(record, sizeof record, c.title.c_str(), c.encoding);
        EXPECT_EQ(copied, c.expected) << c.title.substr(0, 8);
        EXPECT_EQ(std::strlen(record), c.expected);
        // The kept part must be an unchanged beginning of the title, not merely have the right
        // length.
        EXPECT_EQ(std::string(record), c.title.substr(0, c.expected));
    }
}

// Valid text passes through unchanged, and each byte of an invalid sequence becomes its own
// U+FFFD. The three bytes of the surrogate give three replacements, and the x after the four bytes
// past the range survives.
TEST(FenestraWindowManagement, TitlesBecomeValidUtf8)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"Gloss mapping example", "Gloss mapping example"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"caf\x8E", "caf\xEF\xBF\xBD"},                                              // a Mac OS Roman byte
        {"\xC3", "\xEF\xBF\xBD"},                                                    // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                    // overlong slash
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                    // a surrogate
        {"\xF4\x90\x80\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},  // past U+10FFFF
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fenestra::validUtf8(c.in), c.out) << c.in;
}

// Titles that are valid UTF-8 are taken as such, while the lone 0x8E byte of the earlier test is
// read as Mac OS Roman. WM_NAME becomes Latin-1 only when every character fits, which the globe
// does not.
TEST(FenestraWindowManagement, AUtf8TitleGivenAtCreationShowsAsUtf8)
{
    const struct {
        const char *title;
        std::string wmName;  // the old property: Latin-1 when the title fits it
    } cases[] = {
        {"Caf\xC3\xA9", "Caf\xE9"},
        {"Earth \xF0\x9F\x8C\x8D", "Earth \xF0\x9F\x8C\x8D"},
        {"Gloss mapping example", "Gloss mapping example"},
    };
    for (const auto &c : cases) {
        // A process for each title, so each one is given to the first window of a fresh library.
        // Capturing by reference works because runIsolated returns only after the child has ended.
        runIsolated([&c] {
            glutInit(nullptr, nullptr);
            ASSERT_EQ(glutCreateWindow(c.title), 0);
            XInput input;
            Display *d = input.display();
            EXPECT_EQ(windowTitle(d), c.title);
            EXPECT_EQ(windowTitle(d, "WM_NAME"), c.wmName);
            EXPECT_STREQ(gTitle, c.title);
            // The record holds valid UTF-8 here, so the title set again after full screen equals
            // the original.
            glutFullScreen();
            glutExitFullScreen();
            EXPECT_EQ(windowTitle(d), c.title);
        });
    }
}

// The flag set before the window: the window opens as one all the same, and
// the toggles go on from the flag.
TEST(FenestraWindowManagement, FullScreenBeforeTheWindowSetsOnlyTheFlag)
{
    // Follows the flag through 1, 0 and 1 again. Only the last change, made with an open window
    // whose flag was clear, really enlarges it.
    runIsolated([] {
        glutInit(nullptr, nullptr);
        glutFullScreen();
        EXPECT_EQ(gFullScreen, 1);
        // openWindow calls glutInit a second time; the position and size checked below are still
        // the defaults.
        openWindow();
        XInput input;
        Display *d = input.display();
        Script script;
        // By the first draw the loop is running and the window is up, so a late switch to full
        // screen would show in the checks that follow.
        script.waitFor("the first draw", [] { return sDisplayCalls > 0; });
        script.act([d] {
            int x, y;
            contentOrigin(d, &x, &y);
            EXPECT_EQ(x, 30);
            EXPECT_EQ(y, 60);
            unsigned width, height;
            contentSize(d, &width, &height);
            EXPECT_EQ(width, 400u);
            EXPECT_EQ(height, 400u);
            glutToggleFullScreen();  // leaves the flag's full screen: the window stays
            EXPECT_EQ(gFullScreen, 0);
            // Read again at once: the toggle must not have moved the window to a saved frame,
            // since none was saved.
            contentOrigin(d, &x, &y);
            contentSize(d, &width, &height);
            EXPECT_EQ(x, 30);
            EXPECT_EQ(width, 400u);
            glutToggleFullScreen();
        });
        script.waitFor("the full-screen reshape", [] { return lastReshapeIs(1280, 1024); });
        runScript(script);
        // The script ended without leaving full screen, so the flag and the reported width must
        // still agree.
        EXPECT_EQ(gFullScreen, 1);
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 1280);
    });
}

// xdotool windowsize 32767 32767: the drawable and the viewport stop at what
// the screen shows (GL's limits lie beyond it here), and the program is told.
TEST(FenestraWindowManagement, AHugeResizeIsClampedToTheScreen)
{
    runIsolated([] {
        openWindow();
        static GLint viewport[4];
        glutReshapeFunc([](int w, int h) {
            recordReshape(w, h);
            glGetIntegerv(GL_VIEWPORT, viewport);
        });
        XInput input;
        Display *d = input.display();
        static int drawsAtResize;
        Script script;
        script.waitFor("the first draw", [] { return sDisplayCalls > 0; });
        script.act([d] {
            XResizeWindow(d, fenestraXWindow(), 32767, 32767);
            XSync(d, False);
        });
        script.waitFor("the clamped reshape", [] { return lastReshapeIs(1280, 1024); });
        script.act([] {
            drawsAtResize = sDisplayCalls;
            glutPostRedisplay();
        });
        script.waitFor("a draw at that size", [] { return sDisplayCalls > drawsAtResize; });
        runScript(script);
        EXPECT_EQ(viewport[2], 1280);
        EXPECT_EQ(viewport[3], 1024);
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 1280);
        EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 1024);
        XWindowAttributes attributes;
        XGetWindowAttributes(d, plat::x11TestDrawable(fenestra::theView), &attributes);
        EXPECT_EQ(attributes.width, 1280);
        EXPECT_EQ(attributes.height, 1024);
    });
}

// Sizes X cannot hold (beyond 16 bits, or below 1) and coordinates beyond
// int's reach: the window gets clamped values and glutGet its real size.
TEST(FenestraWindowManagement, OutOfRangeSizesAndCoordinatesAreClamped)
{
    // Too large a size becomes the screen's 1280 by 1024, and zero or a negative size becomes 1.
    // The last row shows that 1 itself and ordinary sizes pass unchanged.
    const struct {
        int width, height, x, y;
        unsigned expectedWidth, expectedHeight;
    } cases[] = {
        {INT_MAX, INT_MAX, INT_MAX, INT_MIN, 1280, 1024},
        {100000, 100000, 30, 60, 1280, 1024},
        {0, -5, INT_MIN, INT_MAX, 1, 1},
        {-5, 0, -100000, 100000, 1, 1},
        {640, 1, 30, 60, 640, 1},
    };
    for (const auto &c : cases) {
        runIsolated([&c] {
            glutInit(nullptr, nullptr);
            glutInitWindowSize(c.width, c.height);
            glutInitWindowPosition(c.x, c.y);
            ASSERT_EQ(glutCreateWindow("clamped"), 0);
            XInput input;
            Display *d = input.display();
            unsigned width = 0, height = 0;
            contentSize(d, &width, &height);
            EXPECT_EQ(width, c.expectedWidth) << c.width;
            EXPECT_EQ(height, c.expectedHeight) << c.height;
            // glutGet is compared with the size read from the server, so it may not simply repeat
            // the numbers that were asked for.
            EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), static_cast<int>(width));
            EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), static_cast<int>(height));
            // The two pairs are opposites, so each axis is tried at both ends of int's range.
            // Adding the window's origin to INT_MAX would overflow without a clamp.
            for (const auto &point : {std::make_pair(INT_MAX, INT_MIN), std::make_pair(INT_MIN, INT_MAX)}) {
                glutWarpPointer(point.first, point.second);
                // No pointer position is -1, so values left unset would fail the checks.
                int rootX = -1, rootY = -1;
                pointerAt(d, &rootX, &rootY);
                // The server keeps the pointer on the screen.
                EXPECT_TRUE(rootX == 0 || rootX == 1279) << rootX;
                // The screen is 1024 rows high, so 1023 is the last one. Both ends are allowed,
                // since only staying at an edge is tested.
                EXPECT_TRUE(rootY == 0 || rootY == 1023) << rootY;
            }
        });
    }
}

// Toggled many times in one frame, without a window manager: the flag, the
// window, glutGet and the last reshape agree once the server has answered.
TEST(FenestraWindowManagement, ManyToggledFullScreensInOneFrameEndAgreeing)
{
    // An even number of toggles ends in the window and an odd one in full screen.
    const struct {
        int toggles;
        unsigned width, height;
    } cases[] = {{200, 400, 400}, {201, 1280, 1024}};
    for (const auto &c : cases) {
        runIsolated([&c] {
            openWindow();
            XInput input;
            Display *d = input.display();
            static double start;
            Script script;
            script.waitFor("the first draw", [] { return sDisplayCalls > 0; });
            script.act([&c] {
                // All toggles happen in one step, before the loop can read any answer. The
                // server's replies to the earlier ones thus arrive when the state has already
                // moved on.
                for (int i = 0; i < c.toggles; ++i)
                    glutToggleFullScreen();
                start = nowSeconds();
            });
            // A fixed time and not a condition: with 200 toggles the expected size is also the
            // starting size, so a wait for it would end before the late replies came in.
            script.waitFor("500 ms", [] { return nowSeconds() - start >= 0.5; });
            runScript(script);
            // Starting from 0, the flag must equal the parity: 200 gives 0 and 201 gives 1.
            EXPECT_EQ(gFullScreen, c.toggles % 2);
            unsigned width = 0, height = 0;
            contentSize(d, &width, &height);
            EXPECT_EQ(width, c.width) << c.toggles;
            EXPECT_EQ(height, c.height) << c.toggles;
            EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), static_cast<int>(c.width)) << c.toggles;
            EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), static_cast<int>(c.height)) << c.toggles;
            // The program's last news of the size must match too, or it would go on drawing for a
            // size the window no longer has.
            EXPECT_TRUE(lastReshapeIs(static_cast<int>(c.width), static_cast<int>(c.height))) << c.toggles;
        });
    }
}

int main(int argc, char **argv) { return fenestra_test::runWindowTests(argc, argv); }
