// The model viewer: the cube's three materials, wireframe, zoom, turning by
// mouse, a model named by the user, and a model that is not there.
#include "example_fixture.h"

#include <fstream>

namespace {

const Pixel kBackground = {26, 26, 31};  // the clear colour (0.1, 0.1, 0.12)

bool isBackground(Pixel p) { return near(p, kBackground); }
bool isBrick(Pixel p) { return p.r > p.g + 60 && p.r > p.b + 60; }
bool isLeaf(Pixel p) { return p.g > p.r + 60 && p.g > p.b + 60; }
bool isSky(Pixel p) { return p.b > p.r + 60 && p.b > p.g + 60; }

bool showsTheCube(const WindowPixels &frame)
{
    return frame.width > 0 && isBackground(pixelAt(frame, 0, 0)) &&
           !isBackground(pixelAt(frame, frame.width / 2, frame.height / 2));
}

class ModelViewer : public ExampleTest {
protected:
    void startViewer(const std::vector<std::string> &arguments = {})
    {
        start(EXAMPLE_MODEL_VIEWER, "Model viewer", arguments, showsTheCube);
    }
};

TEST_F(ModelViewer, ShowsOneFaceOfEachMaterialOnTheClearColour)
{
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const WindowPixels frame = grab();
    ASSERT_EQ(frame.width, 400);
    for (Pixel corner :
         {pixelAt(frame, 0, 0), pixelAt(frame, 399, 0), pixelAt(frame, 0, 399), pixelAt(frame, 399, 399)})
        EXPECT_TRUE(isBackground(corner)) << corner.r << " " << corner.g << " " << corner.b;
    // Three faces show, each a few thousand pixels of its own material's hue.
    EXPECT_GT(countPixels(frame, isBrick), 5000);
    EXPECT_GT(countPixels(frame, isLeaf), 5000);
    EXPECT_GT(countPixels(frame, isSky), 5000);
    EXPECT_NE(output().find("three_materials.obj: 3 part(s)"), std::string::npos) << output();
    quitWithEscape();
}

TEST_F(ModelViewer, WKeySwitchesToWireframeAndBack)
{
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const WindowPixels solid = grab();
    pressKey(XK_w);
    const WindowPixels wireframe = waitForChange(solid);
    ASSERT_GT(wireframe.width, 0) << "w changed nothing";
    // Lines leave most of what the faces covered to the background, but not all of it.
    const long solidCover = countPixels(solid, [](Pixel p) { return !isBackground(p); });
    const long wireCover = countPixels(wireframe, [](Pixel p) { return !isBackground(p); });
    EXPECT_LT(wireCover, solidCover / 5);
    EXPECT_GT(wireCover, 300);
    pressKey(XK_w);
    EXPECT_TRUE(waitFor([&] { return grab().rgb == solid.rgb; })) << "a second w should bring the faces back";
    quitWithEscape();
}

TEST_F(ModelViewer, PlusComesCloserAndMinusGoesBack)
{
    ASSERT_NO_FATAL_FAILURE(startViewer());
    auto cover = [](const WindowPixels &frame) { return countPixels(frame, [](Pixel p) { return !isBackground(p); }); };
    const WindowPixels start = grab();
    pressKey(XK_plus);
    const WindowPixels closer = waitForChange(start);
    ASSERT_GT(closer.width, 0) << "+ changed nothing";
    EXPECT_GT(cover(closer), cover(start) * 5 / 4);
    pressKey(XK_minus);
    pressKey(XK_minus);
    // Each press may get a frame of its own: wait for the frame of the second.
    const bool farther = waitFor([&] {
        const WindowPixels frame = grab();
        return frame.width > 0 && cover(frame) < cover(start) * 4 / 5;
    });
    EXPECT_TRUE(farther) << "two - did not go back beyond the start";
    quitWithEscape();
}

TEST_F(ModelViewer, DraggingRightTurnsTheFrontFaceTowardsTheViewer)
{
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const WindowPixels before = grab();
    // The Sky face is at the front left, the Brick face at the right: turning
    // the front to the right shows more of Sky and less of Brick.
    movePointer(150, 200);
    setButton(true);
    for (int x = 160; x <= 210; x += 10)
        movePointer(x, 200);
    setButton(false);
    const WindowPixels after = waitForChange(before);
    ASSERT_GT(after.width, 0) << "dragging changed nothing";
    EXPECT_GT(countPixels(after, isSky), countPixels(before, isSky) + 2000);
    EXPECT_LT(countPixels(after, isBrick), countPixels(before, isBrick) - 2000);
    quitWithEscape();
}

TEST_F(ModelViewer, OpensAModelNamedRelativeToTheFolderItStartsIn)
{
    // One yellow triangle whose library lies beside it, not in the starting folder.
    std::filesystem::create_directories(scratch_ / "models");
    std::ofstream(scratch_ / "models" / "triangle.obj")
        << "mtllib triangle.mtl\nv -1 -1 0\nv 1 -1 0\nv 0 1 0\nusemtl Yellow\nf 1 2 3\n";
    std::ofstream(scratch_ / "models" / "triangle.mtl") << "newmtl Yellow\nKa 0.1 0.1 0\nKd 0.9 0.8 0.1\n";
    ASSERT_NO_FATAL_FAILURE(startViewer({"models/triangle.obj"}));
    const WindowPixels frame = grab();
    EXPECT_GT(countPixels(frame, [](Pixel p) { return p.r > 100 && p.g > 90 && p.b < 60; }), 2000);
    EXPECT_EQ(countPixels(frame, [](Pixel p) { return isBrick(p) || isLeaf(p) || isSky(p); }), 0);
    EXPECT_NE(output().find("triangle.obj: 1 part(s)"), std::string::npos) << output();
    quitWithEscape();
}

TEST_F(ModelViewer, AMissingModelIsReportedAndEndsWithStatusOne)
{
    ASSERT_NO_FATAL_FAILURE(launch(EXAMPLE_MODEL_VIEWER, {"no_such_model.obj"}));
    EXPECT_EQ(waitForExit(), 1);
    const std::string errors = this->errors();
    const std::string path = (scratch_ / "no_such_model.obj").string();
    EXPECT_NE(errors.find("File \"" + path + "\" could not be opened"), std::string::npos) << errors;
    EXPECT_NE(errors.find("model_viewer: nothing to show from " + path), std::string::npos) << errors;
}

}  // namespace
