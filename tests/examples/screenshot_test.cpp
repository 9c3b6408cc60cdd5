// The screenshot key: the TGA file it writes, where it goes, and what
// happens when it cannot be written.
#include "example_fixture.h"

#include "pictor/Pictor.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// The ramp: red grows to the right, green upward.
bool showsTheRamp(const WindowPixels &frame)
{
    if (frame.width == 0)
        return false;
    const Pixel topLeft = pixelAt(frame, 0, 0), bottomRight = pixelAt(frame, frame.width - 1, frame.height - 1);
    return topLeft.r < 10 && topLeft.g > 245 && bottomRight.r > 245 && bottomRight.g < 10;
}

class Screenshot : public ExampleTest {
protected:
    void startScreenshot(const std::vector<std::string> &arguments = {})
    {
        start(EXAMPLE_SCREENSHOT, "Screenshot", arguments, showsTheRamp);
    }

    // Presses s and waits for Pictor's report of the save.
    void saveAndExpect(int result)
    {
        pressKey(XK_s);
        const std::string report = "SaveDataToTGA returned " + std::to_string(result);
        EXPECT_TRUE(waitForOutput(report)) << output();
    }

    // The file as a TGA reader sees it, compared pixel by pixel with the window.
    void expectFileShowsTheWindow(const fs::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_EQ(bytes.size(), 18u + 400 * 400 * 3) << file;
        EXPECT_EQ(bytes[2], 2) << "an uncompressed true-colour image";
        EXPECT_EQ(bytes[16], 24) << "bits per pixel";

        TextureData image{};
        ASSERT_EQ(PictorTextureData(file.c_str(), &image), 1);
        const WindowPixels window = grab();
        ASSERT_EQ(int(image.width), window.width);
        ASSERT_EQ(int(image.height), window.height);
        ASSERT_EQ(image.bpp, 24u);
        // Pictor's rows run from the bottom up, the window's from the top down.
        long differing = 0;
        for (int row = 0; row < window.height; ++row)
            for (int x = 0; x < window.width; ++x) {
                const GLubyte *p = &image.imageData[(size_t(row) * image.width + x) * 3];
                differing += near({p[0], p[1], p[2]}, pixelAt(window, x, window.height - 1 - row), 0) ? 0 : 1;
            }
        std::free(image.imageData);
        EXPECT_EQ(differing, 0);
    }
};

TEST_F(Screenshot, SWritesTheWindowToTheNamedFile)
{
    ASSERT_NO_FATAL_FAILURE(startScreenshot({"shot.tga"}));
    saveAndExpect(0);
    // A relative name is taken in the folder the program was started from.
    ASSERT_NO_FATAL_FAILURE(expectFileShowsTheWindow(scratch_ / "shot.tga"));
    EXPECT_NE(output().find("saving the window to " + (scratch_ / "shot.tga").string()), std::string::npos) << output();
    quitWithEscape();
}

TEST_F(Screenshot, WithoutANameItWritesScreenshotTgaAndOverwritesItOnEachPress)
{
    ASSERT_NO_FATAL_FAILURE(startScreenshot());
    const fs::path file = scratch_ / "screenshot.tga";
    saveAndExpect(0);
    ASSERT_TRUE(fs::exists(file));
    fs::resize_file(file, 10);
    pressKey(XK_s);
    EXPECT_TRUE(waitFor([&] { return fs::file_size(file) == 18u + 400 * 400 * 3; }))
        << "the second press wrote nothing";
    ASSERT_NO_FATAL_FAILURE(expectFileShowsTheWindow(file));
    quitWithEscape();
}

TEST_F(Screenshot, AFileThatCannotBeWrittenIsReportedAndTheProgramGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(startScreenshot({"no_such_folder/shot.tga"}));
    saveAndExpect(-5);
    EXPECT_FALSE(fs::exists(scratch_ / "no_such_folder"));
    EXPECT_TRUE(showsTheRamp(grab()));
    quitWithEscape();
}

}  // namespace
