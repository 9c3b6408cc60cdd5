/* What Shadrel does when its own heap allocations fail. The library's calls to
   malloc and calloc are routed through the wrappers below at link time
   (-Wl,--wrap); Mesa's allocations are untouched. */
#define _POSIX_C_SOURCE 200809L /* mkdtemp, mkstemp, fileno under strict C11 */

#include "shadrel/Shadrel.h"

#include "c_checks.h"
#include "gl_context.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int refuseAllocations = 0;

void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);

void *__wrap_malloc(size_t size) { return refuseAllocations ? NULL : __real_malloc(size); }

void *__wrap_calloc(size_t count, size_t size) { return refuseAllocations ? NULL : __real_calloc(count, size); }

/* Standard error is captured, and the library's allocations refused, in between. */
static void beginRefusing(void)
{
    beginCapture();
    refuseAllocations = 1;
}

static void endRefusing(char *text, size_t size)
{
    refuseAllocations = 0;
    endCapture(text, size);
}

static GLint framebufferBinding(void)
{
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

static void testReadFileGivesNullWhenTheBlockCannotBeAllocated(void)
{
    char path[] = "/tmp/shadrel_alloc_test_XXXXXX";
    char text[256];
    char *source;
    int fd = mkstemp(path);
    CHECK(fd >= 0);
    if (fd < 0)
        return;
    CHECK(write(fd, "void main() {}\n", 15) == 15);
    close(fd);

    beginRefusing();
    source = readFile(path);
    endRefusing(text, sizeof text);
    CHECK(source == NULL);
    CHECK(text[0] == '\0');
    unlink(path);
}

static void testFBORecordThatCannotBeAllocatedGivesNullAndMakesNoGLCall(void)
{
    char text[256];
    GLuint bound = 0;
    FBOstruct *first, *second;

    /* Were any GL call made, the constructors would end by binding framebuffer 0. */
    glGenFramebuffers(1, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, bound);
    beginRefusing();
    first = initFBO(8, 8, 0);
    second = initFBO2(8, 8, 0, 1);
    endRefusing(text, sizeof text);
    CHECK(first == NULL && second == NULL);
    CHECK(strcmp(text, "initFBO: out of memory for the framebuffer record\n"
                       "initFBO2: out of memory for the framebuffer record\n") == 0);
    CHECK(framebufferBinding() == (GLint)bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

static void testShaderLogWithoutMemoryPrintsOnlyItsHeader(void)
{
    static const char *broken = "#version 150\nvoid main() { oops }\n";
    char text[256];
    GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &broken, NULL);
    glCompileShader(shader);

    beginRefusing();
    printShaderInfoLog(shader, "broken.vert");
    endRefusing(text, sizeof text);
    CHECK(strcmp(text, "[From broken.vert:]\n") == 0);
}

int main(void)
{
    if (!testGLContextCreate(16, 16))
        return 1;
    testReadFileGivesNullWhenTheBlockCannotBeAllocated();
    testFBORecordThatCannotBeAllocatedGivesNullAndMakesNoGLCall();
    testShaderLogWithoutMemoryPrintsOnlyItsHeader();
    testGLContextDestroy();
    return checksResult();
}
