// Meshwick's private operations and process-wide state, shared by its
// sources (and by its tests and benchmarks, which call them directly).
#ifndef MESHWICK_INTERNAL_H
#define MESHWICK_INTERNAL_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <GL/gl.h>
#include <GL/glext.h>

#include "meshwick/variant.h"

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Whether index names one of count elements.
inline bool InRange(int index, int count) { return index >= 0 && index < count; }

// Fixed sizes of the text readers.
enum {
  kLineSize = 2048,    // one line: at most 2047 bytes and a NUL
  kLineBudget = kLineSize - 1,  // a line's bytes at most, skipped line breaks included
  kKeywordSize = 256,  // the keyword token buffer
  kTokenSize = 255,    // number and name tokens, and the MTL name fields
  kTokenMaxLength = 254,
  kFallbackNameSize = 255,  // derived material library names
};

// Slots of GenerateModel's index table reserved per position.
enum { kHashGap = 6 };

// The parse state of the load under way, shared by the OBJ and MTL parsers.
struct ParseState {
  int vertCount, texCount, normalsCount, coordCount;  // of the pass under way
  int zeroFix;  // 1 once an index field read as 0: the file counts from 0
  bool hasPositionIndices, hasTexCoordIndices, hasNormalIndices;
  bool atFileEnd;  // set by the line reader at the end of the text
  // What the second pass may fill: the sizes allocated after the first pass,
  // so that a file changed between the passes cannot overrun them.
  int vertSlots, texSlots, normalsSlots, coordSlots;
  int coordStartSlots, mtlNameSlots;
};
extern ParseState gParse;
// The four element counters back to 0, as each pass starts.
inline void ClearElementCounts()
{
  gParse.vertCount = gParse.texCount = gParse.normalsCount = gParse.coordCount = 0;
}

// One slot of GenerateModel's index table; -1 fields mark an empty slot.
struct IndexTriplet {
  int positionIndex;
  int normalIndex;
  int texCoordIndex;
  int newIndex;
};

// The one reader of file text: a file read through a large buffer, or a
// block of memory (tests, fuzzers). Every byte value is ordinary text.
struct TextSource {
  FILE *file;                 // null for a memory block
  const unsigned char *data;  // the bytes at hand
  size_t size, pos;
  unsigned char *buffer;      // holds a file's bytes at hand
  bool ended;                 // nothing is left to read beyond size
  // No "\r" in [crFrom, crAt); at crAt a "\r" or the end. Valid when crKnown.
  size_t crFrom, crAt;
  bool crKnown;
  size_t lineLength;  // of the line NextLine handed out last
  int readError;      // errno of a read that failed (the text then ends there), else 0
};
// Opens path with mode "rb". Returns false when it cannot be opened.
bool OpenTextFile(TextSource *src, const char *path);
// Reads size bytes at bytes, which must outlive the source.
void OpenTextMemory(TextSource *src, const void *bytes, size_t size);
// Starts again from the first byte.
void RewindText(TextSource *src);
void CloseText(TextSource *src);
// ParseLine's rules on the source; sets gParse.atFileEnd at its end.
void ReadLine(TextSource *src, char *line);
// NextLine's rules for any line (below).
char *NextLineInGeneral(TextSource *src, char *spare);
// The bytes before the first "\n" of a line's budget at start, or the budget
// when there is none. The first blocks are searched in place: most lines are
// short, and a library search costs more than the line.
inline size_t RunBeforeNewline(const unsigned char *start)
{
#ifdef __SSE2__
  for (size_t at = 0; at < 64; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(start + at));
    const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    if (found != 0)
      return at + static_cast<size_t>(__builtin_ctz(found));
  }
#endif
  const void *lf = memchr(start, '\n', kLineBudget);
  return lf != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(lf) - start) : size_t(kLineBudget);
}
// NextLine's common case, inline for the parsers' loops: a line of a file
// with a whole line's budget of bytes at hand, no line break first, and a
// "\n" before the next "\r" the window is known to hold. Null for any other.
inline char *InPlaceLine(TextSource *src)
{
  if (src->file == nullptr || src->size - src->pos < kLineBudget || !src->crKnown ||
      src->pos < src->crFrom || src->pos > src->crAt || src->buffer[src->pos] == '\n' ||
      src->buffer[src->pos] == '\r')
    return nullptr;
  unsigned char *start = src->buffer + src->pos;
  const size_t run = RunBeforeNewline(start);
  if (run >= kLineBudget)
    return nullptr;
  if (src->crAt - src->pos < run)
    return nullptr;
  src->pos += run + 1;
  src->lineLength = run;
  start[run] = '\0';
  return reinterpret_cast<char *>(start);
}
// ReadLine's line without copying where it can: the NUL-terminated line in the
// source's own window, or in spare (kLineSize bytes). Valid until the next
// call; its length is left in src->lineLength.
inline char *NextLine(TextSource *src, char *spare)
{
  char *line = InPlaceLine(src);
  return line != nullptr ? line : NextLineInGeneral(src, spare);
}

// Tokens of a line, starting at *pos. Spaces and tabs are skipped first; at
// most kTokenMaxLength bytes are copied into s and NUL-terminated; the byte
// that ended the token is consumed (the NUL excepted) and returned.
// ParseString also stops at "/"; ParseName reads a name whole, "/" included.
char ParseString(char *line, int *pos, char *s);
char ParseName(char *line, int *pos, char *s);
// The last name on the rest of the line into s (empty when there is none).
void ParseLastName(char *line, int *pos, char *s);
// "%f" of a token; 0 for text that does not convert, NaN and infinities.
float ParseFloat(char *line, int *pos);
// "%d" of a token; -1 for an empty one. Stores the ending byte in *endc if given.
int ParseInt(char *line, int *pos, char *endc);
vec3 ParseVec3(char *line, int *pos);
// atoi of a NUL-terminated text, saturated to the int range.
int IndexTextValue(const char *text);

// One pass over an OBJ file: 0 when done, -1 when it cannot be opened.
char ParseOBJ(const char *filename, Mesh *theMesh);
// The statements of one pass, read from src.
void ParseOBJText(TextSource *src, Mesh *theMesh);
// Both passes into a new mesh (null only when out of memory for the record);
// reports out-of-range references on standard error.
Mesh *LoadOBJ(const char *filename);
// A null-terminated material list owned by the caller, or null when the
// library cannot be opened (nothing is printed then).
Mtl **ParseMTL(const char *filename);
Mtl **ParseMTLText(TextSource *src);

// Releases a mesh (null accepted), and gMtlNameList with it if set: the
// name list goes with whichever mesh is disposed first.
void DisposeMesh(Mesh *mesh);
// The mesh's eight arrays only.
void FreeMeshArrays(Mesh *mesh);
// gMtlNameList and every name still in it; sets it to null.
void ReleaseMtlNameList();
// Releases every record up to the null, then the list; null accepted.
void DisposeMtlList(Mtl **list);

// Vertex references of polygon lists (terminators aside) whose position,
// normal or texture index lies outside its array.
int CountOutOfRangeReferences(const Mesh *mesh);
// Area- and angle-weighted normals for a triangle mesh without normals.
// Indices must be in range (as DecomposeToTriangles leaves them).
void GenerateNormals(Mesh *mesh);
// One index per distinct (position, normal, texture) combination. The mesh
// must hold triangle lists as DecomposeToTriangles leaves them; it is not
// changed. Returns a new model without GL objects, never null.
Model *GenerateModel(Mesh *mesh);
// GenerateModel with a copy of material (null for none) in place of the
// lookup of the mesh's material name in gMaterials.
Model *GenerateModelOf(Mesh *mesh, const Mtl *material);
// The records of a material list by name: the last record of each name,
// the one a group of that name takes. The names stay the list's.
typedef std::unordered_map<std::string_view, const Mtl *> MaterialsByName;
MaterialsByName IndexMaterials(Mtl **list);
// The record of name in byName, or null (also for a null name).
const Mtl *FindMaterial(const MaterialsByName &byName, const char *name);

// LoadModel's work short of the GL upload: a new model without GL objects,
// null only when out of memory.
Model *ModelFromOBJ(const char *name);

// LoadModelSet's work short of the GL upload: one model without GL objects per
// material group, the list ended by null; null only when out of memory.
Model **ModelsFromOBJGroups(const char *name);

// Creates the model's vertex array and buffers and fills them.
void GenModelBuffers(Model *m);
// The attribute warning: eight per process, then one notice, then silence.
void ATTRIBUTE_WARNING(const char *caller, const char *name);
#if MESHWICK_PROGRAM_VARIANT
// Binds the model's vertex array, program and attributes for a draw; caller
// names the draw operation in warnings.
void BindModel(Model *m, GLuint program, const char *vertexVariableName,
               const char *normalVariableName, const char *texCoordVariableName,
               const char *caller);
#endif

// calloc that reports a failure on standard error naming the operation.
void *AllocateZeroed(size_t count, size_t size, const char *operation);
// The same without setting the bytes: pages never written cost no memory.
void *AllocateBlock(size_t count, size_t size, const char *operation);

#endif
