// Meshwick's private operations and process-wide state, shared by its
// sources (and by its tests and benchmarks, which call them directly).
#ifndef MESHWICK_INTERNAL_H
#define MESHWICK_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sched.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include <GL/gl.h>
#include <GL/glext.h>

#include "meshwick/text_source.h"
#include "meshwick/variant.h"

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Whether index names one of count elements.
inline bool InRange(int index, int count) { return index >= 0 && index < count; }

// Fixed sizes of the token readers.
enum {
    kKeywordSize = 256,  // the keyword token buffer
    kTokenSize = 255,    // number and name tokens, and the MTL name fields
    kTokenMaxLength = 254,
};

// The parse state of the load under way, shared by the OBJ and MTL parsers.
struct ParseState {
    int vertCount, texCount, normalsCount, coordCount;  // of the pass under way
    int zeroFix;                                        // 1 once an index field read as 0: the file counts from 0
    bool hasPositionIndices, hasTexCoordIndices, hasNormalIndices;
    bool atFileEnd;  // set as a pass over the OBJ text ends, and by ParseLine at the end of its file
    // What the second pass may fill: the sizes allocated after the first pass,
    // so that a file changed between the passes cannot overrun them.
    int vertSlots, texSlots, normalsSlots, coordSlots;
    int coordStartSlots, mtlNameSlots;
    // A chunk's counting pass: negative fields are not resolved but give, per
    // texture and normal slot and per zeroFix, the largest value + count + 1.
    bool relativeDeferred;
    long long relativeMargin[2][2];
    bool relativeSeen;  // a negative field met while deferred
    // Cleared by a face line with a reference whose texture coordinate (or
    // normal) field is not its position's own, or that the line's plain form
    // cannot tell: how a single pass sees that a list follows the positions.
    bool texCoordsOwn, normalsOwn;
};
extern ParseState gParse;
// The four element counters back to 0, as each pass starts.
inline void ClearElementCounts() { gParse.vertCount = gParse.texCount = gParse.normalsCount = gParse.coordCount = 0; }
// The slots of arrays that hold what the counts count and groups groups.
inline void SizeSlotsToCounts(int groups)
{
    gParse.vertSlots = gParse.vertCount;
    gParse.texSlots = gParse.texCount;
    gParse.normalsSlots = gParse.normalsCount;
    gParse.coordSlots = gParse.coordCount;
    gParse.mtlNameSlots = groups + 1;
    gParse.coordStartSlots = groups + 2;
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
// count (2 or 3) numbers read as ParseFloat reads them into values.
template <int count>
void ParseFloats(char *line, int *pos, float *values);
// atoi of a NUL-terminated text, saturated to the int range.
int IndexTextValue(const char *text);

enum Statement { kPosition, kTexCoord, kNormal, kFace, kUseMaterial, kMaterialLibrary, kOther };
// The statement of a line by its keyword token, read as ParseString reads it;
// *pos is left after the keyword.
Statement StatementOf(char *line, int *pos);
// Applies a "v", "vt", "vn" or "f" line of length bytes to st and mesh;
// returns the statement, *pos after its keyword, for the caller to apply others.
Statement ParseElementLine(char *line, size_t length, ParseState *st, Mesh *mesh, int *pos);
// The mesh's index list k: positions, texture coordinates, normals.
inline int **IndexList(Mesh *mesh, int k)
{
    int **const lists[3] = {&mesh->coordIndex, &mesh->textureIndex, &mesh->normalsIndex};
    return lists[k];
}
inline int *IndexListOf(const Mesh &mesh, int k)
{
    int *const lists[3] = {mesh.coordIndex, mesh.textureIndex, mesh.normalsIndex};
    return lists[k];
}
// Whether the face lines read since the flags were set gave list k (1 or 2)
// only the positions' own entries.
inline bool ListIsOwn(const ParseState &st, int k) { return k == 1 ? st.texCoordsOwn : st.normalsOwn; }
// A "usemtl" with coordCount references before it: opens a group, or is
// true when none came since the last one (the part is ignored); names the group.
bool UseMaterialAt(int coordCount, const char *name, Mesh *mesh, int *lastCoordCount);
// "Ignored part!", once per pass for each ignored part.
void SayIgnoredPart();
// The pass's end rule: the references since the last group make one.
void CloseLastGroup(int coordCount, Mesh *mesh, int lastCoordCount);
// A "mtllib" name: gMtlLibName becomes a copy of it.
void NameMaterialLibrary(const char *name);
// The work of a "usemtl" or "mtllib" line of the pass, after its keyword at
// pos (none for other statements): true when a part was ignored.
bool ApplyNamedStatement(Statement statement, char *line, int pos, Mesh *mesh, int *lastCoordCount);

// One pass over an OBJ file: 0 when done, -1 when it cannot be opened.
char ParseOBJ(const char *filename, Mesh *theMesh);
// The statements of one pass, read from src.
void ParseOBJText(TextSource *src, Mesh *theMesh);
// Both passes into a new mesh (null only when out of memory for the record);
// reports out-of-range references on standard error.
Mesh *LoadOBJ(const char *filename);
// Whether a load that stays on one thread, or reads chunks on two, reads its
// file once (tests turn it off to hold that to the two passes).
extern bool gOnePassLoads;
// Index lists a mesh is given without, because they would hold the position
// list's entries: each reference's texture coordinate or normal is its
// position's index.
struct FollowingLists {
    bool texCoords = false, normals = false;
};
// The two passes' work in one pass, into a mesh of a load just begun: the
// mesh, gParse, the group names and gMtlLibName as the passes leave them,
// the ignored parts counted but not said, no material library loaded, and
// the lists that follow the positions not made. False where the passes could
// give another result (the file counts from 0, cannot be opened or read
// whole, or memory runs out); the caller then begins the load again.
bool ReadOBJOnce(const char *filename, Mesh *mesh, int *ignoredParts, FollowingLists *following);
// LoadOBJ, leaving out the lists that follow the positions where every
// position has its texture coordinate and normal (GenerateModelOf is then
// told); all lists when following is null.
Mesh *LoadOBJLeavingFollowers(const char *filename, FollowingLists *following);
// GenerateNormals, leaving the normal list out where following is given
// (every reference takes its position's normal; following->normals is set).
void GenerateNormalsFollowing(Mesh *mesh, FollowingLists *following);
// GenerateNormals for a model without normals whose every vertex is one
// position of the mesh it was made of, in vertex order: the same sums from
// the same triangles in the same order, in the model's normal array.
void GenerateModelNormals(Model *model, const Mesh *mesh);
// Whether a triangle mesh's normals are to be made so: it has none, and no
// normal or texture list of its own, so each position used is one vertex.
// The mesh's normal array, and its copy into the model, are then saved.
bool NormalsAreMadeInTheModel(const Mesh *mesh);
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
// The angle of a triangle's corner from its cosine: acos in the variant's
// precision rounded to float, 0 from 1 up and pi from -1 down.
float CornerAngle(float cosine);
// CornerAngle of count cosines, the same bits: the module variant's several at a time.
void CornerAngles(const float *cosines, float *angles, int count);
// The module variant's CornerAngle of count cosines two at a time, and four
// at a time where the processor has AVX2 (false, and nothing done, elsewhere).
void DoubleArcCosinesInPairs(const float *cosines, float *angles, int count);
bool DoubleArcCosinesInFours(const float *cosines, float *angles, int count);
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
// Each variant has its own name for it.
#if MESHWICK_PROGRAM_VARIANT
void MWKError(const char *caller, const char *name);
#else
void ReportRerror(const char *caller, const char *name);
#endif
#if MESHWICK_PROGRAM_VARIANT
// Binds the model's vertex array, program and attributes for a draw; caller
// names the draw operation in warnings.
void BindModel(Model *m, GLuint program, const char *vertexVariableName, const char *normalVariableName,
               const char *texCoordVariableName, const char *caller);
#endif

// Threads a load uses: MESHWICK_THREADS when it is a positive count (1 keeps
// the load on the calling thread), else the cores the process may run on.
enum { kMaxLoadThreads = 256 };
// The references a thread's share of a mesh's work takes at least: fewer
// threads than LoadThreadCount() take smaller meshes, and a mesh of fewer
// stays on the calling thread (tests lower it to put small meshes on threads).
extern int gThreadedReferences;
// The name every thread of a load carries.
inline constexpr char kLoadThreadName[] = "meshwick load";
int ThreadsForReferences(long long references);
int LoadThreadCount();
// The core a load's worker of this share starts on: the share-th of the
// allowed cores after the loading thread's, in turn; -1 where there is none
// but the loading thread's.
int CoreForWorker(const cpu_set_t &allowed, int loadingCore, int share);
// A block the load no longer needs, kept (the largest such) for a later
// allocation of the same load, whose pages are then mapped already; freed
// now outside a load or off its loading thread, and at the load's end.
void ReleaseForReuse(void *block, size_t bytes);
// A kept block resized to bytes, its contents undefined; null where none of
// at least that size is kept.
void *ReuseBlock(size_t bytes);
// The threads a load's crew may give the calling thread's steps: its count
// on the loading thread while a load scope is open, else 1.
int ThreadsOfTheLoad();
// A share's work by reference, without the allocation a std::function of a
// large lambda makes (and the exception it may throw).
struct ShareWork {
    const void *work;
    void (*run)(const void *work, int share);
    void operator()(int share) const { run(work, share); }
};
// work(0) to work(count - 1), work(0) on the calling thread and each other
// on a thread of its own; returns when all are done.
void RunShares(int count, ShareWork work);
template <class Work>
void RunInParallel(int count, const Work &work)
{
    RunShares(count, {&work, [](const void *w, int share) { (*static_cast<const Work *>(w))(share); }});
}
// Where share k of count items cut into shares of about equal length begins
// (share number shares: count): the cut of every step on threads.
inline size_t ShareStart(size_t count, int shares, int k)
{
    return count * static_cast<size_t>(k) / static_cast<size_t>(shares);
}
// work(k, from, to) for each share [from, to) of count (0 or more) items,
// each on a thread of its own as RunInParallel gives them.
template <class Count, class Work>
void RunOverShares(Count count, int shares, Work work)
{
    const size_t items = static_cast<size_t>(count);
    RunInParallel(shares, [&](int k) {
        work(k, static_cast<Count>(ShareStart(items, shares, k)), static_cast<Count>(ShareStart(items, shares, k + 1)));
    });
}
// Unmaps the stacks kept for the load's threads, when no load's threads run.
void ReleaseLoadThreadStacks();
// While one is open, the loading thread's RunInParallel hands its work to
// threads kept from step to step; the last to close ends them. Nests.
struct LoadThreadsScope {
    LoadThreadsScope();
    ~LoadThreadsScope();
    LoadThreadsScope(const LoadThreadsScope &) = delete;
    LoadThreadsScope &operator=(const LoadThreadsScope &) = delete;
};

// A line the load under way prints: at once, or, while its attempt may be
// tried again on fewer threads, kept until the attempt is known to stand.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void SayLoadLine(FILE *stream, const char *format, ...);
// "<operation>: out of memory": the load under way cannot complete, and is
// tried again on fewer threads or gives the empty result.
void SayOutOfMemory(const char *operation);
// "File ... is too large to load", and whether the last attempt said it.
void SayTooLarge(const char *filename);
bool LoadSaidTooLarge();
// Held by each public function that loads or uses the load's threads and
// globals, so that calls from several threads run one at a time; recursive,
// as a load makes such calls itself.
std::recursive_mutex &LoadLock();
// attempt() on the load's threads and, while one runs out of memory, discard()
// and attempt() again on fewer, down to one; the lines of an attempt tried
// again are not said. Whether the last attempt ran out of memory.
bool AttemptLoad(const std::function<void()> &attempt, const std::function<void()> &discard);
// The most threads the attempt under way may use; 0 outside an attempt.
extern int gLoadThreadCap;

// How a block is had: whether its bytes read as 0, whether its pages are
// left to the page faults of the threads that fill it rather than mapped as
// it is allocated (which blocks of 64 KiB to 8 MiB are), and whether a block
// the load kept (ReleaseForReuse) may serve, zeroed on the load's threads.
struct BlockKind {
    bool zeroed, mappedLazily, fromKept;
};
inline constexpr BlockKind kZeroedBlock = {true, false, false};
inline constexpr BlockKind kUnsetBlock = {false, false, false};
// For blocks that threads fill as they go: mapped first on the load's
// threads, the passes' arrays and the own vertices' arrays took 1 to 3 ms
// longer on 15 cores.
inline constexpr BlockKind kZeroedLazyBlock = {true, true, false};
// A kept block's pages are mapped already.
inline constexpr BlockKind kZeroedKeptBlock = {true, false, true};
// count elements of size bytes, as kind says; null, reported on standard
// error naming the operation, when memory runs out.
void *AllocateBlock(size_t count, size_t size, BlockKind kind, const char *operation);
// *block resized to count elements of size bytes, freed for none; false, the
// block as it was, when memory runs out.
bool FitBlock(void **block, size_t count, size_t size);

// A growing list of plain records that says when memory runs out, where a
// std::vector would throw: the chunks' cuts and material uses, the
// unification's combinations.
template <class T>
class FlatList {
    static_assert(std::is_trivially_copyable<T>::value, "records are moved by their bytes");
    T *items_ = nullptr;
    size_t count_ = 0, room_ = 0;

public:
    FlatList() = default;
    FlatList(const FlatList &) = delete;
    FlatList &operator=(const FlatList &) = delete;
    ~FlatList() { free(items_); }
    size_t size() const { return count_; }
    T *begin() const { return items_; }
    T *end() const { return items_ + count_; }
    T &operator[](size_t i) const { return items_[i]; }
    T &back() const { return items_[count_ - 1]; }
    void clear() { count_ = 0; }
    // count items, those added left unset; false, the list as it was, when memory runs out.
    bool Resize(size_t count)
    {
        if (count > room_ && !Reserve(count > 2 * room_ ? count : 2 * room_))
            return false;
        count_ = count;
        return true;
    }
    // Room for count items, as address space until they are written; false when memory runs out.
    bool Reserve(size_t count)
    {
        if (count <= room_)
            return true;
        void *grown = realloc(items_, count * sizeof(T));
        if (grown == nullptr)
            return false;
        items_ = static_cast<T *>(grown);
        room_ = count;
        return true;
    }
    bool Append(const T &item)
    {
        if (!Resize(count_ + 1))
            return false;
        items_[count_ - 1] = item;
        return true;
    }
};

// A fixed number of records, value-initialised, made without exceptions.
template <class T>
class RecordArray {
    std::unique_ptr<T[]> items_;
    size_t count_ = 0;

public:
    size_t size() const { return count_; }
    T *begin() const { return items_.get(); }
    T *end() const { return items_.get() + count_; }
    T &operator[](size_t i) const { return items_[i]; }
    T &back() const { return items_[count_ - 1]; }
    // Any records before freed; false, with none, when memory runs out.
    bool Make(size_t count)
    {
        const bool fits = count > 0 && count <= PTRDIFF_MAX / sizeof(T);
        items_.reset(fits ? new (std::nothrow) T[count]() : nullptr);
        count_ = items_ != nullptr ? count : 0;
        return count == 0 || items_ != nullptr;
    }
};

#endif
