// How long a window test waits for something to happen. Budgets are written
// for native speed; GLOBESHINE_TEST_TIME_SCALE stretches them all where every
// instruction runs slower (under emulation, say), and never shortens them.
#pragma once

#include <cstdlib>

inline double timeBudget(double seconds)
{
    const char *scale = std::getenv("GLOBESHINE_TEST_TIME_SCALE");
    double factor = scale ? std::strtod(scale, nullptr) : 1.0;
    return factor > 1.0 ? seconds * factor : seconds;
}
