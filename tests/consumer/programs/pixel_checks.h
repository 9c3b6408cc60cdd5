/* What the consumer programs share: failure lines that name the program, the
   vertex shader they all draw with, and a run that opens a window, draws one
   model in one frame and checks its middle and a corner, on screen and in a
   TGA copy, then quits. Valid C and C++: C programs get the module variants,
   C++ programs the program variants. Define CHECK_PROGRAM, the program's
   name, before including it. */
#ifndef CONSUMER_PIXEL_CHECKS_H
#define CONSUMER_PIXEL_CHECKS_H

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fenestra/Fenestra.h"
#include "pictor/Pictor.h"
#include "shadrel/Shadrel.h"
#ifdef __cplusplus
#include "meshwick/Meshwick.hpp"
#else
#include "meshwick/Meshwick.h"
#endif

#ifndef CHECK_PROGRAM
#error "define CHECK_PROGRAM, the name every failure line starts with, before including pixel_checks.h"
#endif

typedef struct NamedColour {
    GLubyte rgb[3];
    const char *name; /* as the failure lines say it */
} NamedColour;

/* One program's frame: a shape in one colour over the clear colour. */
typedef struct PictureCheck {
    const char *shapeName;      /* labels the shaders and names the shape in failure lines */
    const char *fragmentSource; /* paints the shape in its colour */
    NamedColour colour;
    NamedColour clear;
    /* Once the window and shapeProgram are made: the model to draw. A failed check there ends the run. */
    Model *(*init)(void);
} PictureCheck;

static int failures;
static const PictureCheck *picture;
static char copyFile[4096];
static GLuint shapeProgram;
static Model *shapeModel; /* until its frame is checked */

static const char *const shapeVertexSource = "#version 150\n"
                                             "in vec3 inPosition;\n"
                                             "uniform mat4 transform;\n"
                                             "void main() { gl_Position = transform * vec4(inPosition, 1.0); }\n";

static void check(int ok, const char *what, ...) __attribute__((format(printf, 2, 3)));
static void check(int ok, const char *what, ...)
{
    if (ok)
        return;
    char line[256];
    va_list details;
    va_start(details, what);
    vsnprintf(line, sizeof line, what, details);
    va_end(details);
    fprintf(stderr, "%s: %s\n", CHECK_PROGRAM, line);
    failures++;
}

static int sameColour(const GLubyte *rgb, const NamedColour *expected)
{
    return rgb[0] == expected->rgb[0] && rgb[1] == expected->rgb[1] && rgb[2] == expected->rgb[2];
}

/* The shared vertex shader with the program's fragment shader, labelled <shape>.vert and <shape>.frag. */
static GLuint compileShape(void)
{
    char vertexLabel[64], fragmentLabel[64];
    snprintf(vertexLabel, sizeof vertexLabel, "%s.vert", picture->shapeName);
    snprintf(fragmentLabel, sizeof fragmentLabel, "%s.frag", picture->shapeName);
    return compileShaders(shapeVertexSource, picture->fragmentSource, NULL, NULL, NULL, vertexLabel, fragmentLabel,
                          NULL, NULL, NULL);
}

/* The shape covers the middle of the window; the corners keep the clear colour. */
static void checkFrame(void)
{
    if (shapeModel == NULL)
        return; /* checked already; the loop is stopping */
    glClear(GL_COLOR_BUFFER_BIT);
    DrawModel(shapeModel, shapeProgram, "inPosition", NULL, NULL);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    GLubyte middle[3], corner[3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, middle);
    glReadPixels(1, 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, corner);
    check(sameColour(middle, &picture->colour), "the middle of the window is not the %s's %s", picture->shapeName,
          picture->colour.name);
    check(sameColour(corner, &picture->clear), "the corner of the window is not the clear %s", picture->clear.name);

    SaveFramebufferToTGA(copyFile, 0, 0, w, h);
    TextureData copy;
    memset(&copy, 0, sizeof copy);
    check(PictorTextureData(copyFile, &copy) == 1, "the TGA copy does not load");
    if (copy.imageData != NULL) {
        check(copy.width == (GLuint)w && copy.height == (GLuint)h && copy.bpp == 24,
              "the TGA copy has the wrong size or depth");
        check(sameColour(copy.imageData + 3 * ((h / 2) * w + w / 2), &picture->colour),
              "the TGA copy's middle is not %s", picture->colour.name);
        free(copy.imageData);
    }
    check(glGetError() == GL_NO_ERROR, "GL reported an error");
    DisposeModel(shapeModel);
    shapeModel = NULL;
    glutExit();
}

/* Opens a 160 x 120 window named after the program, compiles the shaders,
   runs the program's init and, when nothing failed so far, checks one frame,
   its TGA copy written to <outputFolder>/<program>.tga. Returns the number of
   failed checks, or 1 when no window opens. */
static int runPictureCheck(const PictureCheck *expected, int *argc, char **argv, const char *outputFolder)
{
    picture = expected;
    snprintf(copyFile, sizeof copyFile, "%s/%s.tga", outputFolder, CHECK_PROGRAM);
    glutInit(argc, argv);
    glutInitWindowSize(160, 120);
    if (glutCreateWindow(CHECK_PROGRAM) < 0)
        return 1;
    const GLubyte *clear = picture->clear.rgb;
    glClearColor(clear[0] / 255.0f, clear[1] / 255.0f, clear[2] / 255.0f, 1);
    shapeProgram = compileShape();
    shapeModel = picture->init();
    if (failures > 0)
        return failures;
    glutDisplayFunc(checkFrame);
    glutRepeatingTimer(20);
    glutMainLoop();
    return failures;
}

#endif
