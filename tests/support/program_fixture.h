// A program run as a user runs it: started in a scratch folder of its
// own in a private X server, its window found by title and read back pixel by
// pixel, keys and the mouse driven through XTest, its output kept in files.
#ifndef TESTS_SUPPORT_PROGRAM_FIXTURE_H
#define TESTS_SUPPORT_PROGRAM_FIXTURE_H

// GoogleTest first: Xlib's macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>

#include "x_window.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct Pixel {
    int r, g, b;
};

Pixel pixelAt(const WindowPixels &pixels, int x, int y);
bool near(Pixel p, Pixel q, int tolerance = 2);
long countPixels(const WindowPixels &pixels, const std::function<bool(Pixel)> &test);

class ProgramTest : public ::testing::Test {
protected:
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts `program` with `arguments` in the scratch folder, output to files.
    void launch(const std::string &program, const std::vector<std::string> &arguments);
    // Launches `program` and waits for the window called `title` to appear and
    // show a frame that passes `drawn`.
    void start(const std::string &program, const std::string &title, const std::vector<std::string> &arguments,
               const std::function<bool(const WindowPixels &)> &drawn);

    WindowPixels grab();
    bool waitFor(const std::function<bool()> &condition, double seconds = 5.0);
    // Waits for a frame other than `before` and returns it (empty when none came).
    WindowPixels waitForChange(const WindowPixels &before, double seconds = 5.0);

    // Presses and releases a key, within the modifier when one is given.
    void pressKey(KeySym symbol, KeySym modifier = NoSymbol);
    // Presses or releases one key and leaves it so.
    void setKey(KeySym symbol, bool down);
    // Window coordinates: origin at the top-left of the content, y downward.
    void movePointer(int x, int y);
    void setButton(bool down);
    void resizeWindow(int width, int height);

    // The program's standard output and error so far.
    std::string output() const;
    std::string errors() const;
    bool waitForOutput(const std::string &text, double seconds = 5.0);

    // The exit status once the program ends by itself; -1 on a signal or time-out.
    int waitForExit(double seconds = 10.0);

    std::filesystem::path scratch_;
    Display *display_ = nullptr;
    Window window_ = 0;
    pid_t pid_ = 0;
};

#endif
