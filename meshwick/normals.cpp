// Vertex normals for meshes without them: the face normals around a
// position, weighted by triangle area and by the corner angle there.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "meshwick/internal.h"

namespace {

const float kPi = static_cast<float>(3.141592653589793);

// Edges shorter than 0.001 count as 0.001 long, so degenerate triangles
// divide by something finite.
float EdgeLength(float squaredLength)
{
  if (!(squaredLength >= 1e-6))
    return 0.001f;
  return static_cast<float>(std::sqrt(static_cast<NormalReal>(squaredLength)));
}

// The corner angle of a cosine; rounding can push the cosine past +-1.
float CornerAngle(float cosine)
{
  if (cosine >= 1)
    return 0.0f;
  if (cosine <= -1)
    return kPi;
  return static_cast<float>(std::acos(static_cast<NormalReal>(cosine)));
}

void AddWeighted(vec3 *normal, vec3 faceNormal, float weight)
{
  *normal = VectorAdd(*normal, ScalarMult(faceNormal, weight));
}

void AddTriangle(const Mesh *mesh, vec3 *normals, int i0, int i1, int i2)
{
  const vec3 p0 = mesh->vertices[i0], p1 = mesh->vertices[i1], p2 = mesh->vertices[i2];
  const vec3 v0 = VectorSub(p1, p0), v1 = VectorSub(p2, p0), v2 = VectorSub(p2, p1);
  const float len0 = EdgeLength(VariantDot(v0, v0));
  const float len1 = EdgeLength(VariantDot(v1, v1));
  const float len2 = EdgeLength(VariantDot(v2, v2));
  const float influence0 = VariantDot(v0, v1) / (len0 * len1);
  const float influence1 = -VariantDot(v0, v2) / (len0 * len2);
  const float influence2 = VariantDot(v1, v2) / (len1 * len2);
  // Twice the triangle's area long: larger faces weigh more.
  const vec3 normal = VariantCross(v0, v1);
  AddWeighted(&normals[i0], normal, CornerAngle(influence0));
  AddWeighted(&normals[i1], normal, CornerAngle(influence1));
  AddWeighted(&normals[i2], normal, CornerAngle(influence2));
}

}  // namespace

void GenerateNormals(Mesh *mesh)
{
  if (mesh == nullptr || mesh->vertices == nullptr || mesh->vertexNormals != nullptr)
    return;
  vec3 *normals = static_cast<vec3 *>(AllocateZeroed(mesh->vertexCount, sizeof(vec3), "GenerateNormals"));
  int *normalsIndex = static_cast<int *>(
      AllocateZeroed(static_cast<size_t>(mesh->coordCount) + 1, sizeof(int), "GenerateNormals"));
  if (normals == nullptr || normalsIndex == nullptr) {
    free(normals);
    free(normalsIndex);
    return;
  }
  // Every reference takes the normal of its position.
  memcpy(normalsIndex, mesh->coordIndex, static_cast<size_t>(mesh->coordCount) * sizeof(int));
  free(mesh->normalsIndex);
  mesh->normalsIndex = normalsIndex;
  mesh->vertexNormals = normals;
  mesh->normalsCount = mesh->vertexCount;

  const int *c = mesh->coordIndex;
  for (int i = 0; i + 2 < mesh->coordCount; i += 3)
    AddTriangle(mesh, normals, c[i], c[i + 1], c[i + 2]);
  // Normals 0.01 long or shorter (a position of degenerate faces only) stay as summed.
  for (int i = 0; i < mesh->normalsCount; ++i) {
    const float length = Norm(normals[i]);
    if (length > 0.01)
      normals[i] = ScalarMult(normals[i], 1 / length);
  }
}
