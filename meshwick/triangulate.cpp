// Polygons to triangles, and the range checks that keep every later step
// inside its arrays whatever the file held.
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "meshwick/internal.h"
#include "meshwick/messages.h"

namespace {

// Visits the fan triangles (first, k - 1, k) of every polygon that its
// terminator closes, as positions in the index lists.
template <class Visit>
void ForEachFanTriangle(const Mesh *mesh, Visit visit)
{
  int first = 0;
  for (int i = 0; i < mesh->coordCount; ++i) {
    if (mesh->coordIndex[i] != -1)
      continue;
    for (int k = first + 2; k < i; ++k)
      visit(first, k - 1, k);
    first = i + 1;
  }
}

bool PositionsInRange(const Mesh *mesh, int a, int b, int c)
{
  const int *p = mesh->coordIndex;
  return InRange(p[a], mesh->vertexCount) && InRange(p[b], mesh->vertexCount) &&
         InRange(p[c], mesh->vertexCount);
}

// The triangle list of one index list; indices outside [0, count) become -1.
int *FanList(const Mesh *mesh, const int *list, int count, int triangles)
{
  int *fanned = static_cast<int *>(
      AllocateZeroed(static_cast<size_t>(triangles) * 3 + 1, sizeof(int), "DecomposeToTriangles"));
  if (fanned == nullptr)
    return nullptr;
  int *out = fanned;
  ForEachFanTriangle(mesh, [&](int a, int b, int c) {
    if (!PositionsInRange(mesh, a, b, c))
      return;
    for (int corner : {a, b, c})
      *out++ = InRange(list[corner], count) ? list[corner] : -1;
  });
  return fanned;
}

// Replaces *list by its triangle list, one list at a time to keep the peak low.
bool FanIntoNewList(Mesh *mesh, int **list, int count, int triangles)
{
  if (*list == nullptr)
    return true;
  int *fanned = FanList(mesh, *list, count, triangles);
  free(*list);
  *list = fanned;
  return fanned != nullptr;
}

// The triangles the lists will hold, and whether every one can be written
// over the polygon lists themselves: each ends at or before the place of its
// last corner, so no entry is overwritten before it is read. They fit for
// triangle meshes (three entries out for four in), not for lists that start
// with quads, nor when a polygon lacks its terminator (it makes no triangles).
struct FanPlan {
  long long triangles;
  bool fitsInPlace;
};

FanPlan PlanFan(const Mesh *mesh)
{
  FanPlan plan = {0, mesh->coordCount == 0 || mesh->coordIndex[mesh->coordCount - 1] == -1};
  ForEachFanTriangle(mesh, [&](int a, int b, int c) {
    if (PositionsInRange(mesh, a, b, c)) {
      ++plan.triangles;
      plan.fitsInPlace = plan.fitsInPlace && plan.triangles * 3 <= c + 1;
    }
  });
  return plan;
}

// FanList's triangles written over every list at once (the plan must fit in
// place), then the lists cut to their new length. All entries of a reference
// are read before any place is written; the position list chooses the
// triangles. Made once for each set of lists a mesh can have.
template <bool kNormals, bool kTexCoords>
void FanWithinLists(Mesh *mesh, int triangles)
{
  int *const positions = mesh->coordIndex, *const normals = mesh->normalsIndex, *const texCoords = mesh->textureIndex;
  const int vertexCount = mesh->vertexCount, normalsCount = mesh->normalsCount, texCount = mesh->texCount;
  struct Corner {
    int position, normal, texCoord;
  };
  int out = 0, first = 0;
  Corner firstCorner = {0, 0, 0}, previous = {0, 0, 0};
  for (int i = 0; i < mesh->coordCount; ++i) {
    const Corner corner = {positions[i], kNormals ? normals[i] : 0, kTexCoords ? texCoords[i] : 0};
    if (corner.position == -1) {
      first = i + 1;
      continue;
    }
    if (i >= first + 2 && InRange(firstCorner.position, vertexCount) && InRange(previous.position, vertexCount) &&
        InRange(corner.position, vertexCount)) {
      for (const Corner &c : {firstCorner, previous, corner}) {
        positions[out] = c.position;
        if (kNormals)
          normals[out] = InRange(c.normal, normalsCount) ? c.normal : -1;
        if (kTexCoords)
          texCoords[out] = InRange(c.texCoord, texCount) ? c.texCoord : -1;
        ++out;
      }
    }
    if (i == first)
      firstCorner = corner;
    previous = corner;
  }
  for (int **list : {&mesh->coordIndex, &mesh->normalsIndex, &mesh->textureIndex}) {
    if (*list == nullptr)
      continue;
    void *cut = realloc(*list, (static_cast<size_t>(triangles) * 3 + 1) * sizeof(int));
    if (cut != nullptr)  // else the longer block serves as it is
      *list = static_cast<int *>(cut);
  }
}

void FanWithinLists(Mesh *mesh, int triangles)
{
  if (mesh->normalsIndex != nullptr)
    mesh->textureIndex != nullptr ? FanWithinLists<true, true>(mesh, triangles)
                                  : FanWithinLists<true, false>(mesh, triangles);
  else
    mesh->textureIndex != nullptr ? FanWithinLists<false, true>(mesh, triangles)
                                  : FanWithinLists<false, false>(mesh, triangles);
}

}  // namespace

namespace {

int CountOutOfRangeIn(const Mesh *mesh, int from, int to)
{
  int outside = 0;
  for (int i = from; i < to; ++i) {
    if (mesh->coordIndex[i] == -1)
      continue;
    const bool inside =
        InRange(mesh->coordIndex[i], mesh->vertexCount) &&
        (mesh->normalsIndex == nullptr || InRange(mesh->normalsIndex[i], mesh->normalsCount)) &&
        (mesh->textureIndex == nullptr || InRange(mesh->textureIndex[i], mesh->texCount));
    if (!inside)
      ++outside;
  }
  return outside;
}

}  // namespace

int CountOutOfRangeReferences(const Mesh *mesh)
{
  const int threads = ThreadsForReferences(mesh->coordCount);
  std::vector<int> outside(static_cast<size_t>(threads), 0);
  RunInParallel(threads, [&](int k) {
    outside[static_cast<size_t>(k)] =
        CountOutOfRangeIn(mesh, static_cast<int>(static_cast<long long>(mesh->coordCount) * k / threads),
                          static_cast<int>(static_cast<long long>(mesh->coordCount) * (k + 1) / threads));
  });
  long long total = 0;
  for (int n : outside)
    total += n;
  return static_cast<int>(total);
}

void DecomposeToTriangles(Mesh *theMesh)
{
  if (theMesh == nullptr || theMesh->coordIndex == nullptr)
    return;
  const FanPlan plan = PlanFan(theMesh);
  const long long triangles = plan.triangles;
  const int kept = triangles * 3 > INT_MAX ? 0 : static_cast<int>(triangles);
  if (triangles * 3 <= INT_MAX && plan.fitsInPlace) {
    FanWithinLists(theMesh, kept);
    theMesh->coordCount = kept * 3;
    return;
  }
  // The position list goes last: every list's triangles are chosen by it.
  const bool fanned =
      triangles * 3 <= INT_MAX &&
      FanIntoNewList(theMesh, &theMesh->normalsIndex, theMesh->normalsCount, kept) &&
      FanIntoNewList(theMesh, &theMesh->textureIndex, theMesh->texCount, kept) &&
      FanIntoNewList(theMesh, &theMesh->coordIndex, theMesh->vertexCount, kept);
  if (!fanned) {
    // Lists of mixed forms are left; no triangle refers to them.
    theMesh->coordCount = 0;
    if (theMesh->coordIndex == nullptr)
      theMesh->coordIndex = static_cast<int *>(calloc(1, sizeof(int)));
    return;
  }
  theMesh->coordCount = kept * 3;
}
