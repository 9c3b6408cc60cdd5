/* Draws a triangle with the module variants in a Fenestra window, checks a
   little Tensorik arithmetic, the picture on screen and a TGA copy of it, and
   quits. Built by a plain Makefile with pkg-config and by a C-only CMake
   project. Exit status: number of failed checks.
   Usage: triangle_check <folder for the TGA copy> */
#include <stdio.h>
#include <stdlib.h>

#include "tensorik/Tensorik.h"

#define CHECK_PROGRAM "triangle_check"
#include "pixel_checks.h"

static const char fragmentSource[] = "#version 150\n"
                                     "out vec4 colour;\n"
                                     "void main() { colour = vec4(0.0, 1.0, 0.0, 1.0); }\n";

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

static Model *makeHalfSizeTriangle(void)
{
    mat4 half = S(0.5f, 0.5f, 1);
    glUniformMatrix4fv(glGetUniformLocation(shapeProgram, "transform"), 1, GL_TRUE, half.m);
    Model *triangle = makeTriangle();
    check(triangle != NULL, "no triangle model");
    return triangle;
}

static const PictureCheck greenTriangleOnBlack = {
    "triangle", fragmentSource, {{0, 255, 0}, "green"}, {{0, 0, 0}, "black"}, makeHalfSizeTriangle};

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: triangle_check <output folder>\n");
        return 2;
    }
    checkArithmetic();
    return runPictureCheck(&greenTriangleOnBlack, &argc, argv, argv[1]);
}
