// Draws, with the program variants, a square it writes as an OBJ file and
// loads back, coloured through a uniform upload, in a Fenestra window; checks
// the picture on screen and in a TGA copy, and quits. Needs no data of its
// own. Exit status: number of failed checks.
// Usage: model_check <folder for the model and the TGA copy>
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
                             "uniform vec3 tint;\n"
                             "out vec4 colour;\n"
                             "void main() { colour = vec4(tint, 1.0); }\n";

// A unit square around the origin, as two triangles of one quad face.
const char *squareOBJ = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                        "f 1 2 3 4\n";

std::string modelFile;
std::string copyFile;
GLuint program = 0;
Model *square = nullptr;
int failures = 0;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "model_check: %s\n", what);
        failures++;
    }
}

bool isYellow(const GLubyte *rgb) { return rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 0; }
bool isBlack(const GLubyte *rgb) { return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0; }

bool writeModel()
{
    std::FILE *file = std::fopen(modelFile.c_str(), "w");
    if (file == nullptr)
        return false;
    const bool written = std::fputs(squareOBJ, file) >= 0;
    return std::fclose(file) == 0 && written;
}

void init()
{
    glClearColor(0, 0, 0, 1);
    program = compileShaders(vertexSource, fragmentSource, nullptr, nullptr, nullptr, "square.vert", "square.frag",
                             nullptr, nullptr, nullptr);
    check(writeModel(), "the square's OBJ file cannot be written");
    square = LoadModel(modelFile.c_str());
    check(square != nullptr && square->numIndices == 6, "the square does not load as two triangles");
    // Half size, moved nowhere: the square covers the middle half of the window.
    uploadMat4ToShader(program, "transform", T(0, 0, 0) * S(0.5f));
    uploadUniformVec3ToShader(program, "tint", vec3(1, 1, 0));
}

// The square covers the middle of the window; the corners keep the clear colour.
void display()
{
    if (square == nullptr)
        return;  // checked already; the loop is stopping
    glClear(GL_COLOR_BUFFER_BIT);
    DrawModel(square, program, "inPosition", nullptr, nullptr);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    GLubyte middle[3], corner[3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, middle);
    glReadPixels(1, 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, corner);
    check(isYellow(middle), "the middle of the window is not the square's yellow");
    check(isBlack(corner), "the corner of the window is not the clear black");

    SaveFramebufferToTGA(copyFile.c_str(), 0, 0, w, h);
    TextureData copy = {};
    check(PictorTextureData(copyFile.c_str(), &copy) == 1, "the TGA copy does not load");
    if (copy.imageData != nullptr) {
        check(copy.width == GLuint(w) && copy.height == GLuint(h) && copy.bpp == 24,
              "the TGA copy has the wrong size or depth");
        check(isYellow(copy.imageData + 3 * ((h / 2) * w + w / 2)), "the TGA copy's middle is not yellow");
        std::free(copy.imageData);
    }
    check(glGetError() == GL_NO_ERROR, "GL reported an error");
    DisposeModel(square);
    square = nullptr;
    glutExit();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: model_check <output folder>\n");
        return 2;
    }
    modelFile = std::string(argv[1]) + "/model_check.obj";
    copyFile = std::string(argv[1]) + "/model_check.tga";
    glutInit(&argc, argv);
    glutInitWindowSize(160, 120);
    if (glutCreateWindow("Globeshine program variants") < 0)
        return 1;
    init();
    if (failures > 0)
        return failures;
    glutDisplayFunc(display);
    glutRepeatingTimer(20);
    glutMainLoop();
    return failures;
}
