// The three ways to a model: a whole OBJ file, one per material group, or
// the caller's arrays.
#include <cstdlib>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "meshwick/gl/gl.h"

namespace {

// A model of the load that is not handed out: it has no GL objects yet.
void DiscardModel(Model *model)
{
    if (model == nullptr)
        return;
    free(model->vertexArray);
    free(model->normalArray);
    free(model->texCoordArray);
    free(model->indexArray);
    free(model->material);
    free(model);
}

void DiscardModels(Model **models)
{
    for (int i = 0; models != nullptr && models[i] != nullptr; ++i)
        DiscardModel(models[i]);
    free(models);
}

// What an attempt tried again leaves in the globals is its own, not the caller's.
void DiscardLoadGlobals()
{
    DisposeMtlList(gMaterials);
    gMaterials = nullptr;
    free(gMtlLibName);
    gMtlLibName = nullptr;
    ReleaseMtlNameList();
}

// The mesh a load whose arrays cannot be had leaves: the steps after it give the empty result.
Mesh *EmptyMesh() { return static_cast<Mesh *>(calloc(1, sizeof(Mesh))); }

// Whether a load that ran out of memory gave the empty result already: its arrays could not be had.
bool GaveTheEmptyResult(bool empty) { return LoadSaidTooLarge() && empty; }

// LoadModel's steps after the parse; the mesh is disposed of.
Model *ModelOfMesh(Mesh *mesh, FollowingLists following)
{
    DecomposeToTriangles(mesh);
    const char *materialName = mesh != nullptr ? mesh->materialName : nullptr;
    const Mtl *material = materialName != nullptr ? FindMaterial(IndexMaterials(gMaterials), materialName) : nullptr;
    Model *model = GenerateModelWithNormals(mesh, material, following);
    DisposeMesh(mesh);
    return model;
}

Model *AttemptModel(const char *name)
{
    const LoadThreadsScope crew;
    FollowingLists following;
    Mesh *mesh = LoadOBJLeavingFollowers(name, &following);
    return ModelOfMesh(mesh, following);
}

}  // namespace

Model *ModelFromOBJ(const char *name)
{
    const std::lock_guard<std::recursive_mutex> oneAtATime(LoadLock());
    Model *model = nullptr;
    const bool ranShort = AttemptLoad([&] { model = AttemptModel(name); },
                                      [&] {
                                          DiscardModel(model);
                                          DiscardLoadGlobals();
                                      });
    if (!ranShort || model == nullptr || GaveTheEmptyResult(model->numVertices == 0 && model->numIndices == 0))
        return model;
    DiscardModel(model);
    if (!LoadSaidTooLarge())
        SayTooLarge(name);
    const LoadThreadsScope crew;
    return ModelOfMesh(EmptyMesh(), FollowingLists());
}

Model *LoadModel(const char *name)
{
    Model *model = ModelFromOBJ(name);
    if (model == nullptr)
        return nullptr;
    GenModelBuffers(model);
    SetModelArraysOwner(model, false);
    return model;
}

namespace {

// LoadModelSet's steps after the parse; the mesh and gMaterials are disposed of.
Model **ModelsOfMesh(Mesh *mesh)
{
    Mesh **parts = SplitToMeshes(mesh);  // null for a refused mesh: no models
    int count = 0;
    while (parts != nullptr && parts[count] != nullptr)
        ++count;
    Model **models = static_cast<Model **>(calloc(static_cast<size_t>(count) + 1, sizeof(Model *)));
    // Looked up once per load: a scan of the list per group grows with groups x materials.
    const MaterialsByName materials = IndexMaterials(gMaterials);
    for (int i = 0; i < count; ++i) {
        DecomposeToTriangles(parts[i]);
        // Takes its copy of the group's material while gMaterials is loaded.
        if (models != nullptr)
            models[i] =
                GenerateModelWithNormals(parts[i], FindMaterial(materials, parts[i]->materialName), FollowingLists());
        DisposeMesh(parts[i]);
    }
    free(parts);
    DisposeMtlList(gMaterials);
    DisposeMesh(mesh);
    gMtlNameList = nullptr;
    gMaterials = nullptr;
    return models;
}

Model **AttemptModels(const char *name)
{
    const LoadThreadsScope crew;
    return ModelsOfMesh(LoadOBJ(name));
}

}  // namespace

Model **ModelsFromOBJGroups(const char *name)
{
    const std::lock_guard<std::recursive_mutex> oneAtATime(LoadLock());
    Model **models = nullptr;
    const bool ranShort = AttemptLoad([&] { models = AttemptModels(name); },
                                      [&] {
                                          DiscardModels(models);
                                          DiscardLoadGlobals();
                                      });
    if (!ranShort || models == nullptr || GaveTheEmptyResult(models[0] == nullptr))
        return models;
    DiscardModels(models);
    if (!LoadSaidTooLarge())
        SayTooLarge(name);
    const LoadThreadsScope crew;
    return ModelsOfMesh(EmptyMesh());
}

Model **LoadModelSet(const char *name)
{
    Model **models = ModelsFromOBJGroups(name);
    for (int i = 0; models != nullptr && models[i] != nullptr; ++i) {
        GenModelBuffers(models[i]);
        SetModelArraysOwner(models[i], false);
    }
    return models;
}

Model *LoadDataToModel(vec3 *vertices, vec3 *normals, vec2 *texCoords, vec3 *colors, GLuint *indices, int numVert,
                       int numInd)
{
    (void)colors;  // accepted for the caller's symmetry, never used
    Model *m = static_cast<Model *>(calloc(1, sizeof(Model)));
    if (m == nullptr)
        return nullptr;
    m->vertexArray = vertices;
    m->texCoordArray = texCoords;
    m->normalArray = normals;
    m->indexArray = indices;
    m->numVertices = numVert;
    m->numIndices = numInd;
    SetModelArraysOwner(m, true);
    GenModelBuffers(m);
    return m;
}
