// The application menu: its commands, the popup, key equivalents, closing.
#include <gtest/gtest.h>

#include "recorder.h"

#include "internal.h"
#include "platform/x11_test_hooks.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/keysym.h>

using namespace fenestra_test;

TEST(FenestraMenu, TheMiniMenuHoldsItsFourCommands)
{
    runIsolated([] {
        glutInit(nullptr, nullptr);
        plat::PlatMenu *mainMenu = fenestra::NSApp->mainMenu();
        ASSERT_NE(mainMenu, nullptr);
        ASSERT_EQ(mainMenu->items().size(), 1u);
        plat::PlatMenu *mini = mainMenu->items()[0]->submenu();
        ASSERT_NE(mini, nullptr);
        EXPECT_EQ(mini->title(), "The MiniMenu");
        const char *titles[] = {"Hide", "Hide others", "Show all", "Quit"};
        const unsigned long masks[] = {0x100000, 0x180000, 0x140000, 0x100000};
        ASSERT_EQ(mini->items().size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(mini->items()[i]->title(), titles[i]);
            EXPECT_EQ(mini->items()[i]->keyEquivalentModifierMask(), masks[i]);
            EXPECT_EQ(mini->items()[i]->keyEquivalent(), i == 3 ? "q" : "h");
        }
    });
}

namespace {

// Opens the popup with a right click in the window and chooses Quit.
void quitFromThePopup(bool composited)
{
    openWindow();
    XInput input;
    Display *d = input.display();
    if (composited) {
        // As on a composited desktop: every top-level window draws off screen,
        // so the popup's closing exposes nothing of the view.
        int event, error;
        ASSERT_TRUE(XCompositeQueryExtension(d, &event, &error)) << "no Composite extension";
        XCompositeRedirectSubwindows(d, DefaultRootWindow(d), CompositeRedirectAutomatic);
        XSync(d, False);
    }
    Script script;
    script.act([&] {
        input.moveToContent(100, 100);
        input.button(3, true);
        input.button(3, false);
    });
    script.waitFor("the popup", [] { return plat::platformPopupMenuIsOpen(); });
    script.act([&] {
        Window popup = plat::platformPopupMenuWindow();
        XWindowAttributes attributes;
        XGetWindowAttributes(d, popup, &attributes);
        Window child;
        int x, y;
        XTranslateCoordinates(d, popup, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        int itemHeight = attributes.height / 4;
        input.moveTo(x + attributes.width / 2, y + itemHeight * 3 + itemHeight / 2);
        input.button(1, true);
        input.button(1, false);
    });
    script.waitFor("the loop to stop", [] { return false; });
    runScript(script, 5);
    EXPECT_FALSE(script.timedOut());
    EXPECT_EQ(gRunning, 0);
    EXPECT_FALSE(plat::platformPopupMenuIsOpen());
    EXPECT_EQ(countOf("mouse"), 0);  // the menu's clicks are not the view's
}

}  // namespace

TEST(FenestraMenu, QuitFromThePopupEndsTheLoop)
{
    runIsolated([] { quitFromThePopup(false); });
}

// Nothing but the choice itself may have to end the loop.
TEST(FenestraMenu, QuitFromThePopupEndsTheLoopWhenItsClosingExposesNothing)
{
    runIsolated([] { quitFromThePopup(true); });
}

TEST(FenestraMenu, ControlQEndsTheLoopBeforeTheKeyReachesTheView)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Script script;
        script.act([&] {
            input.key(XK_Control_L, true);
            input.key(XK_q, true);
        });
        script.waitFor("the loop to stop", [] { return false; });
        runScript(script, 5);
        input.key(XK_q, false);
        input.key(XK_Control_L, false);
        EXPECT_FALSE(script.timedOut());
        EXPECT_EQ(gRunning, 0);
        EXPECT_EQ(countOf("key"), 0);
    });
}

TEST(FenestraMenu, ClosingTheWindowEndsTheLoop)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display *d = input.display();
        Script script;
        script.act([d] { sendCloseRequest(d); });
        script.waitFor("the loop to stop", [] { return false; });
        runScript(script, 5);
        EXPECT_FALSE(script.timedOut());
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
        EXPECT_FALSE(windowMapped(d));
    });
}

TEST(FenestraMenu, HideUnmapsWithoutAManagerAndShowAllMapsAgain)
{
    runIsolated([] {
        openWindow();
        XInput input;
        Display *d = input.display();
        Script script;
        script.act([&] {
            // Hide others: nothing of another program's is ours to hide.
            input.key(XK_Control_L, true);
            input.key(XK_Alt_L, true);
            input.tap(XK_h);
            input.key(XK_Alt_L, false);
            input.key(XK_Control_L, false);
            input.tap(XK_z);
        });
        script.waitFor("the z after Ctrl+Alt+H", [] {
            const Call *up = lastOf("keyup");
            return up != nullptr && up->a == 'z';
        });
        script.act([&] {
            EXPECT_TRUE(windowMapped(d));
            input.key(XK_Control_L, true);
            input.tap(XK_h);
            input.key(XK_Control_L, false);
        });
        script.waitFor("the window to hide", [d] { return !windowMapped(d); });
        // Show all by its keys, though no window of ours has the focus now.
        script.act([&] { showAllByKeys(input); });
        script.waitFor("the window to show", [d] { return windowMapped(d); });
        runScript(script, 5);
        // The menu takes its key-downs; their key-ups still reach the view.
        ASSERT_EQ(countOf("key"), 1);
        EXPECT_EQ(lastOf("key")->a, 'z');
    });
}

// Another client destroys the window (xdotool windowclose does): the same end
// as closing it, with draws still asked for and no X error ending the process.
TEST(FenestraMenu, AWindowDestroyedByAnotherClientEndsTheLoopAsClosingDoes)
{
    runIsolated([] {
        openWindow();
        glutRepeatingTimer(1);
        XInput input;
        Display *d = input.display();
        Script script;
        script.waitFor("a few draws", [] { return sDisplayCalls >= 3; });
        script.act([d] {
            XDestroyWindow(d, fenestraXWindow());
            XSync(d, False);
        });
        script.waitFor("the loop to stop", [] { return false; });
        runScript(script, 5);
        EXPECT_FALSE(script.timedOut());
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
        // What a program may still call on its way out.
        glutPostRedisplay();
        glutSetWindowTitle("gone");
        glutFullScreen();
        glutExitFullScreen();
        glutWarpPointer(1, 1);
        glutHideCursor();
        glutShowCursor();
        syncLibraryConnection();
    });
}

// The key equivalents: the key and exactly the item's modifiers.
TEST(FenestraMenu, KeyEquivalentsMatchTheKeyAndExactlyTheModifiers)
{
    runIsolated([] {
        glutInit(nullptr, nullptr);
        const plat::PlatMenu *menu = fenestra::NSApp->mainMenu();
        const unsigned long command = plat::PlatModifierCommand, option = plat::PlatModifierOption,
                            control = plat::PlatModifierControl, shift = plat::PlatModifierShift;
        const struct {
            char key;
            unsigned long modifiers;
            const char *item;  // null: none
        } cases[] = {
            {'h', command, "Hide"},
            {'h', command | option, "Hide others"},
            {'h', command | control, "Show all"},
            {'q', command, "Quit"},
            {'q', command | shift, nullptr},  // one modifier too many
            {'q', 0, nullptr},
            {'h', option, nullptr},
            {'x', command, nullptr},
            {0, command, nullptr},         // a key with no ASCII character
            {'q', command | 0x1, "Quit"},  // bits no modifier names do not count
        };
        for (const auto &c : cases) {
            const plat::PlatMenuItem *item = fenestra::keyEquivalentItem(menu, c.key, c.modifiers);
            if (c.item == nullptr) {
                EXPECT_EQ(item, nullptr) << c.key << " " << std::hex << c.modifiers;
            } else {
                ASSERT_NE(item, nullptr) << c.key << " " << std::hex << c.modifiers;
                EXPECT_EQ(item->title(), c.item);
            }
        }
        EXPECT_EQ(fenestra::keyEquivalentItem(nullptr, 'q', command), nullptr);
    });
}

int main(int argc, char **argv) { return fenestra_test::runWindowTests(argc, argv); }
