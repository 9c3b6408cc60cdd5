// Draws, with the program variants, a square it writes as an OBJ file and
// loads back, coloured through a uniform upload, in a Fenestra window; checks
// the picture on screen and in a TGA copy, and quits. Needs no data of its
// own. Exit status: number of failed checks.
// Usage: model_check <folder for the model and the TGA copy>
#include <cstdio>
#include <string>

#include "tensorik/Tensorik.hpp"

#define CHECK_PROGRAM "model_check"
#include "pixel_checks.h"

namespace {

const char fragmentSource[] = "#version 150\n"
                              "uniform vec3 tint;\n"
                              "out vec4 colour;\n"
                              "void main() { colour = vec4(tint, 1.0); }\n";

// A unit square around the origin, as two triangles of one quad face.
const char *squareOBJ = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                        "f 1 2 3 4\n";

std::string modelFile;

bool writeModel()
{
    std::FILE *file = std::fopen(modelFile.c_str(), "w");
    if (file == nullptr)
        return false;
    const bool written = std::fputs(squareOBJ, file) >= 0;
    return std::fclose(file) == 0 && written;
}

Model *writeAndLoadSquare()
{
    check(writeModel(), "the square's OBJ file cannot be written");
    Model *square = LoadModel(modelFile.c_str());
    check(square != nullptr && square->numIndices == 6, "the square does not load as two triangles");
    // Half size, moved nowhere: the square covers the middle half of the window.
    uploadMat4ToShader(shapeProgram, "transform", T(0, 0, 0) * S(0.5f));
    uploadUniformVec3ToShader(shapeProgram, "tint", vec3(1, 1, 0));
    return square;
}

const PictureCheck yellowSquareOnBlack = {
    "square", fragmentSource, {{255, 255, 0}, "yellow"}, {{0, 0, 0}, "black"}, writeAndLoadSquare};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: model_check <output folder>\n");
        return 2;
    }
    modelFile = std::string(argv[1]) + "/model_check.obj";
    return runPictureCheck(&yellowSquareOnBlack, &argc, argv, argv[1]);
}
