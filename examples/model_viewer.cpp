// model_viewer: shows an OBJ model in the colours of its MTL materials.
// Drag with the left mouse button to turn it, "+" and "-" to come closer and
// go back, "w" to switch between faces and a wireframe, Escape to quit.
//
// usage: model_viewer [MODEL.obj]    (default: a cube with three materials)

#include "fenestra/Fenestra.h"
#include "meshwick/Meshwick.hpp"
#include "shadrel/Shadrel.h"
#include "tensorik/Tensorik.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Where the models lie: the centre of their bounding box and the radius of a
// sphere about it that holds them all.
struct Framing {
    vec3 centre;
    float radius;
};

Framing frameModels(Model *const *models)
{
    vec3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (Model *const *m = models; *m != nullptr; ++m)
        for (int i = 0; i < (*m)->numVertices; ++i) {
            const vec3 p = (*m)->vertexArray[i];
            low = vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
    if (low.x > high.x)  // no vertices at all
        return {vec3(0, 0, 0), 1};
    const vec3 centre = (low + high) * 0.5f;
    const float radius = Norm(high - centre);
    return {centre, radius > 0 ? radius : 1};
}

// Model to eye space: the models' centre moved to the origin, turned by yaw
// about the vertical axis and by pitch towards the viewer, then pushed
// `distance` away from the eye. Angles in radians.
mat4 cameraMatrix(const Framing &framing, float yaw, float pitch, float distance)
{
    return T(0, 0, -distance) * Rx(pitch) * Ry(yaw) * T(-framing.centre.x, -framing.centre.y, -framing.centre.z);
}

// Draws each model with its own material's colours, given to the shader as
// the uniforms "ambient" (Ka) and "diffuse" (Kd). A model whose group named
// no material is grey.
void drawModelSet(Model *const *models, GLuint program, bool wireframe)
{
    for (Model *const *m = models; *m != nullptr; ++m) {
        const Mtl *material = (*m)->material;
        uploadUniformVec3ToShader(program, "ambient", material ? material->Ka : vec3(0.1f, 0.1f, 0.1f));
        uploadUniformVec3ToShader(program, "diffuse", material ? material->Kd : vec3(0.7f, 0.7f, 0.7f));
        if (wireframe)
            DrawWireframeModel(*m, program, "inPosition", "inNormal", nullptr);
        else
            DrawModel(*m, program, "inPosition", "inNormal", nullptr);
    }
}

// The list LoadModelSet returned is ours: each model, then the list itself.
void disposeModelSet(Model **models)
{
    for (Model **m = models; m != nullptr && *m != nullptr; ++m)
        DisposeModel(*m);
    std::free(models);
}

const float kDegree = 3.14159265f / 180;

GLuint program = 0;
Model **models = nullptr;  // one model per material group, then null
Framing framing;
float yaw = -35 * kDegree;  // the cube shows three faces, one of each material
float pitch = 25 * kDegree;
float distance = 0;  // from the eye to the models' centre; set once they are loaded
bool wireframe = false;
int dragX = 0, dragY = 0;  // where the pointer was at the last drag step
bool dragging = false;     // the left button is down

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float aspect = float(glutGet(GLUT_WINDOW_WIDTH)) / std::max(1, glutGet(GLUT_WINDOW_HEIGHT));
    // The far plane moves with the camera, so zooming out never cuts the model off.
    uploadMat4ToShader(program, "projMatrix", perspective(45, aspect, distance / 100, distance + 2 * framing.radius));
    uploadMat4ToShader(program, "mdlMatrix", cameraMatrix(framing, yaw, pitch, distance));
    drawModelSet(models, program, wireframe);
    printError("display");
}

void keyboard(unsigned char key, int, int)
{
    if (key == '+' || key == '=')  // "=" is the "+" key without Shift
        distance = std::max(distance / 1.25f, framing.radius * 1.05f);
    if (key == '-')
        distance *= 1.25f;
    if (key == 'w')
        wireframe = !wireframe;
    if (key == 27)  // Escape
        glutExit();
    glutPostRedisplay();  // nothing is drawn again unless we ask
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

// Half a degree per pixel; moving right turns the front to the right, moving
// down tips it down (mouse y grows downward).
void drag(int x, int y)
{
    if (!dragging)
        return;
    yaw += (x - dragX) * 0.5f * kDegree;
    pitch += (y - dragY) * 0.5f * kDegree;
    dragX = x;
    dragY = y;
    glutPostRedisplay();
}

}  // namespace

int main(int argc, char **argv)
{
    // glutInit moves into the program's data folder, so a path given by the
    // user is made absolute first; the default model lies in that folder.
    const std::string modelPath = argc > 1 ? std::filesystem::absolute(argv[1]).string() : "three_materials.obj";
    glutInit(&argc, argv);
    if (glutCreateWindow("Model viewer") < 0)
        return 1;
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutMotionFunc(drag);

    // The window's GL context is current from glutCreateWindow on.
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glEnable(GL_DEPTH_TEST);
    program = loadShaders("lit.vert", "lit.frag");
    models = LoadModelSet(modelPath.c_str());
    if (program == 0 || models == nullptr || models[0] == nullptr) {
        std::fprintf(stderr, "model_viewer: nothing to show from %s\n", modelPath.c_str());
        disposeModelSet(models);
        return 1;
    }
    framing = frameModels(models);
    distance = 3 * framing.radius;

    int count = 0;
    while (models[count] != nullptr)
        ++count;
    std::printf("%s: %d part(s); drag to turn, + and - to zoom, w for wireframe, Escape to quit\n", modelPath.c_str(),
                count);
    std::fflush(stdout);  // shown now, also when the output goes to a file
    glutMainLoop();

    disposeModelSet(models);
    glDeleteProgram(program);
    return 0;
}
