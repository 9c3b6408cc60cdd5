// Meshwick, program variant: the same records, operations, formats and
// messages as meshwick/Meshwick.h, compiled into the program with Tensorik's
// program variant (tensorik/Tensorik.hpp).
//
// Here a Model carries externalData: LoadDataToModel sets it and DisposeModel
// then leaves the caller's five arrays alone (GL objects and the material copy
// are still released). Loading works through process-wide state: one load at
// a time, on one thread. A program uses this variant or Meshwick.h, not both.
#ifndef MESHWICK_MESHWICK_HPP
#define MESHWICK_MESHWICK_HPP

#include <cstdio>

#include <GL/gl.h>

#include "tensorik/Tensorik.hpp"

// Nonzero when the five arrays belong to the caller (LoadDataToModel).
#define MESHWICK_MODEL_OWNERSHIP_FIELD char externalData;
#include "meshwick/declarations.inc"
#undef MESHWICK_MODEL_OWNERSHIP_FIELD

#endif
