/*
 * Runs a real X11 program on a private X server, feeds it synthetic input through XTest and judges
 * it by its window pixels, output and exit status. SetUp opens the display and a scratch
 * directory; start launches the program there with its output redirected to files, then waits for
 * its window and first expected frame. The input methods act on that display and pause briefly,
 * and the waiting methods all poll through waitFor. TearDown kills a program that is still running
 * before it removes the directory.
 */
#include "program_fixture.h"

#include "time_budget.h"
#include "x_server.h"

#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

namespace fs = std::filesystem;

namespace {

// A file that does not exist yet reads as empty text, so output can be polled from the moment of
// launch.
std::string readWholeFile(const fs::path &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lets the program's event loop take what was just sent.
void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

}  // namespace

// Pixels are packed rows of three bytes: in a window 100 wide, (5, 2) starts at byte (2 * 100 + 5)
// * 3 = 615. Nothing checks the range, so x and y must lie inside the picture.
Pixel pixelAt(const WindowPixels &pixels, int x, int y)
{
    const unsigned char *p = &pixels.rgb[(size_t(y) * pixels.width + x) * 3];
    return {p[0], p[1], p[2]};
}

// The tolerance is inclusive and applies to each channel separately: 250 against 255 passes with a
// tolerance of 5, not with 4.
bool near(Pixel p, Pixel q, int tolerance)
{
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

long countPixels(const WindowPixels &pixels, const std::function<bool(Pixel)> &test)
{
    long count = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            count += test(pixelAt(pixels, x, y)) ? 1 : 0;
    return count;
}

void ProgramTest::TearDownTestSuite() { testXServerStop(); }

void ProgramTest::SetUp()
{
    ASSERT_TRUE(testXServerStart()) << "no private X server";
    display_ = XOpenDisplay(testXServerDisplayName());
    ASSERT_NE(display_, nullptr);
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/globeshine-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
}

void ProgramTest::TearDown()
{
    // The test keeps kill away from 0, which would signal the whole process group of the test.
    // Waiting afterwards reaps the child, so it can no longer write into the directory removed
    // below.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (display_ != nullptr)
        XCloseDisplay(display_);
    fs::remove_all(scratch_);
}

void ProgramTest::launch(const std::string &program, const std::vector<std::string> &arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, scratch_.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, (scratch_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (scratch_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // All words are stored before their addresses are taken, because a growing vector would move
    // the strings and leave argv dangling. The program itself becomes argv[0].
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
}

void ProgramTest::start(const std::string &program, const std::string &title, const std::vector<std::string> &arguments,
                        const std::function<bool(const WindowPixels &)> &drawn)
{
    // A failed ASSERT inside launch merely returns from launch; this wrapper makes start stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(launch(program, arguments));
    window_ = findWindowByTitle(display_, title, 30.0);
    ASSERT_NE(window_, 0u) << "no window titled " << title << "; the program said:\n" << errors();
    ASSERT_TRUE(waitFor([&] { return drawn(grab()); }, 10.0))
        << "the first frame is not as expected; the program said:\n"
        << output() << errors();
}

WindowPixels ProgramTest::grab() { return grabWindow(display_, window_); }

bool ProgramTest::waitFor(const std::function<bool()> &condition, double seconds)
{
    // A steady clock keeps the deadline unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeBudget(seconds));
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last try catches a condition that came true during the final sleep, and means even a
    // zero budget tests it once.
    return condition();
}

// Take `before` ahead of the action that should change the window. If nothing changes in time the
// result is an empty picture, so callers can test its width.
WindowPixels ProgramTest::waitForChange(const WindowPixels &before, double seconds)
{
    WindowPixels after;
    if (!waitFor(
            [&] {
                after = grab();
                return after.width > 0 && after.rgb != before.rgb;
            },
            seconds))
        return WindowPixels();
    // A frame may still be on its way: take the picture once it holds still.
    for (int i = 0; i < 50; ++i) {
        // Two equal pictures 50 ms apart count as still. A window that keeps animating ends the
        // loop after 50 rounds, about 2.5 seconds of pauses, with the latest picture.
        settle();
        WindowPixels again = grab();
        if (again.rgb == after.rgb)
            break;
        after = again;
    }
    return after;
}

void ProgramTest::pressKey(KeySym symbol, KeySym modifier)
{
    // The modifier goes down first and up last, so the key arrives while it is held. A keycode
    // names the physical key, so a shifted symbol needs its modifier passed too.
    if (modifier != NoSymbol)
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, CurrentTime);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), True, CurrentTime);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), False, CurrentTime);
    if (modifier != NoSymbol)
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), False, CurrentTime);
    XSync(display_, False);
    settle();
}

// A key set down stays down until a call with false, which lets a test watch the program while it
// is held.
void ProgramTest::setKey(KeySym symbol, bool down)
{
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down ? True : False, CurrentTime);
    XSync(display_, False);
    settle();
}

void ProgramTest::movePointer(int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child;
    // XTest moves the pointer in root coordinates: with the window at (100, 50), the point (10,
    // 20) becomes (110, 70). The -1 below means the screen the pointer is on.
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XSync(display_, False);
    settle();
}

// The button acts wherever the pointer is, so call movePointer first.
void ProgramTest::setButton(bool down)
{
    XTestFakeButtonEvent(display_, Button1, down ? True : False, CurrentTime);
    XSync(display_, False);
    settle();
}

void ProgramTest::resizeWindow(int width, int height)
{
    XResizeWindow(display_, window_, unsigned(width), unsigned(height));
    XSync(display_, False);
    settle();
}

std::string ProgramTest::output() const { return readWholeFile(scratch_ / "stdout"); }

std::string ProgramTest::errors() const { return readWholeFile(scratch_ / "stderr"); }

// Text counts once the program has flushed it, since standard output going to a file is normally
// buffered.
bool ProgramTest::waitForOutput(const std::string &text, double seconds)
{
    return waitFor([&] { return output().find(text) != std::string::npos; }, seconds);
}

int ProgramTest::waitForExit(double seconds)
{
    int status = 0;
    // WNOHANG makes waitpid return 0 while the program still runs, so each poll comes back at
    // once.
    const bool ended = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended)
        return -1;
    // The child has been reaped and its id may be reused, so it is cleared to keep TearDown from
    // signalling it. After a timeout it is kept, and TearDown kills the program.
    pid_ = 0;
    // Death by a signal gives -1, the same as a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
