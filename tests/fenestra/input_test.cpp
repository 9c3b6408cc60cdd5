// Keys and the mouse into callbacks and state tables, through XTest.
#include <gtest/gtest.h>

#include "recorder.h"

#include "internal.h"

#include "platform/x11_internal.h"
#include "text_encoding.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <iconv.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace fenestra_test;

namespace {

// Presses each key of the table in a window of its own and checks the byte its
// key-down and key-up deliver.
void expectKeyCodes()
{
    // One row per key: what to press, what to hold, and the byte expected. The same byte is
    // checked in the key-down callback, in the key-up callback and as the index asked of
    // glutKeyIsDown.
    struct Case {
        KeySym keysym;
        KeySym modifier;  // held around the key, or 0
        unsigned char code;
    };
    // Several rows pin down choices that are easy to upset. Shift with = must give 43, the plus
    // sign. Control with a gives 1, since 97 keeps only its low five bits, but Control with é
    // stays 0x8E. The function keys do not run on evenly: F7 is 7 while F8 is 100.
    static const Case cases[] = {
        {XK_a, 0, 97},
        {XK_equal, XK_Shift_L, 43},
        {XK_minus, 0, 45},
        {XK_space, 0, 32},
        {XK_Return, 0, 13},
        {XK_Tab, 0, 9},
        {XK_Escape, 0, 27},
        {XK_Left, 0, 28},
        {XK_Up, 0, 29},
        {XK_Right, 0, 30},
        {XK_Down, 0, 31},
        {XK_F1, 0, 1},
        {XK_F7, 0, 7},
        {XK_F8, 0, 100},
        {XK_F10, 0, 109},
        {XK_F12, 0, 111},
        {XK_Prior, 0, 22},
        {XK_Next, 0, 23},
        {XK_Home, 0, 24},
        {XK_End, 0, 25},
        {XK_Delete, 0, 26},
        {XK_a, XK_Control_L, 1},  // a control code
        // Their Mac OS Roman bytes: a Latin-1 keysym, a Unicode one (oe), the euro's.
        {XK_eacute, 0, 0x8E},
        {0x1000153, 0, 0xCF},
        {XK_EuroSign, 0, 0xDB},
        {XK_eacute, XK_Control_L, 0x8E},
        {XK_dead_acute, 0, 0},  // a dead key types nothing yet
    };
    openWindow();
    XInput input;
    // Xvfb's US map lacks these keysyms: spare keycodes carry them.
    const KeySym unmapped[] = {XK_eacute, 0x1000153, XK_EuroSign, XK_dead_acute};
    std::vector<std::pair<KeySym, KeyCode>> spare;
    // Each of the four gets a keycode of its own, so all are bound at once before the first step
    // runs. The list must be full before the lambda below copies it.
    for (KeySym keysym : unmapped)
        spare.emplace_back(keysym, input.bindSpareKeycode(keysym));
    // Presses or releases by keysym, taking the spare keycode where one was bound and the ordinary
    // lookup otherwise. The steps hold this lambda by value, and with it their own copy of the
    // list.
    auto press = [&input, spare](KeySym keysym, bool down) {
        for (const auto &entry : spare) {
            if (entry.first == keysym) {
                input.keycode(entry.second, down);
                return;
            }
        }
        input.key(keysym, down);
    };
    // The pointer is placed once and stays put, so one pair of expected coordinates serves all the
    // rows.
    input.moveToContent(10, 20);

    Script script;
    for (const Case &c : cases) {
        // One variable shared by the steps of all rows. It is static because the wait below
        // captures nothing and could not read an automatic variable; each row's first step sets it
        // anew.
        static size_t downs;
        script.act([&input, &c, press] {
            // Counted before the press, so the wait ends on this row's key-down and not on one
            // left by an earlier row.
            downs = static_cast<size_t>(countOf("key"));
            if (c.modifier != 0)
                input.key(c.modifier, true);
            press(c.keysym, true);
        });
        // More than before, not exactly one more: a key held long enough repeats, and the count
        // may have moved on by two or more when it is looked at.
        script.waitFor("the key-down", [] { return static_cast<size_t>(countOf("key")) > downs; });
        script.act([&input, &c, press] {
            const Call *down = lastOf("key");
            EXPECT_EQ(down->a, c.code) << "keysym 0x" << std::hex << c.keysym;
            // Keyboard callbacks get window coordinates: y counts upward.
            EXPECT_EQ(down->b, 10);
            // The content is 400 high and the pointer lies 20 below its top, so y counted upward
            // is 400 - 20 = 380.
            EXPECT_EQ(down->c, 380);
            EXPECT_EQ(glutKeyIsDown(c.code), 1) << "code " << int(c.code);
            // The key goes up before its modifier, so it is released under the same state it was
            // pressed in. The reverse order has a test of its own further down.
            press(c.keysym, false);
            if (c.modifier != 0)
                input.key(c.modifier, false);
        });
        // From the second row on, an older key-up is already recorded, so finding one proves
        // nothing. The latest record must be a key-up: this row's key-down was added after the
        // older ones. The null check comes first so that back() is not called on an empty list.
        script.waitFor("the key-up", [] { return lastOf("keyup") != nullptr && sCalls.back().what == "keyup"; });
        script.act([&c] {
            EXPECT_EQ(lastOf("keyup")->a, c.code);
            EXPECT_EQ(glutKeyIsDown(c.code), 0) << "code " << int(c.code);
        });
    }
    // The steps hold references to input and to the rows, so the script has to finish inside this
    // function.
    runScript(script, 20);
}

}  // namespace

TEST(FenestraKeys, KeysDeliverTheirCodesDownAndUp) { runIsolated(expectKeyCodes); }

// Xlib's text for a key is in the program's locale; the bytes must not be.
TEST(FenestraKeys, KeysDeliverTheSameCodesInAUtf8Locale)
{
    runIsolated([] {
        // Copied into a string because the pointer setlocale returns may be overwritten by the
        // next call, and the name is needed again at the end.
        const std::string before = setlocale(LC_ALL, nullptr);
        // A failed ASSERT returns from this lambda only, so without the locale the table is not
        // run at all.
        ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr) << "no C.UTF-8 locale";
        // The accented rows matter here: é is the two bytes C3 A9 in UTF-8, yet the callback must
        // still get the single byte 0x8E.
        expectKeyCodes();
        setlocale(LC_ALL, before.c_str());
    });
}

// A dead key delivers 0, the key after it the composed character's byte; a key
// that completes no sequence delivers itself. Its release delivers what its press did.
TEST(FenestraKeys, DeadKeysComposeWithTheNextKeyInTheLocalesTable)
{
    struct Case {
        KeySym dead;
        KeySym modifier;  // held around the dead key, or 0
        KeySym next;
        unsigned char code;
    };
    struct Layout {
        const char *name;
        std::vector<Case> cases;
    };
    const Layout layouts[] = {
        {"fr",
         {{XK_dead_circumflex, 0, XK_e, 0x90},                                              // ê
          {XK_dead_diaeresis, XK_Shift_L, XK_e, 0x91},                                      // ë
          {XK_dead_circumflex, 0, XK_o, 0x99},                                              // ô
          {XK_dead_circumflex, 0, XK_q, 'q'}}},                                             // no ^q: the q itself
        {"de", {{XK_dead_acute, 0, XK_e, 0x8E}, {XK_dead_grave, XK_Shift_L, XK_a, 0x88}}},  // é, à
    };
    for (const Layout &layout : layouts) {
        runIsolated([&layout] {
            setenv("LC_ALL", "C.UTF-8", 1);
            setLayout(layout.name);
            openWindow();
            XInput input;
            Script script;
            for (const Case &c : layout.cases) {
                static size_t before;
                script.act([&input, &c] {
                    before = sCalls.size();
                    if (c.modifier != 0)
                        input.key(c.modifier, true);
                    input.tap(c.dead);
                    if (c.modifier != 0)
                        input.key(c.modifier, false);
                    input.tap(c.next);
                });
                script.waitFor("both keys' releases", [] {
                    size_t ups = 0;
                    for (size_t i = before; i < sCalls.size(); ++i)
                        ups += sCalls[i].what == "keyup" ? 1 : 0;
                    return ups == 2;
                });
                script.act([&c] {
                    std::vector<int> downs, ups;
                    for (size_t i = before; i < sCalls.size(); ++i)
                        (sCalls[i].what == "key" ? downs : ups).push_back(sCalls[i].a);
                    EXPECT_EQ(downs, (std::vector<int>{0, c.code})) << "dead keysym 0x" << std::hex << c.dead;
                    EXPECT_EQ(ups, (std::vector<int>{0, c.code})) << "dead keysym 0x" << std::hex << c.dead;
                    EXPECT_EQ(glutKeyIsDown(c.code), 0);
                });
            }
            runScript(script, 20);
            setLayout("us");
        });
        setLayout("us");
    }
}

TEST(FenestraKeys, AKeyUpWithoutCallbackOnlyClearsTheKeymap)
{
    runIsolated([] {
        openWindow();
        // Cleared after openWindow, so that the recorder's key-up callback is gone by the time the
        // key is released.
        gKeyUp = nullptr;
        XInput input;
        Script script;
        script.act([&input] { input.key(XK_b, true); });
        script.waitFor("the key-down", [] { return countOf("key") == 1; });
        script.act([&input] {
            // The table is read directly, at the index of the delivered byte, to show the entry
            // was set before its clearing is tested.
            EXPECT_EQ(gKeymap[static_cast<unsigned char>('b')], 1);
            input.key(XK_b, false);
        });
        // With no callback to record the key-up, the cleared entry is the one sign that it
        // arrived.
        script.waitFor("the keymap to clear", [] { return gKeymap[static_cast<unsigned char>('b')] == 0; });
        runScript(script);
        EXPECT_EQ(countOf("keyup"), 0);
        EXPECT_EQ(countOf("key"), 1);
    });
}

TEST(FenestraKeys, HoldingAKeyRepeatsKeyDownsWithoutKeyUps)
{
    runIsolated([] {
        openWindow();
        XInput input;
        // The first repeat comes after 100 ms and the next ones every 20 ms, so the third key-down
        // is due about 120 ms after the press.
        XkbSetAutoRepeatRate(input.display(), XkbUseCoreKbd, 100, 20);
        // Waits until the server has handled the new rate, so that the press below already repeats
        // at it.
        XSync(input.display(), False);
        Script script;
        script.act([&input] { input.key(XK_c, true); });
        // At least three, since further repeats can arrive before the next step lets go of the
        // key.
        script.waitFor("three key-downs", [] { return countOf("key") >= 3; });
        script.act([&input] { input.key(XK_c, false); });
        script.waitFor("the key-up", [] { return countOf("keyup") == 1; });
        runScript(script);
        // X by default sends a release with each repeat as well. One key-up in total, and that one
        // last, shows that none of those got through to the callback.
        EXPECT_EQ(countOf("keyup"), 1);
        EXPECT_EQ(sCalls.back().what, "keyup");  // no key-up between the repeats
        for (const Call &call : sCalls) {
            if (call.what == "key") {
                EXPECT_EQ(call.a, 'c');
            }
        }
    });
}

TEST(FenestraKeys, ModifierPseudoKeysFollowTheLiveState)
{
    struct Case {
        KeySym keysym;
        unsigned char pseudoKey;
    };
    const Case cases[] = {{XK_Shift_L, 19}, {XK_Control_L, 20}, {XK_Alt_L, 21}};
    for (const Case &c : cases) {
        // Each modifier gets a run of its own, so the counts at the end start from nothing.
        runIsolated([&c] {
            openWindow();
            XInput input;
            EXPECT_EQ(glutKeyIsDown(c.pseudoKey), 0);
            // No loop runs between the press and the checks, so the answer has to come from the
            // modifier state as it is now and not from events already dispatched.
            input.key(c.keysym, true);
            EXPECT_EQ(glutKeyIsDown(c.pseudoKey), 1);
            // Holding one modifier must not make the other two read as down.
            for (unsigned char other : {19, 20, 21}) {
                if (other != c.pseudoKey) {
                    EXPECT_EQ(glutKeyIsDown(other), 0);
                }
            }
            input.key(c.keysym, false);
            EXPECT_EQ(glutKeyIsDown(c.pseudoKey), 0);
            // The modifier alone reached no callback and no keymap entry.
            input.tap(XK_x);
            Script script;
            // Events come in order, so once the key-up of x is recorded, those of the modifier
            // have been handled too. A single key-down at that point means the modifier sent none.
            script.waitFor("the x", [] { return countOf("keyup") == 1; });
            runScript(script);
            EXPECT_EQ(countOf("key"), 1);
            EXPECT_EQ(lastOf("key")->a, 'x');
            // The pseudo key is answered without a table entry: glutKeyIsDown said 1 above, while
            // the table stays 0 at that index.
            EXPECT_EQ(gKeymap[c.pseudoKey], 0);
        });
    }
}

TEST(FenestraMouse, PressDragReleaseAndMoveReportViewCoordinates)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Script script;
        script.act([&] {
            // Before the first motion is dispatched both coordinates read 0, which is also why the
            // move goes to a point where neither is 0.
            EXPECT_EQ(glutGet(FENESTRA_MOUSE_X), 0);
            EXPECT_EQ(glutGet(FENESTRA_MOUSE_Y), 0);
            input.moveToContent(10, 20);
        });
        // Waits for the exact point, so that a motion recorded for another place does not end the
        // step early.
        script.waitFor("the passive move", [] {
            const Call *move = lastOf("move");
            return move != nullptr && move->a == 10 && move->b == 20;
        });
        script.act([&] {
            // Two directions meet here. The move callback got y = 20, counted down from the top,
            // while gMousePosition and glutGet give 400 - 20 = 380, counted up from the bottom.
            EXPECT_EQ(gMousePosition.x, 10.0);
            EXPECT_EQ(gMousePosition.y, 380.0);  // window coordinates, upward
            EXPECT_EQ(glutGet(FENESTRA_MOUSE_X), 10);
            EXPECT_EQ(glutGet(FENESTRA_MOUSE_Y), 380);
            input.button(1, true);
        });
        script.waitFor("the press", [] { return countOf("mouse") == 1; });
        script.act([&] {
            const Call *press = lastOf("mouse");
            // X's button 1 arrives as button 0. The second value is the state: 0 for a press and 1
            // for a release.
            EXPECT_EQ(press->a, 0);
            EXPECT_EQ(press->b, 0);
            EXPECT_EQ(press->c, 10);
            EXPECT_EQ(press->d, 20);
            EXPECT_EQ(glutMouseIsDown(0), 1);
            input.moveToContent(50, 60);
        });
        script.waitFor("the drag", [] { return countOf("drag") >= 1; });
        script.act([&] {
            const Call *drag = lastOf("drag");
            EXPECT_EQ(drag->a, 50);
            EXPECT_EQ(drag->b, 60);
            // The pointer is now at 60 from the top, which would be 340 if a drag updated the
            // stored position. It must still be the 380 of the last move without a button.
            EXPECT_EQ(gMousePosition.y, 380.0);  // dragging leaves it
            input.button(1, false);
        });
        script.waitFor("the release", [] { return countOf("mouse") == 2; });
        script.act([&] {
            const Call *release = lastOf("mouse");
            EXPECT_EQ(release->b, 1);
            EXPECT_EQ(release->c, 50);
            EXPECT_EQ(release->d, 60);
            EXPECT_EQ(glutMouseIsDown(0), 0);
            // With the left button up again, none of the others may read as down. The two checks
            // after the loop ask for numbers past its range, which must give 0 as well.
            for (unsigned char button = 1; button < 10; ++button)
                EXPECT_EQ(glutMouseIsDown(button), 0);
            EXPECT_EQ(glutMouseIsDown(10), 0);
            EXPECT_EQ(glutMouseIsDown(255), 0);
            // The corners of the content area.
            input.moveToContent(0, 0);
            input.button(1, true);
            input.button(1, false);
            input.moveToContent(0, 399);
            input.button(1, true);
            input.button(1, false);
        });
        // Two calls from the drag's press and release, and two for each of the two corner clicks,
        // make six.
        script.waitFor("the corner clicks", [] { return countOf("mouse") == 6; });
        runScript(script);
        std::vector<Call> clicks;
        for (const Call &call : sCalls)
            if (call.what == "mouse")
                clicks.push_back(call);
        ASSERT_EQ(clicks.size(), 6u);
        // Records 2 and 3 are the press and release in the top left corner, 4 and 5 those in the
        // bottom left. The last row of a content area 400 high is 399.
        EXPECT_EQ(clicks[2].c, 0);
        EXPECT_EQ(clicks[2].d, 0);
        EXPECT_EQ(clicks[3].b, 1);
        EXPECT_EQ(clicks[3].d, 0);
        EXPECT_EQ(clicks[4].d, 399);
        // The moves to the corners were made with the button up, so they count as moves and add no
        // drag.
        EXPECT_EQ(countOf("drag"), 1);
    });
}

TEST(FenestraKeys, MacOSRomanTableAgreesWithIconv)
{
    // The byte order is named in the target so that iconv writes no byte order mark, which would
    // take up the four bytes meant for the character.
    iconv_t converter = iconv_open("UTF-32LE", "MACINTOSH");
    // iconv_open reports failure as -1 cast to its handle type, not as null. A system without this
    // encoding skips the test instead of failing it.
    if (converter == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "iconv has no MACINTOSH encoding here";
    // Starts at the space and leaves out 0x7F, so control codes are not compared.
    for (unsigned byte = 0x20; byte < 0x100; ++byte) {
        if (byte == 0x7F)
            continue;
        char in[1] = {static_cast<char>(byte)};
        uint32_t codePoint = 0;
        char *inPointer = in;
        char *outPointer = reinterpret_cast<char *>(&codePoint);
        // Room for one code point exactly. iconv advances the pointers and lowers the counts it is
        // given, so all four are set up afresh for each byte.
        size_t inLeft = 1, outLeft = 4;
        ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<size_t>(-1));
        // glibc differs from Apple's table on two bytes: the increment sign
        // (Greek capital delta there) and the Apple logo (another private code).
        if (byte == 0xC6)
            codePoint = 0x2206;
        if (byte == 0xF0)
            codePoint = 0xF8FF;
        unsigned char back = 0;
        // First direction: the code point iconv gave for this byte must lead back to the same
        // byte.
        ASSERT_TRUE(fenestra::macOSRomanFromUnicode(codePoint, &back)) << std::hex << codePoint;
        EXPECT_EQ(back, byte);
        char text[2] = {static_cast<char>(byte), 0};
        // Second direction: the byte goes to UTF-8, is decoded by hand below and must give the
        // same code point.
        std::string utf8 = fenestra::utf8FromMacOSRoman(text);
        char32_t decoded = 0;
        // The first byte tells the length: below 0x80 one byte, below 0xE0 two, otherwise three.
        // Four are not needed, as the highest code point here is 0xF8FF. For é the bytes C3 A9
        // give (3 << 6) | 0x29 = 0xE9.
        unsigned char lead = static_cast<unsigned char>(utf8[0]);
        if (lead < 0x80)
            decoded = lead;
        else if (lead < 0xE0)
            decoded = ((lead & 0x1F) << 6) | (utf8[1] & 0x3F);
        else
            decoded = ((lead & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
        EXPECT_EQ(static_cast<uint32_t>(decoded), codePoint) << "byte " << std::hex << byte;
    }
    iconv_close(converter);
    unsigned char byte;
    // It looks like the increment sign of byte 0xC6, but that one is 0x2206; the two must not be
    // taken for each other.
    EXPECT_FALSE(fenestra::macOSRomanFromUnicode(0x0394, &byte));  // Greek delta is not in it
    // Private codes are not accepted as a group: 0xF8FF has a byte, this one has none.
    EXPECT_FALSE(fenestra::macOSRomanFromUnicode(0xF704, &byte));  // a function key's character
}

TEST(FenestraKeys, KeysWithoutCharactersTranslateThroughTheTable)
{
    // These go straight to the lookup, with no window or server involved. Left and = each appear
    // twice, because the keypad's keysyms must give the same bytes as the main ones.
    const struct {
        KeySym keysym;
        unsigned char delivered;
    } cases[] = {
        {XK_F1, 1},      {XK_F2, 2},      {XK_F3, 3},    {XK_F4, 4},       {XK_F5, 5},      {XK_F6, 6},
        {XK_F7, 7},      {XK_F8, 100},    {XK_F9, 101},  {XK_F10, 109},    {XK_F11, 103},   {XK_F12, 111},
        {XK_Prior, 22},  {XK_Next, 23},   {XK_Home, 24}, {XK_End, 25},     {XK_Delete, 26}, {XK_Left, 28},
        {XK_Up, 29},     {XK_Right, 30},  {XK_Down, 31}, {XK_KP_Left, 28}, {XK_equal, 61},  {XK_KP_Equal, 61},
        {XK_Return, 13}, {XK_Escape, 27}, {XK_Print, 0},  // not in the table: the key's own number then
    };
    for (const auto &c : cases)
        EXPECT_EQ(plat::keyCodeForKeysym(c.keysym), c.delivered) << std::hex << c.keysym;
}

// Typing fast releases the modifier first (xdotool does too): the key-up
// still delivers, and clears, what the key-down delivered.
TEST(FenestraKeys, AKeyUpDeliversWhatItsKeyDownDeliveredInEitherReleaseOrder)
{
    struct Case {
        KeySym modifier, letter;
        unsigned char code;
        bool modifierFirst;
    };
    // With the modifier released first, z alone would translate to 'z' (122) although its key-down
    // delivered 'Z' (90). The key-up would then report the wrong byte and leave entry 90 set. With
    // Control the pair is 97 and 1.
    const Case cases[] = {
        {XK_Shift_L, XK_z, 'Z', true},
        {XK_Shift_L, XK_z, 'Z', false},
        {XK_Control_L, XK_a, 1, true},
        {XK_Control_L, XK_a, 1, false},
    };
    for (const Case &c : cases) {
        runIsolated([&c] {
            openWindow();
            XInput input;
            Script script;
            script.act([&] {
                input.key(c.modifier, true);
                input.key(c.letter, true);
            });
            script.waitFor("the key-down", [] { return countOf("key") == 1; });
            script.act([&] {
                EXPECT_EQ(lastOf("key")->a, c.code);
                EXPECT_EQ(glutKeyIsDown(c.code), 1);
                // The two conditions are mirror images. For a true row Shift goes up and then z,
                // for a false row z and then Shift; either way both are released.
                input.key(c.modifierFirst ? c.modifier : c.letter, false);
                input.key(c.modifierFirst ? c.letter : c.modifier, false);
            });
            script.waitFor("the key-up", [] { return countOf("keyup") == 1; });
            runScript(script);
            // Stops here if the count is wrong, because the next line reads through the pointer to
            // the last key-up.
            ASSERT_EQ(countOf("keyup"), 1);
            EXPECT_EQ(lastOf("keyup")->a, c.code) << "modifier released first: " << c.modifierFirst;
            // Looks at the whole table and not just the expected code, so an entry left under the
            // other form of the letter shows up too.
            for (int code = 0; code < 256; ++code)
                EXPECT_EQ(gKeymap[code], 0) << "code " << code << ", modifier released first: " << c.modifierFirst;
        });
    }
}

// A key held while the window loses the focus never sends its key-up here.
TEST(FenestraKeys, LosingTheFocusClearsTheKeysStillDown)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display *d = input.display();
        Script script;
        script.act([&] {
            // One key with a character and one without, since both kinds have to be cleared.
            input.key(XK_k, true);
            input.key(XK_Left, true);
        });
        script.waitFor("the key-downs", [] { return countOf("key") == 2; });
        script.act([d] {
            EXPECT_EQ(glutKeyIsDown('k'), 1);
            EXPECT_EQ(glutKeyIsDown(28), 1);
            // With the focus set to None the server discards keyboard events, so the releases
            // cannot reach the window.
            XSetInputFocus(d, None, RevertToNone, CurrentTime);
            XSync(d, False);
        });
        // No callback announces the clearing, so the state itself is polled.
        script.waitFor("the keys to clear", [] { return glutKeyIsDown('k') == 0 && glutKeyIsDown(28) == 0; });
        runScript(script);
        // Lets go of the keys once the loop has ended, so that the server is not left with them
        // held down.
        input.key(XK_k, false);
        input.key(XK_Left, false);
        EXPECT_EQ(countOf("keyup"), 0);
    });
}

namespace {

// A keysym and what it should deliver. The expected value is an int so that -1 stays apart from
// the byte values 0 to 255.
struct TypedCharacter {
    KeySym keysym;
    int expected;  // the byte delivered; -1: the key's own number
};

// Types each keysym on one spare keycode and checks what its key-down and
// key-up deliver.
void expectTypedCharacters(const std::vector<TypedCharacter> &cases)
{
    openWindow();
    XInput input;
    // Static, so the steps can use it without capturing it. The value is assigned on a line of its
    // own because a static's initialiser would run on the first call only.
    static KeyCode spare;
    // Takes the first row to find a free keycode, so the list must not be empty.
    spare = input.bindSpareKeycode(cases.front().keysym);
    // 0 is no valid keycode; it would mean that none could be bound.
    ASSERT_NE(spare, 0);
    Script script;
    for (const TypedCharacter &c : cases) {
        static size_t downs;
        script.act([&input, &c] {
            downs = static_cast<size_t>(countOf("key"));
            // Bound inside the step and not up front, since all rows share this one keycode. By
            // now the previous row's key-up has been recorded, so the key is not rebound while
            // held.
            input.bindKeycode(spare, c.keysym);
            input.keycode(spare, true);
        });
        script.waitFor("the key-down", [] { return static_cast<size_t>(countOf("key")) > downs; });
        script.act([&input, &c] {
            // For -1 the expected value is the keycode itself, known only once it has been bound.
            int expected = c.expected >= 0 ? c.expected : spare;
            EXPECT_EQ(lastOf("key")->a, expected) << "keysym 0x" << std::hex << c.keysym;
            input.keycode(spare, false);
        });
        script.waitFor("the key-up", [] { return sCalls.back().what == "keyup"; });
        script.act([&c] {
            int expected = c.expected >= 0 ? c.expected : spare;
            EXPECT_EQ(lastOf("keyup")->a, expected) << "keysym 0x" << std::hex << c.keysym;
        });
    }
    runScript(script, 40);
}

}  // namespace

// X names most of them by keysyms of its older character sets (oe, en dash,
// trade mark, pi, infinity, euro), and every one by its Unicode keysym.
TEST(FenestraKeys, EveryMacOSRomanCharacterBeyondAsciiDeliversItsByte)
{
    std::vector<TypedCharacter> cases;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const char text[2] = {static_cast<char>(byte), 0};
        const std::string utf8 = fenestra::utf8FromMacOSRoman(text);
        const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8.c_str());
        // Decodes two or three bytes only. The one-byte form cannot occur, as bytes from 0x80 up
        // stand for characters beyond ASCII.
        unsigned codePoint = p[0] < 0xE0 ? ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu)
                                         : ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        // Gives the older keysym where the character has one, and otherwise 0x01000000 plus the
        // code point. For é it is 0xE9, which differs from 0x010000E9, so that character is typed
        // both ways. Where the two are equal, the test keeps the added row from being a duplicate.
        KeySym named = xkb_utf32_to_keysym(codePoint);
        if (named != 0 && named != 0x01000000u + codePoint)
            cases.push_back({named, static_cast<int>(byte)});
        cases.push_back({0x01000000u + codePoint, static_cast<int>(byte)});
    }
    runIsolated([&cases] { expectTypedCharacters(cases); }, 60);
}

// Characters Mac OS Roman lacks deliver the key's number, as keys without
// characters in the table do.
TEST(FenestraKeys, CharactersMacOSRomanLacksDeliverTheKeysNumber)
{
    // The Greek delta is here because it resembles the increment sign, which does have a byte. The
    // emoji's code point, 0x1F30D, does not fit in 16 bits, so cutting it short would show.
    const std::vector<TypedCharacter> cases = {
        {XK_Cyrillic_a, -1},
        {0x0100044F, -1},  // Cyrillic ya as a Unicode keysym
        {0x0101F30D, -1},  // the globe emoji
        {XK_Greek_DELTA, -1},
    };
    runIsolated([&cases] { expectTypedCharacters(cases); });
}

// The middle button is GLUT's button 1: clicks, state and drags as the left's.
TEST(FenestraMouse, TheMiddleButtonIsButtonOneAndDrags)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Script script;
        script.act([&] {
            input.moveToContent(10, 20);
            // X numbers the middle button 2, while the callback and glutMouseIsDown call it 1.
            input.button(2, true);
        });
        script.waitFor("the press", [] { return countOf("mouse") == 1; });
        script.act([&] {
            EXPECT_EQ(glutMouseIsDown(1), 1);
            // The button must be stored under its own number and leave the left one's state alone.
            EXPECT_EQ(glutMouseIsDown(0), 0);
            input.moveToContent(50, 60);
        });
        script.waitFor("the drag", [] { return countOf("drag") == 1; });
        script.act([&] {
            EXPECT_EQ(glutMouseIsDown(1), 1);
            input.button(2, false);
        });
        script.waitFor("the release", [] { return countOf("mouse") == 2; });
        runScript(script);
        const std::vector<Call> clicks = callsOf("mouse");
        ASSERT_EQ(clicks.size(), 2u);
        EXPECT_EQ(clicks[0].a, 1);
        EXPECT_EQ(clicks[0].b, 0);
        EXPECT_EQ(clicks[0].c, 10);
        EXPECT_EQ(clicks[0].d, 20);
        EXPECT_EQ(clicks[1].a, 1);
        EXPECT_EQ(clicks[1].b, 1);
        EXPECT_EQ(clicks[1].c, 50);
        EXPECT_EQ(clicks[1].d, 60);
        EXPECT_EQ(lastOf("drag")->a, 50);
        EXPECT_EQ(lastOf("drag")->b, 60);
        EXPECT_EQ(glutMouseIsDown(1), 0);
        EXPECT_EQ(countOf("move"), 1);  // only the move before the press
    });
}

// Each notch is a press and a release of 3 to 6 where the pointer is, never
// held; back and forward (X's 8 and 9) reach nothing.
TEST(FenestraMouse, WheelNotchesAreClicksOfButtonsThreeToSix)
{
    runIsolated([] {
        openWindow();
        XInput input;
        // Each notch has its own point, two of them in corners, so a click reported at the place
        // of the notch before would fail.
        const struct {
            unsigned xButton;
            int button;
            int x, y;
        } notches[] = {{4, 3, 10, 20}, {5, 4, 399, 0}, {6, 5, 0, 399}, {7, 6, 200, 100}};
        Script script;
        // Static because the mouse callback is a plain function pointer, so the lambda given for
        // it can capture nothing.
        static bool heldSeen;
        heldSeen = false;
        // Replaces the recorder's callback but still records through it. The state is asked for
        // inside the callback, since a button held just between press and release would be missed
        // by a check after the loop.
        glutMouseFunc([](int button, int state, int x, int y) {
            recordMouse(button, state, x, y);
            for (unsigned char b = 2; b < 10; ++b)
                heldSeen = heldSeen || glutMouseIsDown(b) != 0;
        });
        script.act([&] {
            for (const auto &notch : notches) {
                input.moveToContent(notch.x, notch.y);
                input.button(notch.xButton, true);
                input.button(notch.xButton, false);
            }
            input.button(8, true);
            input.button(8, false);
            input.button(9, true);
            input.button(9, false);
            input.tap(XK_e);  // the end mark: it comes after every click
        });
        script.waitFor("the end mark", [] { return countOf("keyup") == 1; });
        runScript(script);
        const std::vector<Call> clicks = callsOf("mouse");
        // Four notches with two calls each. Anything sent for buttons 8 and 9 would raise the
        // count.
        ASSERT_EQ(clicks.size(), 8u);
        for (size_t i = 0; i < 4; ++i) {
            for (size_t k = 0; k < 2; ++k) {
                // The calls come in pairs, so the release of the third notch is at 2 * 2 + 1 = 5.
                const Call &call = clicks[i * 2 + k];
                EXPECT_EQ(call.a, notches[i].button);
                EXPECT_EQ(call.b, static_cast<int>(k));  // the press, then the release
                EXPECT_EQ(call.c, notches[i].x);
                EXPECT_EQ(call.d, notches[i].y);
            }
        }
        EXPECT_FALSE(heldSeen);
        EXPECT_EQ(countOf("drag"), 0);
    });
}

int main(int argc, char **argv) { return fenestra_test::runWindowTests(argc, argv); }
