// The two-pass OBJ loader: a counting pass, arrays at their exact sizes, a
// filling pass; each pass ends by loading the material library.
#include <cstdlib>
#include <cstring>

#include "meshwick/mtl/mtl.h"
#include "meshwick/load/load.h"
#include "meshwick/load/chunked_parse.h"
#include "meshwick/messages.h"

namespace {

const size_t kFallbackNameSize = 255;  // derived material library names

// The length of the OBJ file's folder: its name up to the last "/", unless
// that is the first byte (0 then).
size_t FolderLength(const char *objName)
{
    const char *slash = strrchr(objName, '/');
    return slash == nullptr || slash == objName ? 0 : static_cast<size_t>(slash - objName + 1);
}

// The library beside the OBJ file: its folder, then the name; null when
// there is none or memory runs out (said as for any block of the load).
Mtl **ParseLibraryBeside(const char *objName, size_t folder, const char *libName)
{
    const size_t name = strlen(libName) + 1;
    char *path = static_cast<char *>(AllocateBlock(folder + name, 1, kUnsetBlock, "LoadOBJ"));
    if (path == nullptr)
        return nullptr;
    memcpy(path, objName, folder);
    memcpy(path + folder, libName, name);
    Mtl **list = ParseMTL(path);
    free(path);
    return list;
}

// "mtllib" names are looked up beside the OBJ file first, then as written.
Mtl **ParseNamedLibrary(const char *objName, const char *libName)
{
    if (libName[0] == '\0')
        return nullptr;
    const size_t folder = FolderLength(objName);
    if (folder > 0 && libName[0] != '/') {
        Mtl **list = ParseLibraryBeside(objName, folder, libName);
        if (list != nullptr)
            return list;
    }
    return ParseMTL(libName);
}

// For "sphere.obj": "sphere_obj.mtl", then "sphere.mtl"; a name that does
// not fit the fallback buffer skips that fallback.
Mtl **ParseFallbackLibraries(const char *objName)
{
    const size_t length = strlen(objName);
    if (length <= 4)
        return nullptr;
    char name[kFallbackNameSize];
    Mtl **list = nullptr;
    if (length + 4 < sizeof name) {
        memcpy(name, objName, length);
        name[length - 4] = '_';
        memcpy(name + length, ".mtl", 5);
        list = ParseMTL(name);
    }
    if (list == nullptr && length < sizeof name) {
        memcpy(name, objName, length - 4);
        memcpy(name + length - 4, ".mtl", 5);
        list = ParseMTL(name);
    }
    return list;
}

void LoadMaterialList(LoadState *load, const char *objName)
{
    DisposeMtlList(load->materials);  // the first pass's list, when this is the second
    load->materials = nullptr;
    if (load->mtlLibName != nullptr)
        load->materials = ParseNamedLibrary(objName, load->mtlLibName);
    if (load->materials == nullptr)
        load->materials = ParseFallbackLibraries(objName);
}

// Sized by the first pass: element arrays for what it counted, index lists
// for every reference, group starts and name slots for every group.
bool AllocateMeshArrays(LoadState *load, Mesh *mesh)
{
    const char *op = "LoadOBJ";
    const ParseState &parse = load->parse;
    const size_t references = static_cast<size_t>(parse.coordCount) + 1;
    if (parse.vertCount > 0)
        mesh->vertices = static_cast<vec3 *>(AllocateBlock(parse.vertCount, sizeof(vec3), kZeroedLazyBlock, op));
    if (parse.texCount > 0)
        mesh->textureCoords = static_cast<vec2 *>(AllocateBlock(parse.texCount, sizeof(vec2), kZeroedLazyBlock, op));
    if (parse.normalsCount > 0)
        mesh->vertexNormals =
            static_cast<vec3 *>(AllocateBlock(parse.normalsCount, sizeof(vec3), kZeroedLazyBlock, op));
    mesh->coordIndex = static_cast<int *>(AllocateBlock(references, sizeof(int), kZeroedLazyBlock, op));
    if (parse.hasNormalIndices)
        mesh->normalsIndex = static_cast<int *>(AllocateBlock(references, sizeof(int), kZeroedLazyBlock, op));
    if (parse.hasTexCoordIndices)
        mesh->textureIndex = static_cast<int *>(AllocateBlock(references, sizeof(int), kZeroedLazyBlock, op));
    load->mtlNames = static_cast<char **>(AllocateBlock(mesh->groupCount + 1, sizeof(char *), kZeroedBlock, op));
    mesh->coordStarts = static_cast<int *>(AllocateBlock(mesh->groupCount + 2, sizeof(int), kZeroedBlock, op));

    SizeSlotsToCounts(&load->parse, mesh->groupCount);
    return (mesh->vertices != nullptr || parse.vertCount == 0) &&
           (mesh->textureCoords != nullptr || parse.texCount == 0) &&
           (mesh->vertexNormals != nullptr || parse.normalsCount == 0) && mesh->coordIndex != nullptr &&
           (mesh->normalsIndex != nullptr || !parse.hasNormalIndices) &&
           (mesh->textureIndex != nullptr || !parse.hasTexCoordIndices) && load->mtlNames != nullptr &&
           mesh->coordStarts != nullptr;
}

// The load's group names, every slot (also one named by a "usemtl" that
// opened no group), and their list.
void ReleaseNames(LoadState *load)
{
    if (load->mtlNames == nullptr)
        return;
    for (int i = 0; i < load->parse.mtlNameSlots; ++i)
        free(load->mtlNames[i]);
    free(load->mtlNames);
    load->mtlNames = nullptr;
    load->parse.mtlNameSlots = 0;
}

// Back to the mesh of a file that could not be read: no arrays, no groups.
void ClearMesh(LoadState *load, Mesh *mesh)
{
    FreeMeshArrays(mesh);
    ReleaseNames(load);
    *mesh = Mesh();
    ParseState *st = &load->parse;
    st->vertSlots = st->texSlots = st->normalsSlots = st->coordSlots = 0;
    st->coordStartSlots = st->mtlNameSlots = 0;
}

// A pass cut short by a read error leaves what a file that cannot be opened
// leaves: no counts, no groups, no names, the flags as they were.
void ForgetPass(LoadState *load, const ParseState &before, Mesh *mesh)
{
    ParseState *st = &load->parse;
    ClearElementCounts(st);
    st->zeroFix = before.zeroFix;
    st->hasTexCoordIndices = before.hasTexCoordIndices;
    st->hasNormalIndices = before.hasNormalIndices;
    if (mesh->coordStarts != nullptr)
        memset(mesh->coordStarts, 0, static_cast<size_t>(st->coordStartSlots) * sizeof(int));
    mesh->groupCount = 0;
    for (int i = 0; load->mtlNames != nullptr && i < st->mtlNameSlots; ++i) {
        free(load->mtlNames[i]);
        load->mtlNames[i] = nullptr;
    }
}

int Smaller(int a, int b) { return a < b ? a : b; }

}  // namespace

char ParseOBJ(LoadState *load, const char *filename, Mesh *theMesh)
{
    TextSource src;
    if (!OpenTextFile(&src, filename)) {
        SayLoadLine(stderr, MESHWICK_MSG_CANNOT_OPEN, filename);
        return -1;
    }
    const ParseState before = load->parse;
    char *libraryBefore = load->mtlLibName != nullptr ? strdup(load->mtlLibName) : nullptr;
    ParseOBJText(load, &src, theMesh);
    const int readError = src.readError;
    CloseText(&src);
    if (readError != 0) {
        SayLoadLine(stderr, MESHWICK_MSG_CANNOT_READ, filename, strerror(readError));
        ForgetPass(load, before, theMesh);
        free(load->mtlLibName);
        load->mtlLibName = libraryBefore;
        return -1;
    }
    free(libraryBefore);
    LoadMaterialList(load, filename);
    return 0;
}

namespace {

// The counting pass, in chunks on threads where that pays. Whether it was.
bool CountingPass(LoadState *load, const char *filename, Mesh *mesh, int threads, ChunkedText *text, bool chunked)
{
    if (!chunked || !CountOBJInChunks(load, text, threads, mesh)) {
        ParseOBJ(load, filename, mesh);
        return false;
    }
    LoadMaterialList(load, filename);
    return true;
}

// The filling pass, in chunks when the counting pass was and the file is
// still the one it read; the file is read again otherwise. Whether it was in
// chunks, and then the lists every chunk left unwritten.
bool FillingPass(LoadState *load, const char *filename, Mesh *mesh, int threads, ChunkedText *text, bool chunked,
                 FollowingLists *unwritten)
{
    const int reopened = chunked ? ReopenChunkedText(filename, text) : 0;
    if (reopened < 0) {
        SayLoadLine(stderr, MESHWICK_MSG_CANNOT_OPEN, filename);
        return false;
    }
    if (reopened == 0 || !FillOBJInChunks(load, text, threads, mesh, unwritten)) {
        ParseOBJ(load, filename, mesh);
        return false;
    }
    LoadMaterialList(load, filename);
    return true;
}

// The load's records as it begins.
void BeginLoad(LoadState *load, Mesh *mesh)
{
    *mesh = Mesh();
    *load = LoadState();
    load->parse.hasPositionIndices = true;
}

// The list a following list would be: a copy of the positions'; false when
// memory runs out.
bool MakeFollowingList(const ParseState &parse, const Mesh *mesh, int **list)
{
    const size_t entries = static_cast<size_t>(parse.coordCount) + 1;
    *list = static_cast<int *>(malloc(entries * sizeof(int)));
    if (*list != nullptr)
        memcpy(*list, mesh->coordIndex, entries * sizeof(int));
    return *list != nullptr;
}

// Whether a list of count elements follows the positions in a way the model
// steps can take without it: every position has its element.
bool CanLeaveOut(const ParseState &parse, int count) { return parse.vertCount > 0 && count >= parse.vertCount; }

// The load in one pass, with what the two passes say and load between and
// after them, and the lists that follow the positions made unless following
// takes them; false, the load begun again, where it cannot serve.
bool LoadInOnePass(LoadState *load, const char *filename, Mesh *mesh, FollowingLists *following)
{
    int ignoredParts = 0;
    FollowingLists left;
    const bool read = ReadOBJOnce(load, filename, mesh, &ignoredParts, &left);
    const ParseState &parse = load->parse;
    const bool leaveTexCoords = left.texCoords && following != nullptr && CanLeaveOut(parse, parse.texCount);
    const bool leaveNormals = left.normals && following != nullptr && CanLeaveOut(parse, parse.normalsCount);
    if (!read || (left.texCoords && !leaveTexCoords && !MakeFollowingList(parse, mesh, &mesh->textureIndex)) ||
        (left.normals && !leaveNormals && !MakeFollowingList(parse, mesh, &mesh->normalsIndex))) {
        FreeMeshArrays(mesh);
        ReleaseNames(load);
        free(load->mtlLibName);
        BeginLoad(load, mesh);
        return false;
    }
    if (following != nullptr)
        *following = {leaveTexCoords, leaveNormals};
    // Each pass says the ignored parts; the library the second pass would
    // look for again is the one the first found or missed.
    for (int pass = 0; pass < 2; ++pass)
        for (int part = 0; part < ignoredParts; ++part)
            SayIgnoredPart();
    LoadMaterialList(load, filename);
    return true;
}

// The lists the chunks left unwritten as following the positions: left out
// where following takes them and every position has its element, their
// entries written otherwise.
void SettleUnwrittenLists(const ParseState &parse, const ChunkedText &text, int threads, FollowingLists unwritten,
                          Mesh *mesh, FollowingLists *following)
{
    const bool leaveTexCoords = following != nullptr && unwritten.texCoords && CanLeaveOut(parse, parse.texCount);
    const bool leaveNormals = following != nullptr && unwritten.normals && CanLeaveOut(parse, parse.normalsCount);
    for (int k = 1; k < 3; ++k)
        if (k == 1 ? leaveTexCoords : leaveNormals) {
            free(*IndexList(mesh, k));
            *IndexList(mesh, k) = nullptr;
        }
    WriteFollowedEntries(text, threads, mesh);
    if (following != nullptr)
        *following = {leaveTexCoords, leaveNormals};
}

// The load in one pass over the file's chunks on threads, with what the two
// passes say and load between and after them, the lists that follow the
// positions left out where following takes them. Whether it served (false:
// nothing said or changed); *loaded then says whether the arrays could be had.
bool LoadChunksOnce(LoadState *load, const char *filename, Mesh *mesh, int threads, ChunkedText *text,
                    FollowingLists *following, bool *loaded)
{
    if (!ReadChunksOnce(text, threads))
        return false;
    CountChunksReadOnce(load, text, mesh);
    LoadMaterialList(load, filename);
    const ParseState &parse = load->parse;
    FollowingLists leavable;
    if (following != nullptr)
        leavable = {CanLeaveOut(parse, parse.texCount), CanLeaveOut(parse, parse.normalsCount)};
    FollowingLists leftOut;
    *loaded = JoinChunksReadOnce(load, text, threads, mesh, leavable, &leftOut);
    if (!*loaded) {
        SayTooLarge(filename);
        ClearMesh(load, mesh);
        return true;
    }
    // The filling pass's library, the one the counting pass loaded.
    if (following != nullptr)
        *following = leftOut;
    return true;
}

// A single pass where one serves: over the whole file on this thread, or
// over its chunks on threads. Whether it served, and *loaded as above.
bool LoadOnce(LoadState *load, const char *filename, Mesh *mesh, int threads, ChunkedText *text, bool chunked,
              FollowingLists *following, bool *loaded)
{
    if (!gOnePassLoads)
        return false;
    if (chunked)
        return ChunksAreReadOnce(threads) && LoadChunksOnce(load, filename, mesh, threads, text, following, loaded);
    *loaded = LoadInOnePass(load, filename, mesh, following);
    return *loaded;
}

// The counting pass, arrays of its sizes, the filling pass. False when the
// arrays cannot be had (the mesh is then left empty).
bool LoadInTwoPasses(LoadState *load, const char *filename, Mesh *mesh, int threads, ChunkedText *text, bool chunked,
                     FollowingLists *following)
{
    const bool countedInChunks = CountingPass(load, filename, mesh, threads, text, chunked);
    if (!AllocateMeshArrays(load, mesh)) {
        SayTooLarge(filename);
        ClearMesh(load, mesh);
        return false;
    }
    mesh->groupCount = 0;
    // Cleared here too: a file gone by now leaves the second pass unread, and
    // the first pass's counts would describe arrays that were never filled.
    ClearElementCounts(&load->parse);
    text->leavesFollowers = following != nullptr;
    FollowingLists unwritten;
    if (FillingPass(load, filename, mesh, threads, text, countedInChunks, &unwritten))
        SettleUnwrittenLists(load->parse, *text, threads, unwritten, mesh, following);
    return true;
}

// The globals callers read, from the load's records as it ends.
void PublishLoad(const LoadState &load)
{
    gParse = load.parse;
    gMtlNameList = load.mtlNames;
    gMtlLibName = load.mtlLibName;
    gMaterials = load.materials;
}

// The mesh's counts, never more than the arrays hold, should the file have
// grown meanwhile; and the references out of range said.
void EndMesh(const ParseState &parse, const char *filename, Mesh *mesh)
{
    mesh->vertexCount = Smaller(parse.vertCount, parse.vertSlots);
    mesh->texCount = Smaller(parse.texCount, parse.texSlots);
    mesh->normalsCount = Smaller(parse.normalsCount, parse.normalsSlots);
    mesh->coordCount = Smaller(parse.coordCount, parse.coordSlots);
    const int outOfRange = CountOutOfRangeReferences(mesh);
    if (outOfRange > 0)
        SayLoadLine(stderr, MESHWICK_MSG_OUT_OF_RANGE, filename, outOfRange);
}

}  // namespace

Mesh *LoadOBJ(const char *filename) { return LoadOBJLeavingFollowers(filename, nullptr); }

Mesh *LoadOBJLeavingFollowers(const char *filename, FollowingLists *following)
{
    const LoadThreadsScope crew;
    Mesh *mesh = static_cast<Mesh *>(calloc(1, sizeof(Mesh)));
    if (mesh == nullptr) {
        SayOutOfMemory("LoadOBJ");  // the attempt ran short: tried again, or the empty result and its message
        return nullptr;
    }
    LoadState load;
    BeginLoad(&load, mesh);
    const int threads = LoadThreadCount();
    ChunkedText text;
    const bool chunked = PrepareChunks(filename, threads, &text);
    bool loaded = false;
    if (!LoadOnce(&load, filename, mesh, threads, &text, chunked, following, &loaded))
        loaded = LoadInTwoPasses(&load, filename, mesh, threads, &text, chunked, following);
    FreeChunkedText(&text);
    if (loaded)
        EndMesh(load.parse, filename, mesh);
    PublishLoad(load);
    return mesh;
}
