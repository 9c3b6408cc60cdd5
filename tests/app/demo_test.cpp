// End-to-end tests of the demo: the real program in a private X server, its
// window read back pixel by pixel, keys sent through XTest.

#include "program_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char *const kTitle = "Gloss mapping example";
// The clear colour (0.2, 0.2, 0.5) as 8-bit channels.
const Pixel kBackground = {51, 51, 128};

bool isBackground(Pixel p) { return near(p, kBackground, 1); }

// Horizontal shift, in pixels, that best carries the middle band of `before` onto `after`:
// the sign tells which way the globe turned.
int bestHorizontalShift(const WindowPixels &before, const WindowPixels &after)
{
    // A wide band across the globe, so that some coastline is in it whatever side faces us.
    const int centreX = before.width / 2, centreY = before.height / 2;
    int best = 0;
    double bestError = 1e300;
    for (int shift = -80; shift <= 80; ++shift) {
        double error = 0;
        for (int y = centreY - 100; y <= centreY + 100; y += 4)
            for (int x = centreX - 100; x <= centreX + 100; ++x) {
                const Pixel a = pixelAt(before, x, y), b = pixelAt(after, x + shift, y);
                error += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            }
        if (error < bestError) {
            bestError = error;
            best = shift;
        }
    }
    return best;
}

class Demo : public ProgramTest {
protected:
    // Starts the program and waits for the globe in the first frames.
    void startWithGlobe()
    {
        start(GLOBESHINE_PROGRAM, kTitle, {}, [](const WindowPixels &frame) {
            return frame.width > 0 && isBackground(pixelAt(frame, 0, 0)) && !isBackground(pixelAt(frame, 200, 200));
        });
        // Keys go to the focused window; with no window manager, Wine's windows
        // get the focus only when asked, as a click on them would.
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    // The horizontal shift of the globe's picture over the given time; a few tries, since a
    // view of open ocean has nothing to follow.
    template <typename Duration>
    int turningShift(Duration interval)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const WindowPixels before = grab();
            std::this_thread::sleep_for(interval);
            const int shift = bestHorizontalShift(before, grab());
            if (shift != 0)
                return shift;
        }
        return 0;
    }

    // Frames stop changing once the globe stands still.
    void stopTurning()
    {
        for (int i = 0; i < 10; ++i)
            pressKey(XK_minus);
        ASSERT_TRUE(waitFor(
            [&] {
                const WindowPixels first = grab();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return first.rgb == grab().rgb;
            },
            10.0));
    }
};

TEST_F(Demo, DrawsTheGlobeCentredOnTheClearColour)
{
    ASSERT_NO_FATAL_FAILURE(startWithGlobe());
    const WindowPixels frame = grab();
    ASSERT_EQ(frame.width, 400);
    ASSERT_EQ(frame.height, 400);
    for (Pixel corner :
         {pixelAt(frame, 0, 0), pixelAt(frame, 399, 0), pixelAt(frame, 0, 399), pixelAt(frame, 399, 399)})
        EXPECT_TRUE(isBackground(corner)) << corner.r << " " << corner.g << " " << corner.b;

    // A unit sphere 3 away seen through frustum(-0.5, 0.5, -0.5, 0.5, 1, 30) spans
    // tan(asin(1/3)) * 2 of the half-width: 141.4 pixels of radius at 400x400.
    const double expectedRadius = std::tan(std::asin(1.0 / 3.0)) * 2.0 * 200.0;
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < 400; ++x)
        if (!isBackground(pixelAt(frame, x, 200))) {
            if (left < 0)
                left = x;
            right = x;
        }
    for (int y = 0; y < 400; ++y)
        if (!isBackground(pixelAt(frame, 200, y))) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    EXPECT_NEAR((right - left + 1) / 2.0, expectedRadius, 3.0);
    EXPECT_NEAR((bottom - top + 1) / 2.0, expectedRadius, 3.0);
    EXPECT_NEAR((left + right) / 2.0, 199.5, 2.0);
    EXPECT_NEAR((top + bottom) / 2.0, 199.5, 2.0);
}

TEST_F(Demo, TurnsAndMinusKeysStopThenReverseIt)
{
    ASSERT_NO_FATAL_FAILURE(startWithGlobe());
    const WindowPixels first = grab();
    ASSERT_TRUE(waitFor([&] { return grab().rgb != first.rgb; }, 5.0)) << "the globe does not turn";
    const int forward = turningShift(std::chrono::milliseconds(100));
    ASSERT_NE(forward, 0);

    stopTurning();
    const WindowPixels still = grab();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(still.rgb, grab().rgb) << "ten '-' should bring the globe to a standstill";

    pressKey(XK_minus);
    ASSERT_TRUE(waitFor([&] { return grab().rgb != still.rgb; }, 5.0)) << "one more '-' should turn it again";
    const int backward = turningShift(std::chrono::seconds(1));
    EXPECT_NE(backward, 0);
    EXPECT_LT(forward * backward, 0) << "forward shift " << forward << ", backward shift " << backward;
}

TEST_F(Demo, SpaceSwitchesTheHighlightAndBack)
{
    ASSERT_NO_FATAL_FAILURE(startWithGlobe());
    stopTurning();
    const WindowPixels glossMapped = grab();
    pressKey(XK_space);
    ASSERT_TRUE(waitFor([&] { return grab().rgb != glossMapped.rgb; }, 5.0)) << "space changed nothing";
    const WindowPixels uniform = grab();
    // The highlight lies towards the light, at the upper left of the globe.
    long changed = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < uniform.height; ++y)
        for (int x = 0; x < uniform.width; ++x) {
            const Pixel before = pixelAt(glossMapped, x, y), after = pixelAt(uniform, x, y);
            if (before.r != after.r || before.g != after.g || before.b != after.b) {
                ++changed;
                sumX += x;
                sumY += y;
            }
        }
    ASSERT_GT(changed, 100);
    EXPECT_LT(changed, long(uniform.width) * uniform.height / 4);
    EXPECT_LT(sumX / changed, 200);
    EXPECT_LT(sumY / changed, 200);

    pressKey(XK_space);
    EXPECT_TRUE(waitFor([&] { return grab().rgb == glossMapped.rgb; }, 5.0)) << "a second space should restore it";
}

TEST_F(Demo, ControlQEndsWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(startWithGlobe());
    pressKey(XK_q, XK_Control_L);
    EXPECT_EQ(waitForExit(10.0), 0);
}

TEST_F(Demo, ClosingTheWindowEndsWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(startWithGlobe());
    requestClose(display_, window_);
    EXPECT_EQ(waitForExit(10.0), 0);
}

TEST_F(Demo, MissingModelIsReportedAndOnlyTheBackgroundIsDrawn)
{
    // A copy of the installed layout, <prefix>/bin and <prefix>/share/globeshine, without the sphere.
    const fs::path program = scratch_ / "bin" / "globeshine";
    fs::create_directories(program.parent_path());
    fs::copy_file(GLOBESHINE_PROGRAM, program);
    const fs::path data = scratch_ / "share" / "globeshine";
    fs::create_directories(data);
    for (const char *name : {"tex.vert", "tex.frag", "Earth.tga", "Earthgloss.tga"})
        fs::copy_file(fs::path(GLOBESHINE_DATA_DIR) / name, data / name);

    ASSERT_NO_FATAL_FAILURE(start(program, kTitle, {}, [](const WindowPixels &frame) {
        return frame.width > 0 && isBackground(pixelAt(frame, 0, 0));
    }));
    // A few more frames: none of them may show anything but the background.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const WindowPixels frame = grab();
    ASSERT_EQ(frame.width, 400);
    for (int y = 0; y < frame.height; y += 7)
        for (int x = 0; x < frame.width; x += 7)
            ASSERT_TRUE(isBackground(pixelAt(frame, x, y))) << "at " << x << "," << y;

    const std::string said = errors();
    const std::string message = "File \"sphere.obj\" could not be opened";
    const size_t first = said.find(message);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_NE(said.find(message, first + 1), std::string::npos) << "expected twice:\n" << said;
    EXPECT_EQ(waitForExit(0.2), -1) << "the program should still be running";
}

// A private X server of its own without the GLX extension; "" when it did not
// start. Its number lies far above those the other tests' servers take from
// 0 upward, so that no two servers starting at once race for one.
class ServerWithoutGlx {
public:
    ServerWithoutGlx()
    {
        for (int attempt = 0; attempt < 5 && name_.empty(); ++attempt) {
            const std::string name = ":" + std::to_string(2000 + (getpid() * 7 + attempt) % 20000);
            if (start(name) && answers(name))
                name_ = name;
            else
                stop();
        }
    }
    ~ServerWithoutGlx() { stop(); }
    const std::string &name() const { return name_; }

private:
    bool start(const std::string &name)
    {
        const char *argv[] = {"Xvfb", name.c_str(), "-nolisten", "tcp",        "-noreset", "-extension",
                              "GLX",  "-screen",    "0",         "320x240x24", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        return pid_ != 0;
    }
    // One whole client session: the server is up and set up. False when it
    // ended (its number was taken) or did not answer within 15 s.
    bool answers(const std::string &name)
    {
        const std::string probe = "xdpyinfo -display " + name + " >/dev/null 2>&1";
        for (int i = 0; i < 150; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return false;
            }
            if (std::system(probe.c_str()) == 0)
                return true;
            usleep(100000);
        }
        return false;
    }
    void stop()
    {
        if (pid_ != 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

    pid_t pid_ = 0;
    std::string name_;
};

// With no window to draw in, the demo says why in one line and ends with a
// non-zero status instead of running its scene without a context.
TEST_F(Demo, WithoutAWindowEndsWithOneLineAndStatusOne)
{
    ServerWithoutGlx withoutGlx;
    ASSERT_NE(withoutGlx.name(), "") << "Xvfb without GLX did not start";
    const struct {
        const char *variable;
        std::string value, line;
    } cases[] = {
        {"DISPLAY", ":4242", "Fenestra: no window: cannot open the X display named by DISPLAY (\":4242\")\n"},
        {"DISPLAY", withoutGlx.name(), "Fenestra: no window: the X display offers no GLX 1.3\n"},
        {"MESA_GL_VERSION_OVERRIDE", "3.1", "Fenestra: no window: no OpenGL 3.2 core context: "},
    };
    for (const auto &c : cases) {
        const char *before = std::getenv(c.variable);
        const std::string saved = before != nullptr ? before : "";
        setenv(c.variable, c.value.c_str(), 1);
        launch(GLOBESHINE_PROGRAM, {});
        if (before != nullptr)
            setenv(c.variable, saved.c_str(), 1);
        else
            unsetenv(c.variable);
        EXPECT_EQ(waitForExit(10.0), 1) << c.variable << "=" << c.value;
        const std::string said = errors();
        EXPECT_EQ(said.rfind(c.line, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(output(), "") << c.variable << "=" << c.value;
    }
}

}  // namespace
