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

void LoadMaterialList(const char *objName)
{
    DisposeMtlList(gMaterials);  // the first pass's list, when this is the second
    gMaterials = nullptr;
    if (gMtlLibName != nullptr)
        gMaterials = ParseNamedLibrary(objName, gMtlLibName);
    if (gMaterials == nullptr)
        gMaterials = ParseFallbackLibraries(objName);
}

// Sized by the first pass: element arrays for what it counted, index lists
// for every reference, group starts and name slots for every group.
bool AllocateMeshArrays(Mesh *mesh)
{
    const char *op = "LoadOBJ";
    const size_t references = static_cast<size_t>(gParse.coordCount) + 1;
    if (gParse.vertCount > 0)
        mesh->vertices = static_cast<vec3 *>(AllocateBlock(gParse.vertCount, sizeof(vec3), kZeroedLazyBlock, op));
    if (gParse.texCount > 0)
        mesh->textureCoords = static_cast<vec2 *>(AllocateBlock(gParse.texCount, sizeof(vec2), kZeroedLazyBlock, op));
    if (gParse.normalsCount > 0)
        mesh->vertexNormals =
            static_cast<vec3 *>(AllocateBlock(gParse.normalsCount, sizeof(vec3), kZeroedLazyBlock, op));
    mesh->coordIndex = static_cast<int *>(AllocateBlock(references, sizeof(int), kZeroedLazyBlock, op));
    if (gParse.hasNormalIndices)
        mesh->normalsIndex = static_cast<int *>(AllocateBlock(references, sizeof(int), kZeroedLazyBlock, op));
    if (gParse.hasTexCoordIndices)
        mesh->textureIndex = static_cast<int *>(AllocateBlock(references, sizeof(int), kZeroedLazyBlock, op));
    gMtlNameList = static_cast<char **>(AllocateBlock(mesh->groupCount + 1, sizeof(char *), kZeroedBlock, op));
    mesh->coordStarts = static_cast<int *>(AllocateBlock(mesh->groupCount + 2, sizeof(int), kZeroedBlock, op));

    SizeSlotsToCounts(mesh->groupCount);
    return (mesh->vertices != nullptr || gParse.vertCount == 0) &&
           (mesh->textureCoords != nullptr || gParse.texCount == 0) &&
           (mesh->vertexNormals != nullptr || gParse.normalsCount == 0) && mesh->coordIndex != nullptr &&
           (mesh->normalsIndex != nullptr || !gParse.hasNormalIndices) &&
           (mesh->textureIndex != nullptr || !gParse.hasTexCoordIndices) && gMtlNameList != nullptr &&
           mesh->coordStarts != nullptr;
}

// Back to the mesh of a file that could not be read: no arrays, no groups.
void ClearMesh(Mesh *mesh)
{
    FreeMeshArrays(mesh);
    ReleaseMtlNameList();
    *mesh = Mesh();
    gParse.vertSlots = gParse.texSlots = gParse.normalsSlots = gParse.coordSlots = 0;
    gParse.coordStartSlots = gParse.mtlNameSlots = 0;
}

// A pass cut short by a read error leaves what a file that cannot be opened
// leaves: no counts, no groups, no names, the flags as they were.
void ForgetPass(const ParseState &before, Mesh *mesh)
{
    ClearElementCounts();
    gParse.zeroFix = before.zeroFix;
    gParse.hasTexCoordIndices = before.hasTexCoordIndices;
    gParse.hasNormalIndices = before.hasNormalIndices;
    if (mesh->coordStarts != nullptr)
        memset(mesh->coordStarts, 0, static_cast<size_t>(gParse.coordStartSlots) * sizeof(int));
    mesh->groupCount = 0;
    for (int i = 0; gMtlNameList != nullptr && i < gParse.mtlNameSlots; ++i) {
        free(gMtlNameList[i]);
        gMtlNameList[i] = nullptr;
    }
}

int Smaller(int a, int b) { return a < b ? a : b; }

}  // namespace

char ParseOBJ(const char *filename, Mesh *theMesh)
{
    TextSource src;
    if (!OpenTextFile(&src, filename)) {
        SayLoadLine(stderr, MESHWICK_MSG_CANNOT_OPEN, filename);
        return -1;
    }
    const ParseState before = gParse;
    char *libraryBefore = gMtlLibName != nullptr ? strdup(gMtlLibName) : nullptr;
    ParseOBJText(&src, theMesh);
    const int readError = src.readError;
    CloseText(&src);
    if (readError != 0) {
        SayLoadLine(stderr, MESHWICK_MSG_CANNOT_READ, filename, strerror(readError));
        ForgetPass(before, theMesh);
        free(gMtlLibName);
        gMtlLibName = libraryBefore;
        return -1;
    }
    free(libraryBefore);
    LoadMaterialList(filename);
    return 0;
}

namespace {

// The counting pass, in chunks on threads where that pays. Whether it was.
bool CountingPass(const char *filename, Mesh *mesh, int threads, ChunkedText *text, bool chunked)
{
    if (!chunked || !CountOBJInChunks(text, threads, mesh)) {
        ParseOBJ(filename, mesh);
        return false;
    }
    LoadMaterialList(filename);
    return true;
}

// The filling pass, in chunks when the counting pass was and the file is
// still the one it read; the file is read again otherwise. Whether it was in
// chunks, and then the lists every chunk left unwritten.
bool FillingPass(const char *filename, Mesh *mesh, int threads, ChunkedText *text, bool chunked,
                 FollowingLists *unwritten)
{
    const int reopened = chunked ? ReopenChunkedText(filename, text) : 0;
    if (reopened < 0) {
        SayLoadLine(stderr, MESHWICK_MSG_CANNOT_OPEN, filename);
        return false;
    }
    if (reopened == 0 || !FillOBJInChunks(text, threads, mesh, unwritten)) {
        ParseOBJ(filename, mesh);
        return false;
    }
    LoadMaterialList(filename);
    return true;
}

// The process-wide records as a load begins.
void BeginLoad(Mesh *mesh)
{
    *mesh = Mesh();
    gParse = ParseState();
    gParse.hasPositionIndices = true;
    gMtlNameList = nullptr;
    gMtlLibName = nullptr;
    gMaterials = nullptr;
}

// The list a following list would be: a copy of the positions'; false when
// memory runs out.
bool MakeFollowingList(const Mesh *mesh, int **list)
{
    const size_t entries = static_cast<size_t>(gParse.coordCount) + 1;
    *list = static_cast<int *>(malloc(entries * sizeof(int)));
    if (*list != nullptr)
        memcpy(*list, mesh->coordIndex, entries * sizeof(int));
    return *list != nullptr;
}

// Whether a list of count elements follows the positions in a way the model
// steps can take without it: every position has its element.
bool CanLeaveOut(int count) { return gParse.vertCount > 0 && count >= gParse.vertCount; }

// The load in one pass, with what the two passes say and load between and
// after them, and the lists that follow the positions made unless following
// takes them; false, the load begun again, where it cannot serve.
bool LoadInOnePass(const char *filename, Mesh *mesh, FollowingLists *following)
{
    int ignoredParts = 0;
    FollowingLists left;
    const bool read = ReadOBJOnce(filename, mesh, &ignoredParts, &left);
    const bool leaveTexCoords = left.texCoords && following != nullptr && CanLeaveOut(gParse.texCount);
    const bool leaveNormals = left.normals && following != nullptr && CanLeaveOut(gParse.normalsCount);
    if (!read || (left.texCoords && !leaveTexCoords && !MakeFollowingList(mesh, &mesh->textureIndex)) ||
        (left.normals && !leaveNormals && !MakeFollowingList(mesh, &mesh->normalsIndex))) {
        FreeMeshArrays(mesh);
        ReleaseMtlNameList();
        free(gMtlLibName);
        BeginLoad(mesh);
        return false;
    }
    if (following != nullptr)
        *following = {leaveTexCoords, leaveNormals};
    for (int pass = 0; pass < 2; ++pass) {
        for (int part = 0; part < ignoredParts; ++part)
            SayIgnoredPart();
        LoadMaterialList(filename);
    }
    return true;
}

// The lists the chunks left unwritten as following the positions: left out
// where following takes them and every position has its element, their
// entries written otherwise.
void SettleUnwrittenLists(const ChunkedText &text, int threads, FollowingLists unwritten, Mesh *mesh,
                          FollowingLists *following)
{
    const bool leaveTexCoords = following != nullptr && unwritten.texCoords && CanLeaveOut(gParse.texCount);
    const bool leaveNormals = following != nullptr && unwritten.normals && CanLeaveOut(gParse.normalsCount);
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
bool LoadChunksOnce(const char *filename, Mesh *mesh, int threads, ChunkedText *text, FollowingLists *following,
                    bool *loaded)
{
    if (!ReadChunksOnce(text, threads))
        return false;
    CountChunksReadOnce(text, mesh);
    LoadMaterialList(filename);
    FollowingLists leavable;
    if (following != nullptr)
        leavable = {CanLeaveOut(gParse.texCount), CanLeaveOut(gParse.normalsCount)};
    FollowingLists leftOut;
    *loaded = JoinChunksReadOnce(text, threads, mesh, leavable, &leftOut);
    if (!*loaded) {
        SayTooLarge(filename);
        ClearMesh(mesh);
        return true;
    }
    LoadMaterialList(filename);
    if (following != nullptr)
        *following = leftOut;
    return true;
}

// A single pass where one serves: over the whole file on this thread, or
// over its chunks on threads. Whether it served, and *loaded as above.
bool LoadOnce(const char *filename, Mesh *mesh, int threads, ChunkedText *text, bool chunked, FollowingLists *following,
              bool *loaded)
{
    if (!gOnePassLoads)
        return false;
    if (chunked)
        return threads <= kMostThreadsReadingChunksOnce &&
               LoadChunksOnce(filename, mesh, threads, text, following, loaded);
    *loaded = LoadInOnePass(filename, mesh, following);
    return *loaded;
}

// The counting pass, arrays of its sizes, the filling pass. False when the
// arrays cannot be had (the mesh is then left empty).
bool LoadInTwoPasses(const char *filename, Mesh *mesh, int threads, ChunkedText *text, bool chunked,
                     FollowingLists *following)
{
    const bool countedInChunks = CountingPass(filename, mesh, threads, text, chunked);
    if (!AllocateMeshArrays(mesh)) {
        SayTooLarge(filename);
        ClearMesh(mesh);
        return false;
    }
    mesh->groupCount = 0;
    // Cleared here too: a file gone by now leaves the second pass unread, and
    // the first pass's counts would describe arrays that were never filled.
    ClearElementCounts();
    text->leavesFollowers = following != nullptr;
    FollowingLists unwritten;
    if (FillingPass(filename, mesh, threads, text, countedInChunks, &unwritten))
        SettleUnwrittenLists(*text, threads, unwritten, mesh, following);
    return true;
}

}  // namespace

Mesh *LoadOBJ(const char *filename) { return LoadOBJLeavingFollowers(filename, nullptr); }

Mesh *LoadOBJLeavingFollowers(const char *filename, FollowingLists *following)
{
    const LoadThreadsScope crew;
    Mesh *mesh = static_cast<Mesh *>(calloc(1, sizeof(Mesh)));
    if (mesh == nullptr)
        return nullptr;
    BeginLoad(mesh);
    const int threads = LoadThreadCount();
    ChunkedText text;
    const bool chunked = PrepareChunks(filename, threads, &text);
    bool loaded = false;
    if (!LoadOnce(filename, mesh, threads, &text, chunked, following, &loaded))
        loaded = LoadInTwoPasses(filename, mesh, threads, &text, chunked, following);
    FreeChunkedText(&text);
    if (!loaded)
        return mesh;

    // Never more than the arrays hold, should the file have grown meanwhile.
    mesh->vertexCount = Smaller(gParse.vertCount, gParse.vertSlots);
    mesh->texCount = Smaller(gParse.texCount, gParse.texSlots);
    mesh->normalsCount = Smaller(gParse.normalsCount, gParse.normalsSlots);
    mesh->coordCount = Smaller(gParse.coordCount, gParse.coordSlots);

    const int outOfRange = CountOutOfRangeReferences(mesh);
    if (outOfRange > 0)
        SayLoadLine(stderr, MESHWICK_MSG_OUT_OF_RANGE, filename, outOfRange);
    return mesh;
}
