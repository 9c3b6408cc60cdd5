// screenshot: draws a colour ramp and saves the window as a TGA file when
// "s" is pressed (each press writes the file again). Escape quits.
//
// usage: screenshot [FILE.tga]    (default: screenshot.tga in the folder it was started from)

#include "fenestra/Fenestra.h"
#include "meshwick/Meshwick.hpp"
#include "pictor/Pictor.h"
#include "shadrel/Shadrel.h"
#include "tensorik/Tensorik.hpp"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Two triangles from corner (-1, -1) to (1, 1) in clip space, with texture
// coordinates from 0 to 1: drawn with no matrices, they fill the viewport.
// LoadDataToModel keeps these arrays without copying them, and in the program
// variant DisposeModel leaves them alone, so static arrays are fine.
Model *loadScreenQuad()
{
    static vec3 corners[] = {vec3(-1, -1, 0), vec3(1, -1, 0), vec3(1, 1, 0), vec3(-1, 1, 0)};
    static vec3 normals[] = {vec3(0, 0, 1), vec3(0, 0, 1), vec3(0, 0, 1), vec3(0, 0, 1)};
    static vec2 texCoords[] = {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)};
    static GLuint indices[] = {0, 1, 2, 0, 2, 3};
    return LoadDataToModel(corners, normals, texCoords, nullptr, indices, 4, 6);
}

GLuint program = 0;
Model *quad = nullptr;
std::string shotPath;
bool saveRequested = false;

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    DrawModel(quad, program, "inPosition", nullptr, "inTexCoord");
    // The finished frame is in the back buffer until it is shown, right after
    // this function returns: this is the moment to read it.
    if (saveRequested) {
        saveRequested = false;
        std::printf("saving the window to %s\n", shotPath.c_str());
        SaveFramebufferToTGA(shotPath.c_str(), 0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
        std::fflush(stdout);
    }
    printError("display");
}

// A key callback runs between frames, when the back buffer holds nothing
// worth saving: it asks for a frame and lets display() save it.
void keyboard(unsigned char key, int, int)
{
    if (key == 's') {
        saveRequested = true;
        glutPostRedisplay();
    }
    if (key == 27)  // Escape
        glutExit();
}

}  // namespace

int main(int argc, char **argv)
{
    // glutInit moves into the program's data folder, where the shaders are;
    // the picture goes where the user was.
    shotPath = std::filesystem::absolute(argc > 1 ? argv[1] : "screenshot.tga").string();
    glutInit(&argc, argv);
    if (glutCreateWindow("Screenshot") < 0)
        return 1;
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);

    program = loadShaders("screen_quad.vert", "ramp.frag");
    if (program == 0)
        return 1;
    quad = loadScreenQuad();
    std::printf("press s to save the window to %s, Escape to quit\n", shotPath.c_str());
    std::fflush(stdout);
    glutMainLoop();

    DisposeModel(quad);
    glDeleteProgram(program);
    return 0;
}
