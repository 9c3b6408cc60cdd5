// The two passes over an OBJ file in chunks on several threads.
#ifndef MESHWICK_CHUNKED_PARSE_H
#define MESHWICK_CHUNKED_PARSE_H

#include <sys/stat.h>

#include <string>
#include <vector>

#include "meshwick/internal.h"

// One "usemtl": the references before it, and (filling pass) its name.
struct MaterialUse {
  int coordCount;
  std::string name;
};

// What a pass made of one chunk, and where the chunk lies.
struct TextChunk {
  size_t begin, end;
  ParseState state;    // counts from 0 in the counting pass, from the chunk's start in the filling pass
  int startCounts[4];  // the counts before the chunk: positions, texture coordinates, normals, references
  bool zeroSeen;
  std::vector<MaterialUse> uses;
  bool namesLibrary;
  std::string library;  // its last "mtllib" name
};

// A whole OBJ file in memory, cut into chunks that each begin where a line of
// the one-thread reader begins.
struct ChunkedText {
  char *bytes = nullptr;  // size bytes and one more for a NUL
  size_t size = 0;
  struct stat info;  // of the file when it was read
  std::vector<TextChunk> chunks;
};

// The chunks' size in bytes for tests; 0 (the default) chooses by the
// file's size and the threads, and leaves small files to one thread.
extern size_t gChunkBytes;

// Reads filename whole when the chunked passes pay for themselves on threads;
// false, with nothing printed, when they do not or the file cannot be read
// whole (the one-thread passes then meet and report what there is).
bool ReadWholeForChunks(const char *filename, int threads, ChunkedText *text);
// Whether filename is still the file that was read: 1 when it is, 0 when it
// has changed, -1 when it cannot be opened.
int ReopenChunkedText(const char *filename, const ChunkedText *text);
void FreeChunkedText(ChunkedText *text);
// The counting pass: gParse, mesh->groupCount and gMtlLibName as the
// one-thread pass leaves them, and each chunk's starting counts.
void CountOBJInChunks(ChunkedText *text, int threads, Mesh *mesh);
// The filling pass into the mesh's arrays, after the counting pass.
void FillOBJInChunks(ChunkedText *text, int threads, Mesh *mesh);

#endif
