// The three ways to a model: a whole OBJ file, one per material group, or
// the caller's arrays.
#include <cstdlib>

#include "meshwick/internal.h"

bool NormalsAreMadeInTheModel(const Mesh *mesh)
{
    return mesh != nullptr && mesh->vertexNormals == nullptr && mesh->normalsIndex == nullptr &&
           mesh->textureIndex == nullptr;
}

Model *ModelFromOBJ(const char *name)
{
    const LoadThreadsScope crew;
    FollowingLists following;
    Mesh *mesh = LoadOBJLeavingFollowers(name, &following);
    DecomposeToTriangles(mesh);
    const bool normalsInModel = NormalsAreMadeInTheModel(mesh);
    if (!normalsInModel)
        GenerateNormalsFollowing(mesh, &following);
    Model *model = GenerateModelFollowing(mesh, following);
    if (normalsInModel)
        GenerateModelNormals(model, mesh);
    DisposeMesh(mesh);
    return model;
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

Model **ModelsFromOBJGroups(const char *name)
{
    const LoadThreadsScope crew;
    Mesh *mesh = LoadOBJ(name);
    Mesh **parts = SplitToMeshes(mesh);  // null for a refused mesh: no models
    int count = 0;
    while (parts != nullptr && parts[count] != nullptr)
        ++count;
    Model **models = static_cast<Model **>(calloc(static_cast<size_t>(count) + 1, sizeof(Model *)));
    // Looked up once per load: a scan of the list per group grows with groups x materials.
    const MaterialsByName materials = IndexMaterials(gMaterials);
    for (int i = 0; i < count; ++i) {
        DecomposeToTriangles(parts[i]);
        GenerateNormals(parts[i]);
        // Takes its copy of the group's material while gMaterials is loaded.
        if (models != nullptr)
            models[i] = GenerateModelOf(parts[i], FindMaterial(materials, parts[i]->materialName));
        DisposeMesh(parts[i]);
    }
    free(parts);
    DisposeMtlList(gMaterials);
    DisposeMesh(mesh);
    gMtlNameList = nullptr;
    gMaterials = nullptr;
    return models;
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
