/* Draws a triangle with the module variants in a Fenestra window, checks a
   little Tensorik arithmetic, the picture on screen and a TGA copy of it, and
   quits. Built by a plain Makefile with pkg-config and by a C-only CMake
   project. Exit status: number of failed checks.
   Usage: triangle_check <folder for the TGA copy> */
#include <stdio.h>
#include <stdlib.h>

#include "fenestra/Fenestra.h"
#include "meshwick/Meshwick.h"
#include "pictor/Pictor.h"
#include "shadrel/Shadrel.h"
#include "tensorik/Tensorik.h"

static const char *vertexSource = "#version 150\n"
                                  "in vec3 inPosition;\n"
                                  "uniform mat4 transform;\n"
                                  "void main() { gl_Position = transform * vec4(inPosition, 1.0); }\n";
static const char *fragmentSource = "#version 150\n"
                                    "out vec4 colour;\n"
                                    "void main() { colour = vec4(0.0, 1.0, 0.0, 1.0); }\n";

static char copyFile[4096];
static GLuint program;
static Model *triangle;
static int failures;

static void check(int ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "triangle_check: %s\n", what);
        failures++;
    }
}

static int isGreen(const GLubyte *rgb) { return rgb[0] == 0 && rgb[1] == 255 && rgb[2] == 0; }
static int isBlack(const GLubyte *rgb) { return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0; }

/* Scaling first, then moving: (1, 1, 1) goes to (3, 4, 5). */
static void checkArithmetic(void)
{
    vec3 p = MultVec3(Mult(T(1, 2, 3), S(2, 2, 2)), SetVec3(1, 1, 1));
    check(p.x == 3 && p.y == 4 && p.z == 5, "Tensorik's T * S moves (1, 1, 1) to the wrong place");
}

/* A triangle in the module variant's own heap arrays, which DisposeModel frees. */
static Model *makeTriangle(void)
{
    vec3 *vertices = malloc(3 * sizeof *vertices);
    GLuint *indices = malloc(3 * sizeof *indices);
    if (vertices == NULL || indices == NULL)
        return NULL;
    vertices[0] = SetVec3(-1, -1, 0);
    vertices[1] = SetVec3(1, -1, 0);
    vertices[2] = SetVec3(0, 1, 0);
    for (GLuint i = 0; i < 3; i++)
        indices[i] = i;
    return LoadDataToModel(vertices, NULL, NULL, NULL, indices, 3, 3);
}

static void init(void)
{
    glClearColor(0, 0, 0, 1);
    program = compileShaders(vertexSource, fragmentSource, NULL, NULL, NULL, "triangle.vert", "triangle.frag", NULL,
                             NULL, NULL);
    mat4 half = S(0.5f, 0.5f, 1);
    glUniformMatrix4fv(glGetUniformLocation(program, "transform"), 1, GL_TRUE, half.m);
    triangle = makeTriangle();
    check(triangle != NULL, "no triangle model");
}

/* The triangle covers the middle of the window; the corners stay black. */
static void display(void)
{
    if (triangle == NULL)
        return; /* checked already, or nothing to draw */
    glClear(GL_COLOR_BUFFER_BIT);
    DrawModel(triangle, program, "inPosition", NULL, NULL);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    int w = viewport[2], h = viewport[3];
    GLubyte middle[3], corner[3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, middle);
    glReadPixels(1, 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, corner);
    check(isGreen(middle), "the middle of the window is not the triangle's green");
    check(isBlack(corner), "the corner of the window is not the clear black");

    SaveFramebufferToTGA(copyFile, 0, 0, w, h);
    TextureData copy = {0};
    check(PictorTextureData(copyFile, &copy) == 1, "the TGA copy does not load");
    if (copy.imageData != NULL) {
        check(copy.width == (GLuint)w && copy.height == (GLuint)h && copy.bpp == 24,
              "the TGA copy has the wrong size or depth");
        check(isGreen(copy.imageData + 3 * ((h / 2) * w + w / 2)), "the TGA copy's middle is not green");
        free(copy.imageData);
    }
    check(glGetError() == GL_NO_ERROR, "GL reported an error");
    DisposeModel(triangle);
    triangle = NULL;
    glutExit();
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: triangle_check <output folder>\n");
        return 2;
    }
    snprintf(copyFile, sizeof copyFile, "%s/triangle_check.tga", argv[1]);
    checkArithmetic();
    glutInit(&argc, argv);
    glutInitWindowSize(160, 120);
    if (glutCreateWindow("Globeshine C consumer") < 0)
        return 1;
    init();
    if (failures > 0)
        return failures;
    glutDisplayFunc(display);
    glutRepeatingTimer(20);
    glutMainLoop();
    return failures;
}
