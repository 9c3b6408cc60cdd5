// What the gl folder offers the others: the model's buffers and the
// attribute warning.
#ifndef MESHWICK_GL_GL_H
#define MESHWICK_GL_GL_H

#include <GL/gl.h>
#include <GL/glext.h>

#include "meshwick/variant.h"

// Creates the model's vertex array and buffers and fills them.
void GenModelBuffers(Model *m);
// The attribute warning: eight per process, then one notice, then silence.
// Each variant has its own name for it.
#if MESHWICK_PROGRAM_VARIANT
void MWKError(const char *caller, const char *name);
#else
void ReportRerror(const char *caller, const char *name);
#endif
#if MESHWICK_PROGRAM_VARIANT
// Binds the model's vertex array, program and attributes for a draw; caller
// names the draw operation in warnings.
void BindModel(Model *m, GLuint program, const char *vertexVariableName, const char *normalVariableName,
               const char *texCoordVariableName, const char *caller);
#endif

#endif
