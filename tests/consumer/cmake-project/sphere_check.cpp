// Draws the installed demo's sphere in a Fenestra window, checks the picture
// on screen and in a TGA copy, and quits. Exit status: number of failed checks.
// Usage: sphere_check <installed share/globeshine> <folder for the TGA copy>
#include <cstdio>
#include <string>

#include "tensorik/Tensorik.hpp"

#define CHECK_PROGRAM "sphere_check"
#include "../programs/pixel_checks.h"

namespace {

const char fragmentSource[] = "#version 150\n"
                              "out vec4 colour;\n"
                              "void main() { colour = vec4(1.0, 0.0, 0.0, 1.0); }\n";

std::string dataFolder;

Model *loadSphere()
{
    Model *sphere = LoadModel((dataFolder + "/sphere.obj").c_str());
    check(sphere != nullptr && sphere->numIndices > 0, "the installed sphere.obj has no triangles");
    uploadMat4ToShader(shapeProgram, "transform", frustum(-0.5, 0.5, -0.5, 0.5, 1, 30) * T(0, 0, -3));
    GLuint earth = 0;
    PictorTextureSimple((dataFolder + "/Earth.tga").c_str(), &earth);
    check(earth != 0, "the installed Earth.tga does not load");
    return sphere;
}

const PictureCheck redSphereOnBlue = {
    "sphere", fragmentSource, {{255, 0, 0}, "red"}, {{0, 0, 255}, "blue"}, loadSphere};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sphere_check <share/globeshine folder> <output folder>\n");
        return 2;
    }
    dataFolder = argv[1];
    return runPictureCheck(&redSphereOnBlue, &argc, argv, argv[2]);
}
