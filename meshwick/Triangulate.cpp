// Polygons to triangles, and the range checks that keep every later step
// inside its arrays whatever the file held.
#include <climits>
#include <cstdlib>
#include <initializer_list>

#include "meshwick/Internal.h"
#include "meshwick/Messages.h"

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

// Whether every triangle can be written over the polygon list itself: each
// one ends at or before the place of its last corner, so no entry is
// overwritten before it is read. True for triangle meshes (three entries out
// for four in), not for a list that starts with quads.
bool FitsInPlace(const Mesh *mesh)
{
  if (mesh->coordCount > 0 && mesh->coordIndex[mesh->coordCount - 1] != -1)
    return false;  // a polygon without its terminator makes no triangles
  long long written = 0;
  bool fits = true;
  ForEachFanTriangle(mesh, [&](int a, int b, int c) {
    if (PositionsInRange(mesh, a, b, c)) {
      written += 3;
      fits = fits && written <= c + 1;
    }
  });
  return fits;
}

// FanList's triangles written over list itself (FitsInPlace must hold), then
// the list cut to its new length. The corners are read before their places
// are written; the position list may be list itself.
void FanWithinList(const Mesh *mesh, int **list, int count, int triangles)
{
  int *entries = *list;
  if (entries == nullptr)
    return;
  const int *positions = mesh->coordIndex;
  int out = 0, first = 0;
  int firstPosition = 0, previousPosition = 0, firstEntry = 0, previousEntry = 0;
  for (int i = 0; i < mesh->coordCount; ++i) {
    const int position = positions[i], entry = entries[i];
    if (position == -1) {
      first = i + 1;
      continue;
    }
    if (i >= first + 2 && InRange(firstPosition, mesh->vertexCount) &&
        InRange(previousPosition, mesh->vertexCount) && InRange(position, mesh->vertexCount))
      for (int corner : {firstEntry, previousEntry, entry})
        entries[out++] = InRange(corner, count) ? corner : -1;
    if (i == first) {
      firstPosition = position;
      firstEntry = entry;
    }
    previousPosition = position;
    previousEntry = entry;
  }
  void *cut = realloc(entries, (static_cast<size_t>(triangles) * 3 + 1) * sizeof(int));
  if (cut != nullptr)  // else the longer block serves as it is
    *list = static_cast<int *>(cut);
}

}  // namespace

int CountOutOfRangeReferences(const Mesh *mesh)
{
  int outside = 0;
  for (int i = 0; i < mesh->coordCount; ++i) {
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

void DecomposeToTriangles(Mesh *theMesh)
{
  if (theMesh == nullptr || theMesh->coordIndex == nullptr)
    return;
  long long triangles = 0;
  ForEachFanTriangle(theMesh, [&](int a, int b, int c) {
    if (PositionsInRange(theMesh, a, b, c))
      ++triangles;
  });
  const int kept = triangles * 3 > INT_MAX ? 0 : static_cast<int>(triangles);
  // The position list goes last: every list's triangles are chosen by it.
  if (triangles * 3 <= INT_MAX && FitsInPlace(theMesh)) {
    FanWithinList(theMesh, &theMesh->normalsIndex, theMesh->normalsCount, kept);
    FanWithinList(theMesh, &theMesh->textureIndex, theMesh->texCount, kept);
    FanWithinList(theMesh, &theMesh->coordIndex, theMesh->vertexCount, kept);
    theMesh->coordCount = kept * 3;
    return;
  }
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
