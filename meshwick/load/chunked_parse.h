// The two passes over an OBJ file in chunks on several threads.
#ifndef MESHWICK_CHUNKED_PARSE_H
#define MESHWICK_CHUNKED_PARSE_H

#include <sys/stat.h>

#include <atomic>

#include "meshwick/mesh/mesh.h"
#include "meshwick/runtime/runtime.h"

// One "usemtl": the references before it, and (filling pass) where its
// name begins in the chunk's names.
struct MaterialUse {
    int coordCount;
    size_t nameAt;
};

// What a pass made of one chunk, and where the chunk lies. Its threads write
// their chunks' states side by side: records that share a cache line made
// the v/vt/vn sphere on 8 cores 5 ms slower, so each begins a line.
struct alignas(64) TextChunk {
    size_t begin, end;
    ParseState state;    // counts from 0 in the counting pass, from the chunk's start in the filling pass
    int startCounts[4];  // the counts before the chunk: positions, texture coordinates, normals, references
    bool zeroSeen;
    FlatList<MaterialUse> uses;
    FlatList<char> names;  // of the uses, each ended by a 0
    bool namesLibrary;
    char library[kTokenSize];  // its last "mtllib" name
    int readError;             // nonzero when the chunk could not be read whole
    // Filling pass: per index list, left unwritten by the chunk, whose
    // entries of it would all be the positions'. Single pass: not made for
    // that reason.
    bool follows[3];
    // Single pass: the chunk's own arrays, counted by state from 0; and
    // whether the pass could not give the two passes' result.
    Mesh arrays;
    bool unfit;
    // Read through in both passes: the chunk's part of ChunkedText::buffers.
    unsigned char *buffer;
};

// An OBJ file open for a pass, cut into chunks that each begin where a line
// of the one-thread reader begins.
struct ChunkedText {
    int fd = -1;
    size_t size = 0;
    struct stat info;  // of the file when it was read
    // Whether the filling pass leaves the texture and normal lists unwritten
    // in chunks where they would hold the positions' entries.
    bool leavesFollowers = false;
    RecordArray<TextChunk> chunks;
    // The chunks' read buffers in one block, allocated on the loading thread
    // (a thread's first allocation costs it an arena of its own). One block
    // is one mapping, released once; a block of 64 KiB per chunk stayed in
    // the heap under later blocks, 1.2 MB more peak on 8 cores.
    RecordArray<unsigned char> buffers;
};

// Chunks are read once on up to this many threads. On more, the join (the
// chunks' arrays copied into fresh pages beside their own) raises the peak,
// and from 8 cores takes longer than the counting pass it saves: on 8 cores
// 5 to 7 ms of the v/vt/vn sphere's load against 4 to 5. Read once on any number, against the two passes
// (meshwick_bench, 11 interleaved rounds, medians), the v/vt/vn sphere and the quads: 4 cores -10 and +4 %, 8 cores +16
// and +14 %, 15 cores +33 and +26 %, the v/vt/vn sphere's peak 31 % higher. Joined one kind of array at a time, each
// chunk's freed once copied, the peak was 3 to 6 % higher, the loads on 8
// and 15 cores 25 to 50 % slower.
const int kMostThreadsReadingChunksOnce = 2;
// The one choice between the two ways a file cut into chunks is read: once,
// each chunk into arrays of its own and then joined, or counted and then
// filled into arrays of the counted sizes (the figures above).
inline bool ChunksAreReadOnce(int threads) { return threads <= kMostThreadsReadingChunksOnce; }

// The chunks' size in bytes for tests; 0 (the default) chooses by the
// file's size and the threads, and leaves small files to one thread.
extern size_t gChunkBytes;

// Opens filename and cuts it into chunks when the chunked passes pay for
// themselves on threads; false, with nothing printed, when they do not or
// the file cannot be cut (the one-thread passes then meet and report it).
bool PrepareChunks(const char *filename, int threads, ChunkedText *text);
// Opens filename again for the second pass: 1 when it is still the file that
// was cut, 0 when it has changed, -1 when it cannot be opened.
int ReopenChunkedText(const char *filename, ChunkedText *text);
void FreeChunkedText(ChunkedText *text);
// The counting pass: the load's parse state, mesh->groupCount and library
// name as the one-thread pass leaves them, and each chunk's starting counts.
// False, with nothing changed but the counters, when a chunk cannot be read:
// the pass is then the one-thread reader's.
bool CountOBJInChunks(LoadState *load, ChunkedText *text, int threads, Mesh *mesh);
// The filling pass into the mesh's arrays, after the counting pass; false
// as above. With leavesFollowers, the lists left unwritten by every chunk
// are returned, and the caller frees them or calls WriteFollowedEntries.
bool FillOBJInChunks(LoadState *load, ChunkedText *text, int threads, Mesh *mesh, FollowingLists *unwritten);
// The entries the chunks left unwritten in the mesh's texture and normal
// lists, where it still has them: the positions' entries.
void WriteFollowedEntries(const ChunkedText &text, int threads, Mesh *mesh);

// The pass's materials and groups in file order, as the one-thread pass
// meets them: the chunks' uses count references from the chunk's start, or
// (a filling pass) from the file's.
void SettleChunkGroups(LoadState *load, const RecordArray<TextChunk> &chunks, Mesh *mesh, bool countedFromFileStart);
void FreeChunkArrays(RecordArray<TextChunk> *chunks);

// The two passes' work in a single pass over the chunks, each into arrays of
// its own, then joined. False, with nothing changed, where that cannot give
// the two passes' result (the file counts from 0 or back from its last
// elements, a chunk cannot be read whole, memory runs out): the load is then
// the two passes'.
bool ReadChunksOnce(ChunkedText *text, int threads);
// What the counting pass settles and says, of chunks read once: the counts
// and flags in the load's parse state, the groups counted and the ignored
// parts said.
void CountChunksReadOnce(LoadState *load, ChunkedText *text, Mesh *mesh);
// What the filling pass gives, of chunks read once: their arrays joined into
// the mesh's, the groups and their names, the parts said once more. A list
// of leavable whose every chunk gave only the positions' entries is left
// out and set in *leftOut. False when memory runs out; the chunks' arrays
// are freed either way.
bool JoinChunksReadOnce(LoadState *load, ChunkedText *text, int threads, Mesh *mesh, FollowingLists leavable,
                        FollowingLists *leftOut);

#endif
