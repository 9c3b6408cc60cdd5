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

#ifdef __cplusplus
}
#endif

#endif
