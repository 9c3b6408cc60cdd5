/* Meshwick's module header from C11: the records, the loaders, drawing and
   disposal, called from a C program. Returns the number of failed checks. */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "gl_context.h"
#include "meshwick/Meshwick.h"

/* Builds a cube file in a temporary directory, loads it, and takes the model through centring,
   scaling, reloading and disposal, then tries triangulation and building a model from bare arrays.
   A GL context exists throughout, since the models own GL buffers. A failed check is counted here
   and the run goes on; the count becomes the exit status, so 0 means success. */
static int failures = 0;

static void check(int condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "meshwick_c_test: failed: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    /* A writable array, because mkdtemp replaces the X characters in place. */
    char dir[] = "/tmp/meshwick_c_test_XXXXXX";
    char path[sizeof dir + 16];
    FILE *file;
    Model *model;
    Mesh mesh;
    /* The -1 closes the polygon and counts as an entry, hence a coordCount of 5 for 4 corners. */
    static const int quad[] = {0, 1, 2, 3, -1};
    vec3 *positions;
    GLuint *indices;

    if (mkdtemp(dir) == NULL || !testGLContextCreate(16, 16))
        return 1;
    snprintf(path, sizeof path, "%s/cube.obj", dir);
    file = fopen(path, "w");
    fputs("v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
          "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n",
          file);
    fclose(file);

    model = LoadModel(path);
    check(model != NULL && model->numVertices == 8, "the cube has 8 vertices");
    /* Six square faces give two triangles each, and 6 * 2 * 3 is 36. */
    check(model != NULL && model->numIndices == 36, "the cube has 36 indices");
    check(model != NULL && model->tb == 0, "no texture buffer without texture coordinates");
    check(model != NULL && model->material == NULL, "LoadModel attaches no material");
    CenterModel(model);
    ScaleModel(model, 2, 2, 2);
    ReloadModelData(model);
    DisposeModel(model);

    /* DecomposeToTriangles replaces the mesh's heap lists. */
    memset(&mesh, 0, sizeof mesh);
    mesh.coordIndex = malloc(sizeof quad);
    memcpy(mesh.coordIndex, quad, sizeof quad);
    mesh.coordCount = 5;
    mesh.vertexCount = 4;
    DecomposeToTriangles(&mesh);
    check(mesh.coordCount == 6 && mesh.coordIndex[5] == 3, "a quad becomes two triangles");
    /* Frees the list that DecomposeToTriangles left in the mesh, not the one allocated above. */
    free(mesh.coordIndex);

    /* The module variant takes the arrays over and frees them. */
    positions = calloc(3, sizeof(vec3));
    indices = calloc(3, sizeof(GLuint));
    model = LoadDataToModel(positions, NULL, NULL, NULL, indices, 3, 3);
    check(model != NULL && model->tb == 0 && model->vb != 0, "LoadDataToModel makes buffers");
    /* A null model must be accepted here, as by DisposeModel below. */
    DrawModel(NULL, 0, "inPosition", NULL, NULL);
    DisposeModel(model);
    DisposeModel(NULL);

    free(gMtlLibName);
    /* The file goes first because rmdir removes only an empty directory. */
    remove(path);
    rmdir(dir);
    testGLContextDestroy();
    return failures;
}
