// What the mesh folder offers the others: the steps from a mesh to a model
// (triangles, normals, unification) and the material lookup.
#ifndef MESHWICK_MESH_MESH_H
#define MESHWICK_MESH_MESH_H

#include <cstdint>

#include "meshwick/obj/obj.h"
#include "meshwick/runtime/runtime.h"

// Index lists a mesh is given without, because they would hold the position
// list's entries: each reference's texture coordinate or normal is its
// position's index.
struct FollowingLists {
    bool texCoords = false, normals = false;
};
// A mesh with the lists it was loaded without: the steps after the load read
// each reference's normal and texture index through the functions below, which
// give the position's index where the list follows the positions.
struct MeshReferences {
    Mesh *mesh;
    FollowingLists following;
};
// The normal index of every reference: the position list where the normals
// follow it; null where the references have none.
inline const int *NormalIndexList(MeshReferences m)
{
    return m.following.normals ? m.mesh->coordIndex : m.mesh->normalsIndex;
}
// The texture index of every reference, as NormalIndexList.
inline const int *TexCoordIndexList(MeshReferences m)
{
    return m.following.texCoords ? m.mesh->coordIndex : m.mesh->textureIndex;
}
// Reference i's normal index, or -1 where the references have none.
inline int NormalIndexOf(MeshReferences m, int i)
{
    const int *list = NormalIndexList(m);
    return list != nullptr ? list[i] : -1;
}
// Reference i's texture index, or -1 where the references have none.
inline int TexCoordIndexOf(MeshReferences m, int i)
{
    const int *list = TexCoordIndexList(m);
    return list != nullptr ? list[i] : -1;
}
// Vertex references of polygon lists (terminators aside) whose position,
// normal or texture index lies outside its array.
int CountOutOfRangeReferences(const Mesh *mesh);
// Area- and angle-weighted normals for a triangle mesh without normals.
// Indices must be in range (as DecomposeToTriangles leaves them).
void GenerateNormals(Mesh *mesh);
// GenerateModelOf of a triangle mesh, with GenerateNormals' normals where it
// has none, made once: into the model where each position used is one
// vertex, else into the mesh first (leaving out the normal list, which
// follows the positions).
Model *GenerateModelWithNormals(Mesh *mesh, const Mtl *material, FollowingLists following);
// The angle of a triangle's corner from its cosine: acos in the variant's
// precision rounded to float, 0 from 1 up and pi from -1 down.
float CornerAngle(float cosine);
// CornerAngle of count cosines, the same bits: the module variant's several at a time.
void CornerAngles(const float *cosines, float *angles, int count);
// The module variant's CornerAngle of count cosines two at a time, four at
// a time where the processor has AVX2 and eight where it has AVX-512 (false,
// and nothing done, elsewhere).
void DoubleArcCosinesInPairs(const float *cosines, float *angles, int count);
bool DoubleArcCosinesInFours(const float *cosines, float *angles, int count);
bool DoubleArcCosinesInEights(const float *cosines, float *angles, int count);
// One index per distinct (position, normal, texture) combination. The mesh
// must hold triangle lists as DecomposeToTriangles leaves them, and is only
// to be disposed of afterwards: its position list may become the model's
// index array (the mesh is then left without references), and its normal and
// texture index lists the blocks of its vertex arrays. Returns a new model
// without GL objects, never null.
Model *GenerateModel(Mesh *mesh);
// GenerateModel of a mesh loaded without the lists that follow its positions.
Model *GenerateModelFollowing(Mesh *mesh, FollowingLists following);
// GenerateModel with a copy of material (null for none) in place of the
// lookup of the mesh's material name in gMaterials, and the lists the mesh
// was loaded without.
Model *GenerateModelOf(Mesh *mesh, const Mtl *material, FollowingLists following = FollowingLists());
// The records of a material list by name: the last record of each name,
// the one a group of that name takes. An open-addressing table of twice as
// many slots as records, or more (a power of two), each null or a record;
// the names stay the list's.
struct MaterialsByName {
    struct Slot {
        const Mtl *record;
        uint64_t hash;  // of the record's name
    };
    RecordArray<Slot> slots;
};
// The index of list (null accepted); without records, after SayOutOfMemory,
// when memory runs out.
MaterialsByName IndexMaterials(Mtl **list);
// The record of name in byName, or null (also for a null name).
const Mtl *FindMaterial(const MaterialsByName &byName, const char *name);

#endif
