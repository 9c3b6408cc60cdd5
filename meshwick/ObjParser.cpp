// One pass over an OBJ file: positions, normals, texture coordinates, faces,
// material groups and the material library name.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "meshwick/Internal.h"
#include "meshwick/Messages.h"

namespace {

// Counters stop here, so that triangulating the references (at most three
// indices per reference) and every size derived from them fit an int.
const int kMaxCount = INT_MAX / 3;

void CountUp(int *counter)
{
  if (*counter < kMaxCount)
    ++*counter;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char *CopyString(const char *s)
{
  const size_t size = strlen(s) + 1;
  char *copy = static_cast<char *>(malloc(size));
  if (copy != nullptr)
    memcpy(copy, s, size);
  return copy;
}

// Stores an index of the reference counted last, where the list has room.
void StoreIndex(int *list, int index)
{
  const int slot = gParse.coordCount - 1;
  if (list != nullptr && slot < gParse.coordSlots)
    list[slot] = index;
}

bool IsFieldEnd(char c) { return c == '/' || c == '\0' || IsBlank(c); }

// atoi of the field text [text, text + length), which ends at "/", a blank or the NUL.
int FieldValue(const char *text, int length)
{
  // Short plain integers, nearly every index in practice, read in place.
  const bool negative = length > 1 && text[0] == '-';
  const int first = negative ? 1 : 0;
  int value = 0, i = first;
  for (; i < length && i - first < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  if (i == length)
    return negative ? -value : value;
  char copy[kLineSize];
  memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = '\0';
  return IndexTextValue(copy);
}

// Whether atoi of a field is certainly not 0: its first digit is not 0.
bool StartsNonZero(const char *text)
{
  const char first = text[0] == '-' ? text[1] : text[0];
  return first >= '1' && first <= '9';
}

// The first pass stores nothing: a field matters there only when it may turn
// zeroFix or a flag on that is still off.
bool CountingPassNeedsNothing(const char *text, int field, const Mesh *mesh)
{
  if (mesh->coordIndex != nullptr)
    return false;
  const bool flagSet = field == 0 || (field == 1 ? gParse.hasTexCoordIndices : gParse.hasNormalIndices);
  return flagSet && (gParse.zeroFix == 1 || StartsNonZero(text));
}

// Field 0, 1 or 2 of a vertex reference: position, texture coordinate, normal.
void ResolveField(const char *text, int length, int field, Mesh *mesh)
{
  if (field > 2 || length == 0)
    return;  // fields after the third are ignored; an empty one reads as 0
  if (CountingPassNeedsNothing(text, field, mesh))
    return;
  static const int ParseState::*const kCounts[3] = {
      &ParseState::vertCount, &ParseState::texCount, &ParseState::normalsCount};
  long long value = FieldValue(text, length);
  if (value == 0)
    gParse.zeroFix = 1;
  if (value < 0)
    value += gParse.*kCounts[field] + 1;  // counts back from the last read
  value += gParse.zeroFix;
  if (value <= 0)
    return;
  const int index = value - 1 > INT_MAX ? INT_MAX : static_cast<int>(value - 1);
  switch (field) {
  case 0:
    StoreIndex(mesh->coordIndex, index);
    break;
  case 1:
    StoreIndex(mesh->textureIndex, index);
    gParse.hasTexCoordIndices = true;
    break;
  default:
    StoreIndex(mesh->normalsIndex, index);
    gParse.hasNormalIndices = true;
    break;
  }
}

// The vertex references of a face line from pos on, separated by spaces or
// tabs, their fields by "/"; the polygon is ended by -1 in each list. A
// reference begins at any other byte, "/" included (its first field is then
// empty).
void ParseFace(const char *line, int pos, Mesh *mesh)
{
  for (;;) {
    while (IsBlank(line[pos]))
      ++pos;
    if (line[pos] == '\0')
      break;
    CountUp(&gParse.coordCount);
    for (int field = 0;; ++field) {
      const int start = pos;
      while (!IsFieldEnd(line[pos]))
        ++pos;
      ResolveField(line + start, pos - start, field, mesh);
      if (line[pos] != '/')
        break;
      ++pos;
    }
  }
  for (int *list : {mesh->coordIndex, mesh->textureIndex, mesh->normalsIndex})
    if (list != nullptr && gParse.coordCount < gParse.coordSlots)
      list[gParse.coordCount] = -1;
  CountUp(&gParse.coordCount);
}

// Opens the next group at the current reference. The second pass never opens
// more groups than the first counted (the file may have changed in between).
void OpenGroup(Mesh *mesh)
{
  if (mesh->coordStarts != nullptr && mesh->groupCount >= gParse.coordStartSlots - 2)
    return;
  mesh->groupCount += 1;
  if (mesh->coordStarts != nullptr)
    mesh->coordStarts[mesh->groupCount] = gParse.coordCount;
}

void UseMaterial(char *line, int pos, Mesh *mesh, int *lastCoordCount)
{
  if (gParse.coordCount > 0) {
    if (gParse.coordCount == *lastCoordCount) {
      fputs(MSG_IGNORED_PART, stdout);
    } else {
      OpenGroup(mesh);
      *lastCoordCount = gParse.coordCount;
    }
  }
  if (gMtlNameList != nullptr && mesh->groupCount < gParse.mtlNameSlots) {
    char name[kTokenSize];
    ParseName(line, &pos, name);
    free(gMtlNameList[mesh->groupCount]);
    gMtlNameList[mesh->groupCount] = CopyString(name);
  }
}

void NameMaterialLibrary(char *line, int pos)
{
  char name[kTokenSize];
  ParseName(line, &pos, name);
  free(gMtlLibName);  // an earlier "mtllib" of this load
  gMtlLibName = CopyString(name);
}

// Stores the vector read from the line at slot *count, then counts it.
template <class Vector>
void AppendElement(Vector *array, int slots, int *count, char *line, int pos)
{
  if (array != nullptr && *count < slots) {
    const vec3 v = ParseVec3(line, &pos);
    Vector &element = array[*count];
    element.x = v.x;
    element.y = v.y;
    if constexpr (sizeof(Vector) == sizeof(vec3))
      element.z = v.z;
  }
  CountUp(count);
}

}  // namespace

void ParseOBJText(TextSource *src, Mesh *mesh)
{
  gParse.vertCount = gParse.texCount = gParse.normalsCount = gParse.coordCount = 0;
  gParse.atFileEnd = false;
  int lastCoordCount = -1;
  char line[kLineSize];
  char keyword[kKeywordSize];
  while (!gParse.atFileEnd) {
    ReadLine(src, line);
    int pos = 0;
    ParseString(line, &pos, keyword);
    if (strcmp(keyword, "v") == 0)
      AppendElement(mesh->vertices, gParse.vertSlots, &gParse.vertCount, line, pos);
    else if (strcmp(keyword, "f") == 0)
      ParseFace(line, pos, mesh);
    else if (strcmp(keyword, "vt") == 0)
      AppendElement(mesh->textureCoords, gParse.texSlots, &gParse.texCount, line, pos);
    else if (strcmp(keyword, "vn") == 0)
      AppendElement(mesh->vertexNormals, gParse.normalsSlots, &gParse.normalsCount, line, pos);
    else if (strcmp(keyword, "usemtl") == 0)
      UseMaterial(line, pos, mesh, &lastCoordCount);
    else if (strcmp(keyword, "mtllib") == 0)
      NameMaterialLibrary(line, pos);
  }
  if (gParse.coordCount > lastCoordCount)
    OpenGroup(mesh);
}
