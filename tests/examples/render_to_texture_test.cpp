// Render to texture: the edge pass over the FBO's picture, the plain picture
// through the same FBO, and both following a resized window.
#include "example_fixture.h"

namespace {

const Pixel kBlack = {0, 0, 0};
const Pixel kClearColour = {26, 26, 31};  // (0.1, 0.1, 0.12), seen through the FBO in the plain picture

bool isWhiteish(Pixel p) { return p.r > 128 && p.g > 128 && p.b > 128; }
bool isSky(Pixel p) { return p.b > p.r + 60 && p.b > p.g + 60; }

// Edges: black everywhere but on a few thousand pixels of outline.
bool showsEdges(const WindowPixels &frame)
{
    if (frame.width == 0)
        return false;
    const long white = countPixels(frame, isWhiteish);
    return near(pixelAt(frame, 0, 0), kBlack) && near(pixelAt(frame, frame.width / 2, frame.height / 2), kBlack) &&
           white > 500 && white < 20000;
}

class RenderToTexture : public ExampleTest {};

TEST_F(RenderToTexture, ShowsEdgesAndEShowsThePlainPicture)
{
    ASSERT_NO_FATAL_FAILURE(start(EXAMPLE_RENDER_TO_TEXTURE, "Render to texture", {}, showsEdges));
    const WindowPixels edges = grab();
    EXPECT_NE(errors().find("Framebuffer object"), std::string::npos) << errors();
    EXPECT_EQ(errors().find("GL error"), std::string::npos) << errors();
    EXPECT_EQ(errors().find("Framebuffer not complete"), std::string::npos) << errors();

    pressKey(XK_e);
    const WindowPixels plain = waitForChange(edges);
    ASSERT_GT(plain.width, 0) << "e changed nothing";
    EXPECT_TRUE(near(pixelAt(plain, 0, 0), kClearColour));
    EXPECT_TRUE(near(pixelAt(plain, 399, 399), kClearColour));
    EXPECT_GT(countPixels(plain, isSky), 5000);
    // Wherever the plain picture is one flat colour, its edges are black.
    for (int y = 1; y < 399; y += 9)
        for (int x = 1; x < 399; x += 9) {
            bool flat = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    flat = flat && near(pixelAt(plain, x + dx, y + dy), pixelAt(plain, x, y), 0);
            if (flat) {
                ASSERT_TRUE(near(pixelAt(edges, x, y), kBlack)) << "at " << x << "," << y;
            }
        }

    pressKey(XK_e);
    EXPECT_TRUE(waitFor([&] { return grab().rgb == edges.rgb; })) << "a second e should bring the edges back";
    quitWithEscape();
}

TEST_F(RenderToTexture, BothPassesFollowAResizedWindow)
{
    ASSERT_NO_FATAL_FAILURE(start(EXAMPLE_RENDER_TO_TEXTURE, "Render to texture", {}, showsEdges));
    pressKey(XK_e);
    resizeWindow(600, 300);
    // The picture is centred in the new window: the FBO was made again at the
    // new size and the window's viewport was given back after the first pass.
    ASSERT_TRUE(waitFor([&] {
        const WindowPixels frame = grab();
        return frame.width == 600 && frame.height == 300 && near(pixelAt(frame, 0, 0), kClearColour) &&
               near(pixelAt(frame, 599, 299), kClearColour) && !near(pixelAt(frame, 300, 150), kClearColour);
    })) << output();
    const WindowPixels frame = waitForChange(WindowPixels());
    long left = 600, right = -1;
    for (int x = 0; x < 600; ++x)
        if (!near(pixelAt(frame, x, 150), kClearColour)) {
            left = std::min(left, long(x));
            right = x;
        }
    EXPECT_NEAR((left + right) / 2.0, 300, 40) << left << " to " << right;
    EXPECT_LT(right - left, 300) << "the cube should keep its shape, not be stretched across";
    quitWithEscape();
}

}  // namespace
