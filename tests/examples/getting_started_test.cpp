// The five steps of docs/getting-started.md, each started as a reader starts
// it: what it draws, and for the last one, the turning, the mouse and the keys.
#include "example_fixture.h"

#include <chrono>
#include <thread>

namespace {

const Pixel kStep1Clear = {38, 89, 153};  // (0.15, 0.35, 0.6)
const Pixel kClear = {38, 38, 46};        // (0.15, 0.15, 0.18), the other steps' clear colour

bool isClear(Pixel p) { return near(p, kClear); }
bool isReddish(Pixel p) { return p.r > p.g + 60 && p.r > p.b + 60; }
bool isGreenish(Pixel p) { return p.g > p.r + 60 && p.g > p.b + 60; }
bool isBluish(Pixel p) { return p.b > p.r + 60 && p.b > p.g + 60; }
// The checker's two colours, each darker or lighter as the light falls.
bool isOrange(Pixel p) { return p.r > p.g + 30 && p.g > p.b + 30; }
bool isCream(Pixel p) { return p.r > 80 && p.r >= p.g && p.g > p.b && p.r < p.b + 60; }

long covered(const WindowPixels &frame)
{
    return countPixels(frame, [](Pixel p) { return !isClear(p); });
}

// Something other than the clear colour at the centre, the clear colour in the corners.
bool drawsInTheMiddle(const WindowPixels &frame)
{
    return frame.width > 0 && isClear(pixelAt(frame, 0, 0)) && isClear(pixelAt(frame, frame.width - 1, 0)) &&
           !isClear(pixelAt(frame, frame.width / 2, frame.height / 2));
}

class GettingStarted : public ExampleTest {
protected:
    // A frame other than `before` comes (waitForChange would wait for a turning picture to hold still).
    bool movesOnFrom(const WindowPixels &before)
    {
        return waitFor([&] {
            const WindowPixels frame = grab();
            return frame.width > 0 && frame.rgb != before.rgb;
        });
    }

    // Two frames a third of a second apart are the same.
    bool standsStill()
    {
        const WindowPixels before = grab();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return before.width > 0 && grab().rgb == before.rgb;
    }
};

TEST_F(GettingStarted, Step1FillsItsWindowWithTheClearColour)
{
    ASSERT_NO_FATAL_FAILURE(start(EXAMPLE_STEP1, "Step 1: a window", {}, [](const WindowPixels &frame) {
        return frame.width > 0 && near(pixelAt(frame, frame.width / 2, frame.height / 2), kStep1Clear);
    }));
    const WindowPixels frame = grab();
    ASSERT_EQ(frame.width, 400);
    ASSERT_EQ(frame.height, 300);
    EXPECT_EQ(countPixels(frame, [](Pixel p) { return near(p, kStep1Clear); }), 400L * 300);
    quitWithEscape();
}

TEST_F(GettingStarted, Step2DrawsATriangleWithAColourAtEachCorner)
{
    ASSERT_NO_FATAL_FAILURE(start(EXAMPLE_STEP2, "Step 2: a triangle", {}, drawsInTheMiddle));
    const WindowPixels frame = grab();
    ASSERT_EQ(frame.width, 400);
    ASSERT_EQ(frame.height, 300);
    // Corners at (40, 255), (360, 255) and (200, 30): a base of 320 and a height of 225 pixels.
    EXPECT_TRUE(isReddish(pixelAt(frame, 55, 250)));
    EXPECT_TRUE(isGreenish(pixelAt(frame, 345, 250)));
    EXPECT_TRUE(isBluish(pixelAt(frame, 200, 40)));
    EXPECT_NEAR(covered(frame), 320 * 225 / 2, 1500);
    EXPECT_TRUE(isClear(pixelAt(frame, 30, 40))) << "outside the triangle";
    EXPECT_EQ(errors(), "");
    quitWithEscape();
}

TEST_F(GettingStarted, Step3ShowsTheModelInItsMaterialsColours)
{
    ASSERT_NO_FATAL_FAILURE(start(EXAMPLE_STEP3, "Step 3: a model", {}, drawsInTheMiddle));
    const WindowPixels frame = grab();
    // Three faces show, one of each of the MTL file's materials.
    EXPECT_GT(countPixels(frame, isReddish), 5000);
    EXPECT_GT(countPixels(frame, isGreenish), 5000);
    EXPECT_GT(countPixels(frame, isBluish), 5000);
    EXPECT_EQ(errors(), "");
    quitWithEscape();
}

TEST_F(GettingStarted, Step4ShowsTheCheckerOfTheTextureFile)
{
    ASSERT_NO_FATAL_FAILURE(start(EXAMPLE_STEP4, "Step 4: a texture", {}, drawsInTheMiddle));
    const WindowPixels frame = grab();
    const long orange = countPixels(frame, isOrange), cream = countPixels(frame, isCream);
    // The checker's squares share the cube's faces about evenly.
    EXPECT_GT(orange, 15000);
    EXPECT_GT(cream, 15000);
    EXPECT_GT(orange + cream, covered(frame) * 9 / 10) << "most of the cube shows one of the two colours";
    EXPECT_EQ(errors(), "");
    quitWithEscape();
}

TEST_F(GettingStarted, Step5TurnsStopsOnSpaceAndFollowsTheMouse)
{
    ASSERT_NO_FATAL_FAILURE(start(EXAMPLE_STEP5, "Step 5: turning", {}, drawsInTheMiddle));
    const WindowPixels first = grab();
    EXPECT_GT(countPixels(first, isOrange), 10000);
    ASSERT_TRUE(movesOnFrom(first)) << "the cube does not turn by itself";

    pressKey(XK_space);
    ASSERT_TRUE(waitFor([&] { return standsStill(); })) << "space did not stop the turning";
    const WindowPixels still = grab();
    movePointer(150, 150);
    setButton(true);
    for (int x = 160; x <= 220; x += 10)
        movePointer(x, 150);
    setButton(false);
    const WindowPixels dragged = waitForChange(still);
    ASSERT_GT(dragged.width, 0) << "dragging changed nothing";
    // The drag's own frames may still be arriving on a slow renderer: a turning cube never stands still.
    EXPECT_TRUE(waitFor([&] { return standsStill(); })) << "a drag started the turning again";

    pressKey(XK_space);
    EXPECT_TRUE(movesOnFrom(grab())) << "a second space did not start the turning again";
    EXPECT_EQ(errors(), "");
    quitWithEscape();
}

}  // namespace
