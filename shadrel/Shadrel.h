/* Shadrel: OpenGL utilities.
 *
 * Shader programs built from GLSL source files, with their compile and link
 * logs; reports of pending GL errors; the GL implementation's identification
 * strings; framebuffer objects for off-screen rendering.
 *
 * Every function except readFile works on the OpenGL context current on the
 * calling thread. Diagnostics go to standard error, except dumpInfo's lines,
 * which go to standard output. No function ends the process.
 *
 * Ownership: every GL object made here (shaders, programs, textures,
 * framebuffers, renderbuffers) and every heap block handed back belongs to the
 * caller; the library never deletes or frees them.
 *
 * Threads: the error memory and the remembered screen size are process-wide
 * and unsynchronised; call everything from the thread that owns the context.
 *
 * Valid C (C11) and C++. */
#ifndef SHADREL_H
#define SHADREL_H

#include <GL/gl.h>
#include <GL/glext.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Shader source files, logs and programs ------------------------------ */

/* Reads the whole file at `file` (opened "rb") into a new heap block followed
 * by one NUL byte; an empty file gives a one-byte block holding only the NUL.
 * A short read leaves zero bytes at the end of the block.
 * Returns null, printing nothing, for a null path, a file that does not open,
 * one whose size cannot be found (a directory, a device, a pipe: refused at
 * once, not waited on for a writer) or a block that cannot be allocated.
 * Returns null with a line on standard error for a file above 64 MiB (no
 * shader source is that large; reading it would cost its size in memory).
 * The caller releases the block with free. */
char *readFile(const char *file);

/* Prints the info log of shader `obj` on standard error as "[From fn:]" and
 * the log on the next lines. A log of at most one character (GL length <= 2,
 * terminator included) prints nothing, not even the header. */
void printShaderInfoLog(GLuint obj, const char *fn);

/* Prints the info log of program `obj` on standard error under one header that
 * names the source files: "[From vfn:]" when ffn is null, "[From vfn+ffn:]"
 * when gfn is null, "[From vfn+ffn+gfn:]" when tcfn or tefn is null, all five
 * names joined by "+" otherwise. Any label after the first may be null.
 * A log of at most one character prints nothing. */
void printProgramInfoLog(GLuint obj, const char *vfn, const char *ffn, const char *gfn, const char *tcfn,
                         const char *tefn);

/* Compiles the given GLSL sources (vertex, fragment, geometry, tessellation
 * control, tessellation evaluation; every one after the vertex source may be
 * null to leave that stage out), attaches them in that order to a new
 * program, links it, calls glUseProgram with it, and prints every stage's
 * log and then the program's, labelled with vfn..tefn.
 * Compile and link status are not checked: the logs are the only report, and
 * the program name is returned even when linking failed (GL then refuses to
 * make it current and raises GL_INVALID_OPERATION, which printError reports).
 * Returns the program name; the program and its shaders belong to the caller. */
GLuint compileShaders(const char *vs, const char *fs, const char *gs, const char *tcs, const char *tes, const char *vfn,
                      const char *ffn, const char *gfn, const char *tcfn, const char *tefn);

/* Reads the five files in stage order (a null path leaves that stage out),
 * prints "Failed to read <path> from disk." for the vertex file whenever it
 * cannot be read and for every other non-null path that cannot be read, and,
 * when both the vertex and the fragment source were read, builds the program
 * with compileShaders using the paths as labels. An optional stage whose file
 * cannot be read is left out of the program.
 * Returns the program name, or 0 (no GL call made) when the vertex or the
 * fragment file could not be read. The program belongs to the caller. */
GLuint loadShadersGT(const char *vertFileName, const char *fragFileName, const char *geomFileName,
                     const char *tcFileName, const char *teFileName);

/* loadShadersGT(vertFileName, fragFileName, NULL, NULL, NULL). */
GLuint loadShaders(const char *vertFileName, const char *fragFileName);

/* loadShadersGT(vertFileName, fragFileName, geomFileName, NULL, NULL). */
GLuint loadShadersG(const char *vertFileName, const char *fragFileName, const char *geomFileName);

/* ---- GL diagnostics -------------------------------------------------------- */

/* Prints "Vendor: ", "Renderer: ", "Version: " and "GLSL: " lines with the GL
 * implementation's strings on standard output, then printError("dumpInfo"). */
void dumpInfo(void);

/* Drains the GL error queue. Each code is printed on standard error as
 * "GL error 0x<CODE> detected in <functionName>" unless both the code and the
 * label equal the last error printed (by this call or any earlier one), so an
 * error that keeps repeating at one checkpoint is reported once. The memory of
 * the last printed error changes only when something is printed; it holds the
 * first 1023 bytes of a label, and longer labels are compared by those. */
void printError(const char *functionName);

/* Prints "Framebuffer not complete" on standard error when the framebuffer
 * bound to GL_FRAMEBUFFER is not complete; prints nothing otherwise. */
void CHECK_FRAMEBUFFER_STATUS(void);

/* ---- Framebuffer objects --------------------------------------------------- */

/* One off-screen render target. */
typedef struct FBOstruct {
    GLuint texid; /* colour texture (2D), colour attachment 0 */
    GLuint fb;    /* framebuffer object */
    GLuint rb;    /* renderbuffer: initFBO's depth buffer; initFBO2 leaves it without storage */
    GLuint depth; /* initFBO2's depth texture when one was asked for, else 0 */
    int width;    /* pixels */
    int height;   /* pixels */
} FBOstruct;

/* Makes an FBO with a GL_RGBA32F colour texture (filters GL_NEAREST when
 * int_method is 0, GL_LINEAR otherwise; wrap GL_REPEAT) and a 24-bit depth
 * renderbuffer. Prints the texture name, "Framebuffer not complete" when it is
 * incomplete, and "Framebuffer object <fb>" on standard error. Binds
 * framebuffer 0 afterwards; the colour texture stays bound to GL_TEXTURE_2D on
 * the active unit and the renderbuffer to GL_RENDERBUFFER. `depth` is 0.
 * Returns a heap record the caller releases with free (its GL objects too
 * belong to the caller); an incomplete FBO is returned all the same. Returns
 * null, with a line on standard error and no GL call beyond reading the
 * limits, when a side is negative or above GL_MAX_TEXTURE_SIZE or
 * GL_MAX_RENDERBUFFER_SIZE, or when the record cannot be allocated. */
FBOstruct *initFBO(int width, int height, int int_method);

/* As initFBO, but with a GL_RGBA8 colour texture and, when create_depthimage
 * is non-zero, a GL_DEPTH_COMPONENT16 depth texture (linear filters, clamp to
 * edge) attached as the depth buffer and printed as "depthtexture: <name>".
 * Without it the FBO has no depth buffer at all: `rb` names a renderbuffer
 * that gets no storage and is not attached. GL_TEXTURE_2D is left bound to the
 * colour texture, or to 0 when a depth texture was made.
 * Returns a heap record owned by the caller, or null (with a line on standard
 * error) when a side is negative or above GL_MAX_TEXTURE_SIZE, or when the
 * record cannot be allocated. */
FBOstruct *initFBO2(int width, int height, int int_method, int create_depthimage);

/* Renders into `out` (viewport = its size) or, when out is null, into the
 * screen with the remembered screen size as viewport; binds in2's colour
 * texture (or 0) on texture unit 1 and in1's (or 0) on unit 0, leaving unit 0
 * active. When the screen is the current target on entry, its viewport size is
 * measured first and remembered if both sides lie in 1..65535. */
void useFBO(FBOstruct *out, FBOstruct *in1, FBOstruct *in2);

/* Sets the remembered screen size (no range test), for a resize handler that
 * runs while an FBO is the target. */
void updateScreenSizeForFBOHandler(int w, int h);

#ifdef __cplusplus
}
#endif

#endif
