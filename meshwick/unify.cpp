// One index per vertex: every distinct (position, normal, texture) index
// combination of the triangle lists becomes one vertex of the model.
#include <cstdlib>
#include <cstring>

#include "meshwick/internal.h"

namespace {

// Slots of the index table reserved per position.
const size_t kHashGap = 6;

// One slot of the index table; -1 fields mark an empty slot.
struct IndexTriplet {
  int positionIndex;
  int normalIndex;
  int texCoordIndex;
  int newIndex;
};

int EntryOrNone(const int *list, int i) { return list != nullptr ? list[i] : -1; }

// An index of -1 (the faces gave none) or out of range reads as zero.
template <class Vector>
Vector ElementOrZero(const Vector *array, int count, int index)
{
  Vector zero;
  memset(static_cast<void *>(&zero), 0, sizeof zero);
  return InRange(index, count) ? array[index] : zero;
}

template <class Vector>
Vector *AllocateArray(const Vector *source, int count)
{
  if (source == nullptr)
    return nullptr;
  return static_cast<Vector *>(AllocateZeroed(static_cast<size_t>(count) + 1, sizeof(Vector), "GenerateModel"));
}

Mtl *CopyOf(const Mtl *material)
{
  if (material == nullptr)
    return nullptr;
  Mtl *copy = static_cast<Mtl *>(malloc(sizeof(Mtl)));
  if (copy != nullptr)
    memcpy(static_cast<void *>(copy), material, sizeof(Mtl));
  return copy;
}

// The index table, its slots set to -1 a block at a time when a probe first
// reaches the block: blocks no probe reaches (most of the overflow slots past
// the positions' own) are never written, so their memory is never taken
// from the system.
struct IndexTable {
  IndexTriplet *slots;
  size_t size;
  unsigned char *ready;  // per block: 1 once its slots hold -1
};

const size_t kBlockSlots = 1024;

size_t BlockCount(size_t slots) { return slots / kBlockSlots + 1; }

// Sets a block's slots to -1: out of line, so that the probe loop keeps its
// values in registers across the rare call.
__attribute__((noinline)) void PrepareBlock(IndexTable *table, size_t block)
{
  const size_t first = block * kBlockSlots;
  const size_t count = table->size - first < kBlockSlots ? table->size - first : kBlockSlots;
  memset(static_cast<void *>(table->slots + first), 0xFF, count * sizeof(IndexTriplet));  // every field -1
  table->ready[block] = 1;
}

IndexTriplet &SlotAt(IndexTable *table, size_t at)
{
  const size_t block = at / kBlockSlots;
  if (__builtin_expect(table->ready[block] == 0, 0))
    PrepareBlock(table, block);
  return table->slots[at];
}

// Numbers the index combinations in order of first use and writes each
// reference's vertex number. Returns the number of vertices. Each position
// owns kHashGap slots from position x kHashGap on; a probe moves on one slot
// at a time. With positions in range a probe never passes the table's end:
// it starts at most at (vertexCount - 1) x kHashGap, and at most coordCount
// of the kHashGap + coordCount slots from there on are ever filled.
int NumberVertices(const Mesh *mesh, IndexTable *table, GLuint *indexArray)
{
  // Copied out: the table's int stores could otherwise alias the record.
  const int *const positions = mesh->coordIndex, *const normals = mesh->normalsIndex,
                   *const texCoords = mesh->textureIndex;
  const int references = mesh->coordCount;
  int vertices = 0;
  for (int i = 0; i < references; ++i) {
    const IndexTriplet current = {positions[i], EntryOrNone(normals, i), EntryOrNone(texCoords, i), -1};
    size_t at = current.positionIndex >= 0 ? static_cast<size_t>(current.positionIndex) * kHashGap : 0;
    for (;; ++at) {
      IndexTriplet &slot = SlotAt(table, at);
      if (slot.newIndex == -1) {
        slot = current;
        slot.newIndex = vertices++;
        break;
      }
      if (slot.positionIndex == current.positionIndex && slot.normalIndex == current.normalIndex &&
          slot.texCoordIndex == current.texCoordIndex)
        break;
    }
    indexArray[i] = static_cast<GLuint>(table->slots[at].newIndex);
  }
  return vertices;
}

// Copies each vertex's elements from the reference that used it first. The
// vertices are numbered in order of first use, so vertex n is first used
// where the index list first reaches n: the index lists are read in order
// instead of the much larger table, which is gone by then.
void CopyVertices(const Mesh *mesh, Model *model)
{
  GLuint next = 0;
  const GLuint vertices = static_cast<GLuint>(model->numVertices);
  for (int i = 0; i < model->numIndices && next < vertices; ++i) {
    if (model->indexArray[i] != next)
      continue;
    if (model->vertexArray != nullptr)
      model->vertexArray[next] = ElementOrZero(mesh->vertices, mesh->vertexCount, mesh->coordIndex[i]);
    if (model->normalArray != nullptr)
      model->normalArray[next] =
          ElementOrZero(mesh->vertexNormals, mesh->normalsCount, EntryOrNone(mesh->normalsIndex, i));
    if (model->texCoordArray != nullptr)
      model->texCoordArray[next] =
          ElementOrZero(mesh->textureCoords, mesh->texCount, EntryOrNone(mesh->textureIndex, i));
    ++next;
  }
}

}  // namespace

MaterialsByName IndexMaterials(Mtl **list)
{
  MaterialsByName byName;
  for (Mtl **entry = list; entry != nullptr && *entry != nullptr; ++entry)
    byName[(*entry)->newmtl] = *entry;  // a later record of a name replaces the earlier
  return byName;
}

const Mtl *FindMaterial(const MaterialsByName &byName, const char *name)
{
  if (name == nullptr)
    return nullptr;
  const auto found = byName.find(name);
  return found != byName.end() ? found->second : nullptr;
}

Model *GenerateModel(Mesh *mesh)
{
  const char *name = mesh != nullptr ? mesh->materialName : nullptr;
  return GenerateModelOf(mesh, name != nullptr ? FindMaterial(IndexMaterials(gMaterials), name) : nullptr);
}

Model *GenerateModelOf(Mesh *mesh, const Mtl *material)
{
  Model *model = static_cast<Model *>(calloc(1, sizeof(Model)));
  if (model == nullptr || mesh == nullptr)
    return model;
  IndexTable table;
  table.size = static_cast<size_t>(mesh->vertexCount) * kHashGap + static_cast<size_t>(mesh->coordCount);
  table.slots = static_cast<IndexTriplet *>(AllocateBlock(table.size + 1, sizeof(IndexTriplet), "GenerateModel"));
  table.ready = static_cast<unsigned char *>(AllocateZeroed(BlockCount(table.size), 1, "GenerateModel"));
  model->indexArray = static_cast<GLuint *>(
      AllocateZeroed(static_cast<size_t>(mesh->coordCount) + 1, sizeof(GLuint), "GenerateModel"));
  if (table.slots == nullptr || table.ready == nullptr || model->indexArray == nullptr) {
    free(table.slots);
    free(table.ready);
    free(model->indexArray);
    model->indexArray = nullptr;
    return model;
  }
  model->numIndices = mesh->coordCount;
  const int vertices = NumberVertices(mesh, &table, model->indexArray);
  free(table.slots);
  free(table.ready);

  model->vertexArray = AllocateArray(mesh->vertices, vertices);
  model->normalArray = AllocateArray(mesh->vertexNormals, vertices);
  model->texCoordArray = AllocateArray(mesh->textureCoords, vertices);
  model->numVertices = vertices;
  CopyVertices(mesh, model);
  model->material = CopyOf(material);
  return model;
}
