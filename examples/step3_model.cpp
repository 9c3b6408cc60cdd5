// Step 3 of docs/getting-started.md: a model read from an OBJ file, each part
// in the colours its MTL file gives, lit by one light. Escape quits.
//
// usage: step3_model

#include "fenestra/Fenestra.h"
#include "meshwick/Meshwick.hpp"
#include "shadrel/Shadrel.h"
#include "tensorik/Tensorik.hpp"

#include <cstdlib>

namespace {

GLuint program = 0;
Model **parts = nullptr;  // one model per material of the file, then null

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float aspect = float(glutGet(GLUT_WINDOW_WIDTH)) / float(glutGet(GLUT_WINDOW_HEIGHT));
    uploadMat4ToShader(program, "projMatrix", perspective(45, aspect, 1, 20));
    // Model to eye space: the cube turned to show three faces, then moved 6 units away.
    uploadMat4ToShader(program, "mdlMatrix", T(0, 0, -6) * Rx(0.45f) * Ry(-0.6f));
    for (Model **part = parts; *part != nullptr; ++part) {
        const Mtl *material = (*part)->material;  // the part's copy of its MTL entry
        uploadUniformVec3ToShader(program, "ambient", material ? material->Ka : vec3(0.1f, 0.1f, 0.1f));
        uploadUniformVec3ToShader(program, "diffuse", material ? material->Kd : vec3(0.7f, 0.7f, 0.7f));
        DrawModel(*part, program, "inPosition", "inNormal", nullptr);
    }
    printError("display");
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27)  // Escape
        glutExit();
}

}  // namespace

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    if (glutCreateWindow("Step 3: a model") < 0)
        return 1;
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glClearColor(0.15f, 0.15f, 0.18f, 1);
    glEnable(GL_DEPTH_TEST);

    program = loadShaders("lit.vert", "lit.frag");
    // The OBJ file names its MTL file ("mtllib"); both are read here.
    parts = LoadModelSet("three_materials.obj");
    if (program == 0 || parts == nullptr || parts[0] == nullptr)
        return 1;  // the libraries have printed why
    glutMainLoop();

    for (Model **part = parts; *part != nullptr; ++part)
        DisposeModel(*part);
    std::free(parts);
    glDeleteProgram(program);
    return 0;
}
