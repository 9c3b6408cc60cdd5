// Every example checks that it got its window: with no display it says why
// in one line and ends with a non-zero status.
#include "example_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace {

class WithoutWindow : public ExampleTest {};

TEST_F(WithoutWindow, EachExampleEndsWithOneLineAndANonZeroStatus)
{
    const char *const programs[] = {EXAMPLE_MODEL_VIEWER, EXAMPLE_RENDER_TO_TEXTURE,
                                    EXAMPLE_SCREENSHOT,   EXAMPLE_INPUT_EXPLORER,
                                    EXAMPLE_STEP1,        EXAMPLE_STEP2,
                                    EXAMPLE_STEP3,        EXAMPLE_STEP4,
                                    EXAMPLE_STEP5};
    const std::string saved = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    for (const char *program : programs) {
        setenv("DISPLAY", ":4242", 1);
        launch(program, {});
        setenv("DISPLAY", saved.c_str(), 1);
        const int status = waitForExit(10.0);
        EXPECT_GT(status, 0) << program;
        const std::string said = errors();
        EXPECT_EQ(said, "Fenestra: no window: cannot open the X display named by DISPLAY (\":4242\")\n") << program;
    }
}

}  // namespace
