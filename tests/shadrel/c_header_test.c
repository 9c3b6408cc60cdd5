/* Shadrel from C11: the header compiles as C, and the process-wide state starts
   as documented (checked here because this process has touched nothing yet). */
#define _POSIX_C_SOURCE 200809L /* mkdtemp, mkstemp, fileno under strict C11 */

#include "shadrel/Shadrel.h"

#include "c_checks.h"
#include "gl_context.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Must run before anything else in this process prints an error. The memory of the last error
   starts out empty, and an empty label must not be mistaken for a repeat of it, so the line is
   expected even with nothing after "in ". */
static void testFreshErrorMemoryPrintsTheFirstErrorEvenAtAnEmptyLabel(void)
{
    char text[256];
    /* 0xFFFF is no GL capability, so this raises GL_INVALID_ENUM, the 0x500 expected below. */
    glEnable(0xFFFF);
    beginCapture();
    printError("");
    endCapture(text, sizeof text);
    CHECK(strcmp(text, "GL error 0x500 detected in \n") == 0);
}

static void testScreenSizeNeverMeasuredGivesAnEmptyViewport(void)
{
    char text[256];
    GLint box[4] = {-1, -1, -1, -1};
    FBOstruct *fbo;

    beginCapture();
    fbo = initFBO2(16, 16, 0, 0);
    endCapture(text, sizeof text);
    CHECK(fbo != NULL);
    if (fbo == NULL)
        return;
    /* Made current without useFBO, so the screen was never measured. */
    glBindFramebuffer(GL_FRAMEBUFFER, fbo->fb);
    /* The bound framebuffer is not the screen, so useFBO measures no viewport here and falls back
       on the remembered size, still 0 x 0 at this point. */
    useFBO(NULL, NULL, NULL);
    glGetIntegerv(GL_VIEWPORT, box);
    CHECK(box[0] == 0 && box[1] == 0 && box[2] == 0 && box[3] == 0);
    free(fbo);
}

static int writeText(const char *path, const char *text)
{
    FILE *file = fopen(path, "wb");
    if (file == NULL)
        return 0;
    fputs(text, file);
    /* fclose writes out what fputs left in the buffer, so a failure at that stage also gives 0. */
    return fclose(file) == 0;
}

static void testLoadFromCFiles(void)
{
    static const char vertex[] = "#version 150\nvoid main() { gl_Position = vec4(0.0); }\n";
    static const char fragment[] = "#version 150\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    /* mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
       literal. */
    char dir[] = "/tmp/shadrel_c_test_XXXXXX";
    char vertPath[64], fragPath[64], text[256];
    char *source;
    GLuint program;
    GLint current = 0;

    CHECK(mkdtemp(dir) != NULL);
    snprintf(vertPath, sizeof vertPath, "%s/c.vert", dir);
    snprintf(fragPath, sizeof fragPath, "%s/c.frag", dir);
    CHECK(writeText(vertPath, vertex) && writeText(fragPath, fragment));

    source = readFile(vertPath);
    CHECK(source != NULL && strcmp(source, vertex) == 0);
    free(source);

    beginCapture();
    program = loadShaders(vertPath, fragPath);
    endCapture(text, sizeof text);
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    CHECK(program != 0 && (GLuint)current == program);
    CHECK(text[0] == '\0');

    /* rmdir removes only an empty directory, so both files go first. */
    remove(vertPath);
    remove(fragPath);
    rmdir(dir);
}

int main(void)
{
    if (!testGLContextCreate(32, 32))
        return 1;
    testFreshErrorMemoryPrintsTheFirstErrorEvenAtAnEmptyLabel();
    testScreenSizeNeverMeasuredGivesAnEmptyViewport();
    testLoadFromCFiles();
    testGLContextDestroy();
    return checksResult();
}
