// What Fenestra does before (or without) a window. No X server is started here.
#include <gtest/gtest.h>

#include "window_harness.h"

#include "internal.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace fenestra_test;

TEST(FenestraState, BeforeAnyWindowNothingFailsAndQueriesAnswerZero)
{
    runIsolated([] {
        EXPECT_EQ(gRunning, 1);
        EXPECT_STREQ(gTitle, "Fenestra window");
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 0);
        EXPECT_EQ(glutGet(GLUT_WINDOW_X), 0);
        EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 0);
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 0);
        EXPECT_EQ(glutMouseIsDown(0), 0);
        EXPECT_EQ(glutMouseIsDown(10), 0);
        EXPECT_EQ(glutMouseIsDown(255), 0);
        EXPECT_EQ(glutKeyIsDown('a'), 0);
        glutPostRedisplay();
        glutSwapBuffers();
        // Only the flag: there is no window to change.
        glutFullScreen();
        EXPECT_EQ(gFullScreen, 1);
        glutExitFullScreen();
        EXPECT_EQ(gFullScreen, 0);
        glutToggleFullScreen();
        EXPECT_EQ(gFullScreen, 1);
        glutPositionWindow(5, 5);  // no window to place: the flag stays
        EXPECT_EQ(gFullScreen, 1);
        glutWarpPointer(1, 1);
        glutSetWindowTitle("before");
        EXPECT_STREQ(gTitle, "before");
        // Without glutInit the timer's target does not exist yet.
        glutRepeatingTimer(20);
        EXPECT_NE(fenestra::gTimer, nullptr);
        glutRepeatingTimer(0);
        EXPECT_EQ(fenestra::gTimer, nullptr);
        glutExit();
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
    });
}

// Two ways to have no display: a name that no server answers, and no name at all. The cast gives
// both list elements the type const char *, which the loop's deduction needs.
TEST(FenestraState, WithoutADisplayTheWindowFailsWithOneLineAndTheLoopReturns)
{
    for (const char *display : {":4242", static_cast<const char *>(nullptr)}) {
        runIsolated(
            [display] {
                // The environment is changed in the child only, so the next round and the other
                // tests keep theirs.
                if (display != nullptr)
                    setenv("DISPLAY", display, 1);
                else
                    unsetenv("DISPLAY");
                glutInit(nullptr, nullptr);
                // The capture lasts until after glutCheckEvents, so a second message from the
                // timer, the loop or the event check would break the comparison below.
                testing::internal::CaptureStderr();
                EXPECT_EQ(glutCreateWindow("no display"), -1);
                glutRepeatingTimer(20);
                // With no window the loop has to return by itself; if it blocked, the child would
                // be killed when the 10 s limit passed to runIsolated runs out.
                glutMainLoop();
                glutCheckEvents();
                std::string err = testing::internal::GetCapturedStderr();
                std::string name = display != nullptr ? display : "";
                EXPECT_EQ(err, "Fenestra: no window: cannot open the X display named by DISPLAY (\"" + name + "\")\n");
            },
            10);
    }
}

// <folder of the executable>/../share/<executable name> when it is a folder;
// otherwise the working directory stays.
TEST(FenestraState, GlutInitMovesIntoTheResourceDirectoryWhenItExists)
{
    namespace fs = std::filesystem;
    // mkdtemp writes the chosen name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/fenestra_home_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    // The name "viewer" matters: the lookup takes the executable's own name, so the copy of the
    // probe must find share/viewer.
    const fs::path program = root / "bin" / "viewer";
    fs::create_directories(program.parent_path());
    fs::copy_file(FENESTRA_HOME_PROBE, program);
    // Starts the probe from "/" and returns the first line it prints, without the newline. A
    // result of "/" therefore means that glutInit did not change the directory.
    auto workingDirectoryOfProbe = [&program] {
        std::string command = "cd / && " + program.string();
        FILE *pipe = popen(command.c_str(), "r");
        char line[4096] = "";
        if (pipe == nullptr || std::fgets(line, sizeof line, pipe) == nullptr)
            ADD_FAILURE() << "the probe printed nothing";
        // pclose also waits for the probe and gives its exit status, so a probe that prints a line
        // and then crashes still fails.
        if (pipe != nullptr) {
            EXPECT_EQ(pclose(pipe), 0);
        }
        return std::string(line, std::strcspn(line, "\n"));
    };

    EXPECT_EQ(workingDirectoryOfProbe(), "/") << "no share folder";
    fs::create_directories(root / "share");
    std::ofstream(root / "share" / "viewer") << "a file, not a folder";
    EXPECT_EQ(workingDirectoryOfProbe(), "/") << "share/viewer is a file";
    // The file has to go first, since a folder cannot be created under a name that a file holds.
    fs::remove(root / "share" / "viewer");
    fs::create_directories(root / "share" / "viewer");
    EXPECT_EQ(workingDirectoryOfProbe(), (root / "share" / "viewer").string());
    fs::remove_all(root);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
