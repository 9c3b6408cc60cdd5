// Step 5 of docs/getting-started.md: the textured, lit cube of step 4 turning
// by itself. Drag with the left mouse button to tip and turn it, space to
// stop and start the turning, "+" and "-" to turn faster and slower, Escape
// to quit.
//
// usage: step5_turning

#include "fenestra/Fenestra.h"
#include "meshwick/Meshwick.hpp"
#include "pictor/Pictor.h"
#include "shadrel/Shadrel.h"
#include "tensorik/Tensorik.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

const float kDegree = 3.14159265f / 180;

GLuint program = 0;
Model **parts = nullptr;  // one model per material of the file, then null
float yaw = -35 * kDegree, pitch = 25 * kDegree;
float turnsPerSecond = 0.125f;
bool turning = true;
int lastTime = 0;          // milliseconds since glutInit at the last frame
int dragX = 0, dragY = 0;  // where the pointer was at the last drag step
bool dragging = false;     // the left button is down

void display()
{
    // Turn by the time since the last frame, so the speed does not depend on the frame rate.
    const int now = glutGet(GLUT_ELAPSED_TIME);
    if (turning)
        yaw += (now - lastTime) * 0.001f * turnsPerSecond * 360 * kDegree;
    lastTime = now;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float aspect = float(glutGet(GLUT_WINDOW_WIDTH)) / float(glutGet(GLUT_WINDOW_HEIGHT));
    uploadMat4ToShader(program, "projMatrix", perspective(45, aspect, 1, 20));
    uploadMat4ToShader(program, "mdlMatrix", T(0, 0, -6) * Rx(pitch) * Ry(yaw));
    for (Model **part = parts; *part != nullptr; ++part) {
        glBindTexture(GL_TEXTURE_2D, (*part)->material ? (*part)->material->texidKd : 0);
        DrawModel(*part, program, "inPosition", "inNormal", "inTexCoord");
    }
    printError("display");
}

void keyboard(unsigned char key, int, int)
{
    if (key == ' ')
        turning = !turning;
    if (key == '+' || key == '=')  // "=" is the "+" key without Shift
        turnsPerSecond *= 1.5f;
    if (key == '-')
        turnsPerSecond /= 1.5f;
    if (key == 27)  // Escape
        glutExit();
}

// The motion callback hears drags with any button: only the left one turns.
void mouse(int button, int state, int x, int y)
{
    if (button == 0) {
        dragging = state == 0;  // down
        dragX = x;
        dragY = y;
    }
}

// Half a degree per pixel: right turns the front to the right, down tips it
// towards the viewer (window y grows downward).
void drag(int x, int y)
{
    if (!dragging)
        return;
    yaw += (x - dragX) * 0.5f * kDegree;
    pitch += (y - dragY) * 0.5f * kDegree;
    dragX = x;
    dragY = y;
    glutPostRedisplay();  // for when the turning is stopped
}

}  // namespace

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    if (glutCreateWindow("Step 5: turning") < 0)
        return 1;
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutMotionFunc(drag);
    glutRepeatingTimer(16);  // a redraw about 60 times a second
    glClearColor(0.15f, 0.15f, 0.18f, 1);
    glEnable(GL_DEPTH_TEST);

    program = loadShaders("textured_lit.vert", "textured_lit.frag");
    parts = LoadModelSet("textured_cube.obj");
    if (program == 0 || parts == nullptr || parts[0] == nullptr)
        return 1;
    for (Model **part = parts; *part != nullptr; ++part) {
        Mtl *material = (*part)->material;
        if (material == nullptr || material->map_Kd[0] == '\0')
            continue;
        GLuint texture = 0;
        PictorTextureSimple(material->map_Kd, &texture);
        material->texidKd = static_cast<int>(texture);
    }
    std::printf("drag to turn, space to stop or start, + and - for the speed, Escape to quit\n");
    std::fflush(stdout);  // shown now, also when the output goes to a file
    glutMainLoop();

    for (Model **part = parts; *part != nullptr; ++part)
        DisposeModel(*part);
    std::free(parts);
    glDeleteProgram(program);
    return 0;
}
