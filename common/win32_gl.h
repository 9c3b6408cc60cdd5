/* GL beyond 1.1 on Windows: every function of win32_gl_functions.inc is
   defined by globeshine_wgl and forwards to the entry point that
   wglGetProcAddress gives for the current context. */
#ifndef GLOBESHINE_COMMON_WIN32_GL_H
#define GLOBESHINE_COMMON_WIN32_GL_H

#define GLOBESHINE_MSG_GL_FUNCTION_MISSING "globeshine: the OpenGL context has no %s; the call does nothing\n"

#ifdef __cplusplus
extern "C" {
#endif

/* Resolves the whole table for the context just made current; returns how
   many entry points it lacks. A call before any resolve (a context the program
   made itself) resolves its own function then. */
int globeshineResolveGLFunctions(void);

#ifdef __cplusplus
}
#endif

#endif
