// The input explorer: the lines it prints for keys, modifiers, buttons and
// pointer moves, its queries before and after the loop, and its two ways out.
#include "example_fixture.h"

namespace {

const Pixel kIdle = {38, 38, 51};           // clear colour (0.15, 0.15, 0.2)
const Pixel kButtonHeld = {140, 140, 153};  // (0.55, 0.55, 0.6)

class InputExplorer : public ExampleTest {
protected:
    void startExplorer()
    {
        start(EXAMPLE_INPUT_EXPLORER, "Input explorer", {},
              [](const WindowPixels &frame) { return frame.width > 0 && near(pixelAt(frame, 0, 0), kIdle); });
    }

    void expectLine(const std::string &text)
    {
        EXPECT_TRUE(waitForOutput(text)) << "no \"" << text << "\" in\n" << output();
    }
};

TEST_F(InputExplorer, PrintsTheCodeEachKeyDelivers)
{
    ASSERT_NO_FATAL_FAILURE(startExplorer());
    const struct {
        KeySym key;
        std::string down;
    } keys[] = {
        {XK_a, "key down  97 'a'"},
        {XK_space, "key down  32 ' '"},
        {XK_Return, "key down  13 (Return or Control+M)"},
        {XK_Left, "key down  28 (Left)"},
        {XK_Down, "key down  31 (Down)"},
        {XK_F1, "key down   1 (F1 or Control+A)"},
        {XK_F8, "key down 100 'd'"},  // F8 delivers the code of d
        {XK_Home, "key down  24 (Home or Control+X)"},
    };
    for (const auto &key : keys) {
        pressKey(key.key);
        expectLine(key.down);
    }
    expectLine("key up    97 'a'");
    quitWithEscape();
    expectLine("key down  27 (Escape)");
}

// The modifiers come from the keyboard as it is when the callback runs, so
// they are held until the line is out.
TEST_F(InputExplorer, KeysNameTheModifiersHeldWithThem)
{
    ASSERT_NO_FATAL_FAILURE(startExplorer());
    setKey(XK_Shift_L, true);
    pressKey(XK_a);
    expectLine("key down  65 'A'");
    setKey(XK_Shift_L, false);
    EXPECT_NE(output().find(" with Shift\n"), std::string::npos) << output();

    // Control with a letter delivers a control code, the same as some special keys.
    setKey(XK_Control_L, true);
    pressKey(XK_g);
    expectLine("key down   7 (F7 or Control+G)");
    setKey(XK_Control_L, false);
    EXPECT_NE(output().find(" with Control\n"), std::string::npos) << output();

    pressKey(XK_b);
    ASSERT_TRUE(waitForOutput("key up    98 'b'")) << output();
    const std::string last = output().substr(output().rfind("key down  98 'b'"));
    EXPECT_EQ(last.find(" with "), std::string::npos) << last;
    quitWithEscape();
}

TEST_F(InputExplorer, GPrintsTheQueriesAndTheyShowTheStopAfterTheLoop)
{
    ASSERT_NO_FATAL_FAILURE(startExplorer());
    expectLine("glutGet(GLUT_WINDOW_WIDTH) = 400\nglutGet(GLUT_WINDOW_HEIGHT) = 400\n");
    const size_t before = output().size();
    pressKey(XK_g);
    EXPECT_TRUE(waitFor([&] {
        return output().find("glutKeyIsDown: Shift 0, Control 0, Alt 0", before) != std::string::npos;
    })) << output();
    EXPECT_EQ(output().find("glutGet(FENESTRA_STOP_REQUESTED) = 1"), std::string::npos);
    quitWithEscape();
    expectLine("glutMainLoop returned\n");
    expectLine("glutGet(FENESTRA_STOP_REQUESTED) = 1");
}

TEST_F(InputExplorer, PrintsButtonsAndMovesAndLightensWhileTheButtonIsHeld)
{
    ASSERT_NO_FATAL_FAILURE(startExplorer());
    movePointer(50, 60);
    expectLine("move to 50,60");
    setButton(true);
    expectLine("mouse button 0 down at 50,60");
    EXPECT_TRUE(waitFor([&] { return near(pixelAt(grab(), 200, 200), kButtonHeld); })) << "no lighter colour";
    movePointer(70, 90);
    expectLine("drag to 70,90");
    setButton(false);
    expectLine("mouse button 0 up at 70,90");
    EXPECT_TRUE(waitFor([&] { return near(pixelAt(grab(), 200, 200), kIdle); })) << "not back to the idle colour";
    // The mouse queries hold the last move without a button, in window
    // coordinates with y upward: 400 - 60.
    pressKey(XK_g);
    expectLine("glutGet(FENESTRA_MOUSE_X) = 50\nglutGet(FENESTRA_MOUSE_Y) = 340\n");
    quitWithEscape();
}

TEST_F(InputExplorer, ClosingTheWindowEndsWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(startExplorer());
    expectLine("reshape to 400 x 400");
    requestClose(display_, window_);
    EXPECT_EQ(waitForExit(), 0);
    expectLine("glutMainLoop returned");
}

}  // namespace
