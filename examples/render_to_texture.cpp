// render_to_texture: draws a model into a framebuffer object (FBO), then
// draws the FBO's picture onto the window through a second shader pass that
// finds its edges. "e" switches between the edges and the picture as it was
// drawn, Escape quits.
//
// usage: render_to_texture [MODEL.obj]    (default: a cube with three materials)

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
void drawModelSet(Model *const *models, GLuint program)
{
    for (Model *const *m = models; *m != nullptr; ++m) {
        const Mtl *material = (*m)->material;
        uploadUniformVec3ToShader(program, "ambient", material ? material->Ka : vec3(0.1f, 0.1f, 0.1f));
        uploadUniformVec3ToShader(program, "diffuse", material ? material->Kd : vec3(0.7f, 0.7f, 0.7f));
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

const float kDegree = 3.14159265f / 180;

GLuint sceneProgram = 0;  // lights the model, as in model_viewer
GLuint edgesProgram = 0;  // reads the FBO's colour texture
Model **models = nullptr;
Model *quad = nullptr;
Framing framing;
FBOstruct *target = nullptr;  // the off-screen picture, as large as the window
int showEdges = 1;

// The FBO record and its GL objects are ours: Shadrel never deletes them.
void releaseTarget()
{
    if (target == nullptr)
        return;
    glDeleteFramebuffers(1, &target->fb);
    glDeleteTextures(1, &target->texid);
    glDeleteRenderbuffers(1, &target->rb);
    std::free(target);
    target = nullptr;
}

// glutMainLoop calls this once before the first frame, then after every
// resize: the FBO follows the window's size, one texel per pixel.
void reshape(int width, int height)
{
    releaseTarget();
    target = initFBO(std::max(width, 1), std::max(height, 1), 0);  // 0: nearest texel, no blending
}

void display()
{
    if (target == nullptr)  // initFBO found no memory for the record
        return;
    // Pass 1: the lit model into the FBO. useFBO also notes the window's
    // viewport, to give it back in pass 2.
    useFBO(target, nullptr, nullptr);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float aspect = float(target->width) / target->height;
    const float distance = 3 * framing.radius;
    uploadMat4ToShader(sceneProgram, "projMatrix", perspective(45, aspect, distance / 100, 2 * distance));
    uploadMat4ToShader(sceneProgram, "mdlMatrix", cameraMatrix(framing, -35 * kDegree, 25 * kDegree, distance));
    drawModelSet(models, sceneProgram);

    // Pass 2: back to the window, with the FBO's colour texture on unit 0;
    // one quad over the whole window runs the edge shader once per pixel.
    useFBO(nullptr, target, nullptr);
    glDisable(GL_DEPTH_TEST);
    uploadUniformIntToShader(edgesProgram, "scene", 0);
    uploadUniformIntToShader(edgesProgram, "showEdges", showEdges);
    DrawModel(quad, edgesProgram, "inPosition", nullptr, "inTexCoord");
    printError("display");
}

void keyboard(unsigned char key, int, int)
{
    if (key == 'e')
        showEdges = 1 - showEdges;
    if (key == 27)  // Escape
        glutExit();
    glutPostRedisplay();
}

}  // namespace

int main(int argc, char **argv)
{
    // glutInit moves into the program's data folder: make the user's path absolute first.
    const std::string modelPath = argc > 1 ? std::filesystem::absolute(argv[1]).string() : "three_materials.obj";
    glutInit(&argc, argv);
    if (glutCreateWindow("Render to texture") < 0)
        return 1;
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);

    glClearColor(0.1f, 0.1f, 0.12f, 1);
    sceneProgram = loadShaders("lit.vert", "lit.frag");
    edgesProgram = loadShaders("screen_quad.vert", "edges.frag");
    models = LoadModelSet(modelPath.c_str());
    if (sceneProgram == 0 || edgesProgram == 0 || models == nullptr || models[0] == nullptr) {
        std::fprintf(stderr, "render_to_texture: nothing to show from %s\n", modelPath.c_str());
        disposeModelSet(models);
        return 1;
    }
    framing = frameModels(models);
    quad = loadScreenQuad();
    std::printf("%s: e switches between edges and the plain picture, Escape quits\n", modelPath.c_str());
    std::fflush(stdout);  // shown now, also when the output goes to a file
    glutMainLoop();

    releaseTarget();
    DisposeModel(quad);
    disposeModelSet(models);
    glDeleteProgram(sceneProgram);
    glDeleteProgram(edgesProgram);
    return 0;
}
