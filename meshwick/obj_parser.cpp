// One pass over an OBJ file: positions, normals, texture coordinates, faces,
// material groups and the material library name.
#include <climits>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "meshwick/internal.h"
#include "meshwick/messages.h"

namespace {

// Counters stop here, so that triangulating the references (at most three
// indices per reference) and every size derived from them fit an int.
const int kMaxCount = INT_MAX / 3;

// Adds n (0 or more) to a counter below the cap, stopping at the cap.
void CountUp(int *counter, int n = 1)
{
  *counter = kMaxCount - *counter > n ? *counter + n : kMaxCount;
}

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

// One field of a vertex reference: its length and the atoi value of its text.
struct FieldText {
  int length;
  int value;
};

// The field at *pos, up to the next "/", blank or NUL, where *pos is left.
// The byte that begins a reference is text of its first field even when it
// is a "/", so "/2" is a first field that reads as 0.
FieldText ReadField(const char *line, int *pos, bool firstOfReference)
{
  const int start = *pos;
  // Short plain integers, nearly every index in practice, in one sweep.
  const int digits = start + (line[start] == '-');
  int p = digits;
  unsigned long long value = 0;  // wraps harmlessly past 19 digits: refused below
  for (unsigned digit; (digit = static_cast<unsigned char>(line[p]) - '0') < 10; ++p)
    value = value * 10 + digit;
  if (p > digits && p - digits <= 9 && IsFieldEnd(line[p])) {
    *pos = p;
    const int magnitude = static_cast<int>(value);
    return {p - start, line[start] == '-' ? -magnitude : magnitude};
  }
  p = firstOfReference ? start + 1 : start;
  while (!IsFieldEnd(line[p]))
    ++p;
  *pos = p;
  const int length = p - start;
  if (length == 0)
    return {0, 0};
  char copy[kLineSize];
  memcpy(copy, line + start, static_cast<size_t>(length));
  copy[length] = '\0';
  return {length, IndexTextValue(copy)};
}

// Field 0, 1 or 2 of a vertex reference: position, texture coordinate,
// normal. The counting pass has no lists and stores nothing, but it sets
// zeroFix and the flags by the same rules.
void ResolveField(FieldText text, int field, Mesh *mesh)
{
  if (field > 2 || text.length == 0)
    return;  // fields after the third are ignored; an empty one reads as 0
  static const int ParseState::*const kCounts[3] = {
      &ParseState::vertCount, &ParseState::texCount, &ParseState::normalsCount};
  long long value = text.value;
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

// What the counting pass needs of a stretch of a face line: its references,
// whether a field begins with anything but a digit 1 to 9, whether it holds a
// "/" or a NUL (which would end the line's text early), and its last byte
// (the one before the next stretch).
struct FaceSweep {
  int references = 0;
  bool otherStart = false, slash = false, nul = false;
  char previous = ' ';  // as after the keyword
};

void SweepBytes(const char *c, const char *end, FaceSweep *sweep)
{
  for (; c < end; ++c) {
    const bool blank = IsBlank(*c);
    const bool referenceStart = !blank && IsBlank(sweep->previous);
    const bool fieldStart = referenceStart || (sweep->previous == '/' && !blank && *c != '/');
    sweep->references += referenceStart;
    sweep->otherStart |= fieldStart && !(*c >= '1' && *c <= '9');
    sweep->slash |= *c == '/';
    sweep->nul |= *c == '\0';
    sweep->previous = *c;
  }
}

#ifdef __SSE2__
// Set bits of a 16-bit mask, without the library call that __builtin_popcount
// becomes on processors without a popcount instruction.
int BitCount(unsigned mask)
{
  mask = mask - ((mask >> 1) & 0x5555u);
  mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
  mask = (mask + (mask >> 4)) & 0x0F0Fu;
  return static_cast<int>((mask + (mask >> 8)) & 0x1Fu);
}

// What a sweep over 16-byte blocks has found so far, and whether the last
// byte swept was a blank or a "/".
struct BlockSweep {
  int references = 0;
  unsigned otherStarts = 0, slashes = 0, nuls = 0;
  unsigned carryBlank, carrySlash;
};

// Sweeps the 16 bytes from at on, counting those whose bit in valid is set
// (bit i for at[i]).
inline void SweepBlock(const char *at, unsigned valid, BlockSweep *s)
{
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
  const unsigned blank = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')))));
  const unsigned slashMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))));
  const unsigned digit19 = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0')), _mm_cmplt_epi8(bytes, _mm_set1_epi8(':')))));
  const unsigned referenceStart = ~blank & ((blank << 1) | s->carryBlank) & valid;
  const unsigned fieldStart = (referenceStart | (((slashMask << 1) | s->carrySlash) & ~blank & ~slashMask)) & valid;
  s->references += BitCount(referenceStart);
  s->otherStarts |= fieldStart & ~digit19;
  s->slashes |= slashMask & valid;
  s->nuls |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) & valid;
  s->carryBlank = blank >> 15;
  s->carrySlash = slashMask >> 15;
}

// SweepBytes on 16 bytes at a time. A rest shorter than a block is swept as
// the last 16 bytes of the line, those before the rest left out of the
// counts; only a line shorter than a block is swept byte by byte. The line
// ends at end (its NUL, freshly written there, is never loaded with a block).
void Sweep(const char *line, const char *c, const char *end, FaceSweep *sweep)
{
  BlockSweep s;
  s.carryBlank = IsBlank(sweep->previous);
  s.carrySlash = sweep->previous == '/';
  for (; end - c >= 16; c += 16) {
    SweepBlock(c, 0xFFFFu, &s);
    sweep->previous = c[15];
  }
  if (c < end && end - line >= 16) {
    // Bit 16 - (end - c) stands for c; its previous byte, c[-1], is in the block.
    SweepBlock(end - 16, (0xFFFFu << (16 - (end - c))) & 0xFFFFu, &s);
    sweep->previous = end[-1];
    c = end;
  }
  sweep->references += s.references;
  sweep->otherStart |= s.otherStarts != 0;
  sweep->slash |= s.slashes != 0;
  sweep->nul |= s.nuls != 0;
  SweepBytes(c, end, sweep);
}
#else
void Sweep(const char *, const char *c, const char *end, FaceSweep *sweep) { SweepBytes(c, end, sweep); }
#endif

// The counting pass's face line, when no field value in it can matter: the
// references are counted in one sweep without reading the fields. Values
// matter while zeroFix is 0 or a flag is off; then the sweep serves only when
// every field begins with a digit 1 to 9 (its value is positive) and, while a
// flag is off, the line has no "/" (no second or third fields). False when
// the line must be read field by field. The line's bytes end at lineEnd.
bool CountFaceQuickly(const char *line, int pos, const char *lineEnd)
{
  const char *rest = line + pos;
  FaceSweep sweep;
  Sweep(line, rest, lineEnd, &sweep);
  const bool flagsSet = gParse.hasTexCoordIndices && gParse.hasNormalIndices;
  if (sweep.nul || ((gParse.zeroFix == 0 || !flagsSet) && (sweep.otherStart || (sweep.slash && !flagsSet))))
    return false;
  CountUp(&gParse.coordCount, sweep.references + 1);  // the references and the terminator
  return true;
}

// Ends the polygon of the references counted so far: -1 in each list that
// has room, then counted. Returns the new count.
int EndPolygon(int *const lists[3], int count)
{
  for (int k = 0; k < 3; ++k)
    if (lists[k] != nullptr && count < gParse.coordSlots)
      lists[k][count] = -1;
  return count < kMaxCount ? count + 1 : count;
}

// The references of a face line whose fields are all plain positive integers
// of at most 9 digits (nearly every face line): read whole before anything is
// stored. A value of 0 marks an empty second or third field.
const int kPlainReferences = 16;
struct PlainFace {
  int count;
  int value[kPlainReferences][3];
};

bool ReadPlainFace(const char *line, int pos, PlainFace *face)
{
  face->count = 0;
  for (;;) {
    while (IsBlank(line[pos]))
      ++pos;
    if (line[pos] == '\0')
      return true;
    if (face->count == kPlainReferences)
      return false;
    int *fields = face->value[face->count++];
    fields[1] = fields[2] = 0;
    for (int field = 0;; ++field) {
      if (field > 2)
        return false;
      const unsigned char *start = reinterpret_cast<const unsigned char *>(line) + pos, *c = start;
      unsigned value = 0;  // wraps harmlessly past 9 digits, which are refused
      for (unsigned digit; (digit = static_cast<unsigned>(*c) - '0') < 10; ++c)
        value = value * 10 + digit;
      const long digits = c - start;
      pos += static_cast<int>(digits);
      if (digits > 9 || !IsFieldEnd(line[pos]) || (digits == 0 ? field == 0 : value == 0))
        return false;
      fields[field] = static_cast<int>(value);
      if (line[pos] != '/')
        break;
      ++pos;
    }
  }
}

// ResolveField's rules for positive values, with the counts kept at hand.
void StorePlainFace(const PlainFace *face, Mesh *mesh)
{
  int *const lists[3] = {mesh->coordIndex, mesh->textureIndex, mesh->normalsIndex};
  int count = gParse.coordCount;
  const int slots = gParse.coordSlots, zeroFix = gParse.zeroFix;
  bool texCoords = false, normals = false;
  for (int r = 0; r < face->count; ++r) {
    const int *fields = face->value[r];
    if (count < kMaxCount)
      ++count;
    texCoords |= fields[1] > 0;
    normals |= fields[2] > 0;
    if (count - 1 >= slots)
      continue;
    // The first field is always there; the others are 0 where the text has none.
    if (lists[0] != nullptr)
      lists[0][count - 1] = fields[0] - 1 + zeroFix;
    if (lists[1] != nullptr && fields[1] > 0)
      lists[1][count - 1] = fields[1] - 1 + zeroFix;
    if (lists[2] != nullptr && fields[2] > 0)
      lists[2][count - 1] = fields[2] - 1 + zeroFix;
  }
  gParse.coordCount = EndPolygon(lists, count);
  gParse.hasTexCoordIndices |= texCoords;
  gParse.hasNormalIndices |= normals;
}

// The vertex references of a face line from pos on, separated by spaces or
// tabs, their fields by "/"; the polygon is ended by -1 in each list.
void ParseFace(const char *line, int pos, const char *lineEnd, Mesh *mesh)
{
  if (mesh->coordIndex == nullptr && CountFaceQuickly(line, pos, lineEnd))
    return;
  PlainFace plain;
  if (ReadPlainFace(line, pos, &plain)) {
    StorePlainFace(&plain, mesh);
    return;
  }
  for (;;) {
    while (IsBlank(line[pos]))
      ++pos;
    if (line[pos] == '\0')
      break;
    CountUp(&gParse.coordCount);
    for (int field = 0;; ++field) {
      ResolveField(ReadField(line, &pos, field == 0), field, mesh);
      if (line[pos] != '/')
        break;
      ++pos;
    }
  }
  int *const lists[3] = {mesh->coordIndex, mesh->textureIndex, mesh->normalsIndex};
  gParse.coordCount = EndPolygon(lists, gParse.coordCount);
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
      fputs(MESHWICK_MSG_IGNORED_PART, stdout);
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

enum Statement { kPosition, kTexCoord, kNormal, kFace, kUseMaterial, kMaterialLibrary, kOther };

// The statement of a line by its keyword token, read as ParseString reads it;
// "v", "vt", "vn" and "f" at the line's start and ended by a space, nearly
// every line, are told without copying the token.
Statement StatementOf(char *line, int *pos)
{
  if ((line[0] == 'v' || line[0] == 'f') && line[1] == ' ') {
    *pos = 2;
    return line[0] == 'v' ? kPosition : kFace;
  }
  if (line[0] == 'v' && (line[1] == 't' || line[1] == 'n') && line[2] == ' ') {
    *pos = 3;
    return line[1] == 't' ? kTexCoord : kNormal;
  }
  static const struct {
    const char *keyword;
    Statement statement;
  } kKeywords[] = {{"v", kPosition}, {"vt", kTexCoord}, {"vn", kNormal}, {"f", kFace},
                   {"usemtl", kUseMaterial}, {"mtllib", kMaterialLibrary}};
  char keyword[kKeywordSize];
  ParseString(line, pos, keyword);
  for (const auto &row : kKeywords)
    if (strcmp(keyword, row.keyword) == 0)
      return row.statement;
  return kOther;
}

}  // namespace

void ParseOBJText(TextSource *src, Mesh *mesh)
{
  ClearElementCounts();
  gParse.atFileEnd = false;
  int lastCoordCount = -1;
  char spare[kLineSize];
  while (!gParse.atFileEnd) {
    char *line = NextLine(src, spare);
    int pos = 0;
    switch (StatementOf(line, &pos)) {
    case kPosition:
      AppendElement(mesh->vertices, gParse.vertSlots, &gParse.vertCount, line, pos);
      break;
    case kTexCoord:
      AppendElement(mesh->textureCoords, gParse.texSlots, &gParse.texCount, line, pos);
      break;
    case kNormal:
      AppendElement(mesh->vertexNormals, gParse.normalsSlots, &gParse.normalsCount, line, pos);
      break;
    case kFace:
      ParseFace(line, pos, line + src->lineLength, mesh);
      break;
    case kUseMaterial:
      UseMaterial(line, pos, mesh, &lastCoordCount);
      break;
    case kMaterialLibrary:
      NameMaterialLibrary(line, pos);
      break;
    case kOther:
      break;  // comments, object and group names, smoothing groups, anything else
    }
  }
  if (gParse.coordCount > lastCoordCount)
    OpenGroup(mesh);
}
