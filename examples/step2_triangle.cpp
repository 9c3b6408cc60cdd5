// Step 2 of docs/getting-started.md: a triangle drawn by a shader program
// read from two files. Escape quits.
//
// usage: step2_triangle

#include "fenestra/Fenestra.h"
#include "meshwick/Meshwick.hpp"
#include "shadrel/Shadrel.h"
#include "tensorik/Tensorik.hpp"

namespace {

GLuint program = 0;
Model *triangle = nullptr;

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    // The positions go to the shader's "inPosition"; there are no normals or texture coordinates.
    DrawModel(triangle, program, "inPosition", nullptr, nullptr);
    printError("display");  // prints a line only when GL reports an error
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27)  // Escape
        glutExit();
}

}  // namespace

int main(int argc, char **argv)
{
    // glutInit moves into the program's data folder, where the shaders are.
    glutInit(&argc, argv);
    glutInitWindowSize(400, 300);
    if (glutCreateWindow("Step 2: a triangle") < 0)
        return 1;
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glClearColor(0.15f, 0.15f, 0.18f, 1);

    // A program whose shaders did not compile or link still has a name: ask GL.
    program = loadShaders("triangle.vert", "triangle.frag");
    GLint linked = GL_FALSE;
    if (program != 0)
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        return 1;  // loadShaders has printed the log

    // Three corners in clip space (x and y from -1 to 1), counter-clockwise.
    // The model keeps these arrays without copying them: they must outlive it.
    static vec3 corners[] = {vec3(-0.8f, -0.7f, 0), vec3(0.8f, -0.7f, 0), vec3(0, 0.8f, 0)};
    static GLuint indices[] = {0, 1, 2};
    triangle = LoadDataToModel(corners, nullptr, nullptr, nullptr, indices, 3, 3);
    glutMainLoop();

    DisposeModel(triangle);
    glDeleteProgram(program);
    return 0;
}
