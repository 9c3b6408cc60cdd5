/* Meshwick, module variant: Wavefront OBJ models and their MTL materials,
   triangulated, with generated normals where the file has none, one index
   per vertex, uploaded to OpenGL 3.2 buffers and drawn by attribute name.
   Valid C and C++; every function has one plain link name. Links Tensorik.h.

   In this variant DisposeModel always frees a model's five arrays, also those
   a caller handed to LoadDataToModel. Loading works through process-wide
   state: one load at a time, on one thread. The program variant is
   meshwick/Meshwick.hpp; a program uses one variant or the other. */
#ifndef MESHWICK_MESHWICK_H
#define MESHWICK_MESHWICK_H

#include <stdio.h>

#include <GL/gl.h>

#include "tensorik/Tensorik.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MESHWICK_MODEL_OWNERSHIP_FIELD
#include "meshwick/declarations.inc"
#undef MESHWICK_MODEL_OWNERSHIP_FIELD

#ifdef __cplusplus
}
#endif

#endif
