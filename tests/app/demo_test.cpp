// End-to-end tests of the demo: the real program in a private X server, its
// window read back pixel by pixel, keys sent through XTest.

// GoogleTest first: Xlib's macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>

#include "x_server.h"
#include "x_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

extern char **environ;

namespace fs = std::filesystem;

namespace {

const char *const kTitle = "Gloss mapping example";
// The clear colour (0.2, 0.2, 0.5) as 8-bit channels.
const int kBackground[3] = {51, 51, 128};

struct Pixel {
    int r, g, b;
};

Pixel pixelAt(const WindowPixels &pixels, int x, int y)
{
    const unsigned char *p = &pixels.rgb[(size_t(y) * pixels.width + x) * 3];
    return {p[0], p[1], p[2]};
}

bool isBackground(Pixel p)
{
    return std::abs(p.r - kBackground[0]) <= 1 && std::abs(p.g - kBackground[1]) <= 1 &&
           std::abs(p.b - kBackground[2]) <= 1;
}

std::string readWholeFile(const fs::path &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

class Demo : public ::testing::Test {
protected:
    static void TearDownTestSuite() { testXServerStop(); }

    void SetUp() override
    {
        ASSERT_TRUE(testXServerStart()) << "no private X server";
        display_ = XOpenDisplay(testXServerDisplayName());
        ASSERT_NE(display_, nullptr);
        char pattern[] = "/tmp/globeshine-demo-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
    }

    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (display_ != nullptr)
            XCloseDisplay(display_);
        fs::remove_all(scratch_);
    }

    // Starts the program and waits for its window.
    void start(const fs::path &program = GLOBESHINE_PROGRAM)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (scratch_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (scratch_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string path = program.string();
        char *argv[] = {const_cast<char *>(path.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        window_ = findWindowByTitle(display_, kTitle, 30.0);
        ASSERT_NE(window_, 0u) << "no window titled " << kTitle;
    }

    // Starts the program and waits for the globe in the first frames.
    void startWithGlobe()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(waitFor([&] {
            const WindowPixels frame = grab();
            return isBackground(pixelAt(frame, 0, 0)) && !isBackground(pixelAt(frame, 200, 200));
        }, 10.0)) << "no globe drawn; the program said:\n" << readWholeFile(scratch_ / "stderr");
    }

    WindowPixels grab() { return grabWindow(display_, window_); }

    bool waitFor(const std::function<bool()> &condition, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    }

    void pressKeysym(KeySym symbol, KeySym modifier = NoSymbol)
    {
        const KeyCode modifierCode = modifier == NoSymbol ? 0 : XKeysymToKeycode(display_, modifier);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        if (modifierCode != 0)
            XTestFakeKeyEvent(display_, modifierCode, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (modifierCode != 0)
            XTestFakeKeyEvent(display_, modifierCode, False, CurrentTime);
        XSync(display_, False);
    }

    // Waits for the program to end by itself; its exit status, or -1 on a signal or timeout.
    int waitForExit(double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Frames stop changing once the globe stands still.
    // The horizontal shift of the globe's picture over the given time; a few tries, since a
    // view of open ocean has nothing to follow.
    template <typename Duration> int turningShift(Duration interval)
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

    void stopTurning()
    {
        for (int i = 0; i < 10; ++i)
            pressKeysym(XK_minus);
        ASSERT_TRUE(waitFor([&] {
            const WindowPixels first = grab();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return first.rgb == grab().rgb;
        }, 10.0));
    }

    Display *display_ = nullptr;
    Window window_ = 0;
    pid_t pid_ = 0;
    fs::path scratch_;
};

TEST_F(Demo, DrawsTheGlobeCentredOnTheClearColour)
{
    startWithGlobe();
    const WindowPixels frame = grab();
    ASSERT_EQ(frame.width, 400);
    ASSERT_EQ(frame.height, 400);
    for (Pixel corner : {pixelAt(frame, 0, 0), pixelAt(frame, 399, 0), pixelAt(frame, 0, 399),
                         pixelAt(frame, 399, 399)})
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
    startWithGlobe();
    const WindowPixels first = grab();
    ASSERT_TRUE(waitFor([&] { return grab().rgb != first.rgb; }, 5.0)) << "the globe does not turn";
    const int forward = turningShift(std::chrono::milliseconds(100));
    ASSERT_NE(forward, 0);

    stopTurning();
    const WindowPixels still = grab();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(still.rgb, grab().rgb) << "ten '-' should bring the globe to a standstill";

    pressKeysym(XK_minus);
    ASSERT_TRUE(waitFor([&] { return grab().rgb != still.rgb; }, 5.0)) << "one more '-' should turn it again";
    const int backward = turningShift(std::chrono::seconds(1));
    EXPECT_NE(backward, 0);
    EXPECT_LT(forward * backward, 0) << "forward shift " << forward << ", backward shift " << backward;
}

TEST_F(Demo, SpaceSwitchesTheHighlightAndBack)
{
    startWithGlobe();
    stopTurning();
    const WindowPixels glossMapped = grab();
    pressKeysym(XK_space);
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

    pressKeysym(XK_space);
    EXPECT_TRUE(waitFor([&] { return grab().rgb == glossMapped.rgb; }, 5.0)) << "a second space should restore it";
}

TEST_F(Demo, ControlQEndsWithStatusZero)
{
    startWithGlobe();
    pressKeysym(XK_q, XK_Control_L);
    EXPECT_EQ(waitForExit(10.0), 0);
}

TEST_F(Demo, ClosingTheWindowEndsWithStatusZero)
{
    startWithGlobe();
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

    ASSERT_NO_FATAL_FAILURE(start(program));
    ASSERT_TRUE(waitFor([&] { return isBackground(pixelAt(grab(), 0, 0)); }, 10.0)) << "nothing drawn";
    // A few more frames: none of them may show anything but the background.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const WindowPixels frame = grab();
    ASSERT_EQ(frame.width, 400);
    for (int y = 0; y < frame.height; y += 7)
        for (int x = 0; x < frame.width; x += 7)
            ASSERT_TRUE(isBackground(pixelAt(frame, x, y))) << "at " << x << "," << y;

    const std::string errors = readWholeFile(scratch_ / "stderr");
    const std::string message = "File \"sphere.obj\" could not be opened";
    const size_t first = errors.find(message);
    ASSERT_NE(first, std::string::npos) << errors;
    EXPECT_NE(errors.find(message, first + 1), std::string::npos) << "expected twice:\n" << errors;
    EXPECT_EQ(waitForExit(0.2), -1) << "the program should still be running";
}

}  // namespace
