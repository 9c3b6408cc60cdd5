// An example started as a user starts it; every example takes Escape for "quit".
#ifndef TESTS_EXAMPLES_EXAMPLE_FIXTURE_H
#define TESTS_EXAMPLES_EXAMPLE_FIXTURE_H

#include "program_fixture.h"

class ExampleTest : public ProgramTest {
protected:
    // Presses Escape and expects the example to end with status 0.
    void quitWithEscape()
    {
        pressKey(XK_Escape);
        EXPECT_EQ(waitForExit(), 0) << errors();
    }
};

#endif
