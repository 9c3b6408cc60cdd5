// Step 4 of docs/getting-started.md: a model whose MTL file names a TGA
// texture ("map_Kd"), read by Pictor and drawn lit. Escape quits.
//
// usage: step4_texture

#include "fenestra/Fenestra.h"
#include "meshwick/Meshwick.hpp"
#include "pictor/Pictor.h"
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
    uploadMat4ToShader(program, "mdlMatrix", T(0, 0, -6) * Rx(0.45f) * Ry(-0.6f));
    for (Model **part = parts; *part != nullptr; ++part) {
        glBindTexture(GL_TEXTURE_2D, (*part)->material ? (*part)->material->texidKd : 0);
        DrawModel(*part, program, "inPosition", "inNormal", "inTexCoord");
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
    if (glutCreateWindow("Step 4: a texture") < 0)
        return 1;
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glClearColor(0.15f, 0.15f, 0.18f, 1);
    glEnable(GL_DEPTH_TEST);

    program = loadShaders("textured_lit.vert", "textured_lit.frag");
    parts = LoadModelSet("textured_cube.obj");
    if (program == 0 || parts == nullptr || parts[0] == nullptr)
        return 1;
    // Each part's material names its texture file; the texidKd field is ours to fill.
    // The shader's colourMap reads texture unit 0, where glBindTexture binds.
    for (Model **part = parts; *part != nullptr; ++part) {
        Mtl *material = (*part)->material;
        if (material == nullptr || material->map_Kd[0] == '\0')
            continue;
        GLuint texture = 0;
        PictorTextureSimple(material->map_Kd, &texture);  // 0, with a line on standard error, if it fails
        material->texidKd = static_cast<int>(texture);
    }
    glutMainLoop();

    for (Model **part = parts; *part != nullptr; ++part)
        DisposeModel(*part);
    std::free(parts);
    glDeleteProgram(program);
    return 0;
}
