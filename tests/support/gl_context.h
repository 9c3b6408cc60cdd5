/* A headless OpenGL 3.2 core context on Mesa through EGL, for tests.
   The context has a default framebuffer (a pbuffer) of the size asked for,
   so glReadPixels on framebuffer 0 works. */
#ifndef TEST_GL_CONTEXT_H
#define TEST_GL_CONTEXT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Makes a context current. Returns 1 on success; on failure prints a line
   naming what failed on standard error and returns 0. Calling it again while a
   context exists only makes that one current again. */
int testGLContextCreate(int width, int height);

/* Releases the context and its surface. */
void testGLContextDestroy(void);

/* A linked program of the two sources, with fragmentOutput (unless null) at
   output 0; 0, with the compile log on standard error, where either fails. */
unsigned testGLProgram(const char *vertexSource, const char *fragmentSource, const char *fragmentOutput);

#ifdef __cplusplus
}
#endif

#endif
