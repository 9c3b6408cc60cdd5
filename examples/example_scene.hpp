// The few pieces the examples share: a set of models drawn with their
// materials, the camera that frames them, and a quad that covers the window.
#ifndef EXAMPLES_EXAMPLE_SCENE_HPP
#define EXAMPLES_EXAMPLE_SCENE_HPP

#include "meshwick/Meshwick.hpp"
#include "tensorik/Tensorik.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Where the models lie: the centre of their bounding box and the radius of a
// sphere about it that holds them all.
struct Framing {
    vec3 centre;
    float radius;
};

inline Framing frameModels(Model *const *models)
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
inline mat4 cameraMatrix(const Framing &framing, float yaw, float pitch, float distance)
{
    return T(0, 0, -distance) * Rx(pitch) * Ry(yaw) * T(-framing.centre.x, -framing.centre.y, -framing.centre.z);
}

// Draws each model with its own material's colours, given to the shader as
// the uniforms "ambient" (Ka) and "diffuse" (Kd). A model whose group named
// no material is grey.
inline void drawModelSet(Model *const *models, GLuint program, bool wireframe)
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
inline void disposeModelSet(Model **models)
{
    for (Model **m = models; m != nullptr && *m != nullptr; ++m)
        DisposeModel(*m);
    std::free(models);
}

// Two triangles from corner (-1, -1) to (1, 1) in clip space, with texture
// coordinates from 0 to 1: drawn with no matrices, they fill the viewport.
// LoadDataToModel keeps these arrays without copying them, and in the program
// variant DisposeModel leaves them alone, so static arrays are fine.
inline Model *loadScreenQuad()
{
    static vec3 corners[] = {vec3(-1, -1, 0), vec3(1, -1, 0), vec3(1, 1, 0), vec3(-1, 1, 0)};
    static vec3 normals[] = {vec3(0, 0, 1), vec3(0, 0, 1), vec3(0, 0, 1), vec3(0, 0, 1)};
    static vec2 texCoords[] = {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)};
    static GLuint indices[] = {0, 1, 2, 0, 2, 3};
    return LoadDataToModel(corners, normals, texCoords, nullptr, indices, 4, 6);
}

#endif
