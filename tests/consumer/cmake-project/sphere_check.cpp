// Draws the installed demo's sphere in a Fenestra window, checks the picture
// on screen and in a TGA copy, and quits. Exit status: number of failed checks.
// Usage: sphere_check <installed share/globeshine> <folder for the TGA copy>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fenestra/Fenestra.h"
#include "meshwick/Meshwick.hpp"
#include "pictor/Pictor.h"
#include "shadrel/Shadrel.h"
#include "tensorik/Tensorik.hpp"

namespace {

const char *vertexSource = "#version 150\n"
                           "in vec3 inPosition;\n"
                           "uniform mat4 transform;\n"
                           "void main() { gl_Position = transform * vec4(inPosition, 1.0); }\n";
const char *fragmentSource = "#version 150\n"
                             "out vec4 colour;\n"
                             "void main() { colour = vec4(1.0, 0.0, 0.0, 1.0); }\n";

std::string dataFolder;
std::string copyFile;
GLuint program = 0;
Model *sphere = nullptr;
int failures = 0;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "sphere_check: %s\n", what);
        failures++;
    }
}

bool isRed(const GLubyte *rgb) { return rgb[0] == 255 && rgb[1] == 0 && rgb[2] == 0; }
bool isBlue(const GLubyte *rgb) { return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 255; }

void init()
{
    glClearColor(0, 0, 1, 1);
    program = compileShaders(vertexSource, fragmentSource, nullptr, nullptr, nullptr, "sphere.vert", "sphere.frag",
                             nullptr, nullptr, nullptr);
    sphere = LoadModel((dataFolder + "/sphere.obj").c_str());
    check(sphere->numIndices > 0, "the installed sphere.obj has no triangles");
    uploadMat4ToShader(program, "transform", frustum(-0.5, 0.5, -0.5, 0.5, 1, 30) * T(0, 0, -3));
    GLuint earth = 0;
    PictorTextureSimple((dataFolder + "/Earth.tga").c_str(), &earth);
    check(earth != 0, "the installed Earth.tga does not load");
}

// The sphere covers the middle of the window; the corners keep the clear colour.
void display()
{
    if (sphere == nullptr)
        return;  // checked already; the loop is stopping
    glClear(GL_COLOR_BUFFER_BIT);
    DrawModel(sphere, program, "inPosition", nullptr, nullptr);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    GLubyte middle[3], corner[3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, middle);
    glReadPixels(1, 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, corner);
    check(isRed(middle), "the middle of the window is not the sphere's red");
    check(isBlue(corner), "the corner of the window is not the clear blue");

    SaveFramebufferToTGA(copyFile.c_str(), 0, 0, w, h);
    TextureData copy = {};
    check(PictorTextureData(copyFile.c_str(), &copy) == 1, "the TGA copy does not load");
    if (copy.imageData != nullptr) {
        check(copy.width == GLuint(w) && copy.height == GLuint(h) && copy.bpp == 24,
              "the TGA copy has the wrong size or depth");
        check(isRed(copy.imageData + 3 * ((h / 2) * w + w / 2)), "the TGA copy's middle is not red");
        std::free(copy.imageData);
    }
    check(glGetError() == GL_NO_ERROR, "GL reported an error");
    DisposeModel(sphere);
    sphere = nullptr;
    glutExit();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sphere_check <share/globeshine folder> <output folder>\n");
        return 2;
    }
    dataFolder = argv[1];
    copyFile = std::string(argv[2]) + "/sphere_check.tga";
    glutInit(&argc, argv);
    glutInitWindowSize(160, 120);
    if (glutCreateWindow("Globeshine consumer") < 0)
        return 1;
    init();
    if (failures > 0)
        return failures;
    glutDisplayFunc(display);
    glutRepeatingTimer(20);
    glutMainLoop();
    return failures;
}
