// A load that stays on one thread reads its file once: the arrays grow as the
// lines fill them, where the two passes count first and then fill arrays of
// the counted sizes. The second pass starts from the zero-based fix and the
// flags the first pass ends with, so a single pass gives its result only
// while the fix stays off; the lists of texture and normal indices are made
// when a face line first needs them, with the terminators the two passes'
// lists would hold before it. A list whose every entry is its position's
// ("f 1/1/1", "f 1//1") is not made at all while that holds: a face line
// that breaks it is read again once the list is made.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "meshwick/load/one_pass.h"

bool gOnePassLoads = true;

namespace {

// Room for the first references and for each kind of element, in file bytes
// per slot: enough for most files at once; then the arrays grow twofold.
const size_t kFileBytesPerReference = 12, kFileBytesPerElement = 64;
const size_t kLeastSlots = 64;
// The counters stop here, and arrays of the two passes hold no more.
const size_t kMostSlots = INT_MAX / 3;
// Grown list slots are cleared this far ahead of the references that fill
// them: a reference the faces give no index for keeps a 0 there.
const size_t kClearedAhead = 16384;

// The slots an array of slots grows to for wanted: twice as many where that is more.
size_t GrownSlots(int slots, size_t wanted)
{
    return std::min(std::max(wanted, 2 * static_cast<size_t>(slots)), kMostSlots);
}

// *array as elements elements of size bytes; false when memory runs out,
// the array as it was.
bool Resize(void **array, size_t elements, size_t size)
{
    void *resized = realloc(*array, elements * size);
    if (resized == nullptr)
        return false;
    *array = resized;
    return true;
}

// *slots at least wanted, in an array of *slots + extra elements of size
// bytes. The new elements are not set.
bool Grow(void **array, int *slots, size_t wanted, size_t size, size_t extra)
{
    if (wanted <= static_cast<size_t>(*slots))
        return true;
    const size_t grown = GrownSlots(*slots, wanted);
    if (!Resize(array, grown + extra, size))
        return false;
    *slots = static_cast<int>(grown);
    return true;
}

// The same for an array whose new elements must read as 0.
bool GrowCleared(void **array, int *slots, size_t wanted, size_t size, size_t extra)
{
    const size_t before = static_cast<size_t>(*slots) + extra;
    if (!Grow(array, slots, wanted, size, extra))
        return false;
    const size_t after = static_cast<size_t>(*slots) + extra;
    memset(static_cast<char *>(*array) + before * size, 0, (after - before) * size);
    return true;
}

// Clears the list slots up to wanted (and some ahead) not yet cleared.
void ClearAhead(GrowingMesh *g, size_t wanted)
{
    if (wanted <= g->leastCleared)
        return;
    const size_t slots = static_cast<size_t>(g->st->coordSlots) + 1;
    g->leastCleared = slots;
    for (int k = 0; k < 3; ++k) {
        int *list = *IndexList(g->mesh, k);
        size_t &cleared = g->cleared[k];
        if (list != nullptr && cleared < wanted) {
            const size_t to = std::min(slots, std::max(wanted, cleared + kClearedAhead));
            memset(list + cleared, 0, (to - cleared) * sizeof(int));
            cleared = to;
        }
        if (list != nullptr)
            g->leastCleared = std::min(g->leastCleared, cleared);
    }
}

}  // namespace

bool MakeMoreRoom(GrowingMesh *g, size_t length)
{
    ParseState *st = g->st;
    const size_t wanted = RoomWanted(*st, length);
    Mesh *mesh = g->mesh;
    const auto more = [](int count) { return static_cast<size_t>(count) + 1; };
    if (!Grow(reinterpret_cast<void **>(&mesh->vertices), &st->vertSlots, more(st->vertCount), sizeof(vec3), 0) ||
        !Grow(reinterpret_cast<void **>(&mesh->textureCoords), &st->texSlots, more(st->texCount), sizeof(vec2), 0) ||
        !Grow(reinterpret_cast<void **>(&mesh->vertexNormals), &st->normalsSlots, more(st->normalsCount), sizeof(vec3),
              0))
        return false;
    if (wanted > static_cast<size_t>(st->coordSlots)) {
        const size_t grown = GrownSlots(st->coordSlots, wanted);
        for (int k = 0; k < 3; ++k) {
            int **list = IndexList(mesh, k);
            if (*list != nullptr && !Resize(reinterpret_cast<void **>(list), grown + 1, sizeof(int)))
                return false;
        }
        st->coordSlots = static_cast<int>(grown);
    }
    ClearAhead(g, wanted + 1);
    return true;
}

namespace {

// Room for the group a "usemtl" may open and for its name.
bool MakeGroupRoom(LoadState *load, Mesh *mesh)
{
    const size_t groups = static_cast<size_t>(mesh->groupCount);
    ParseState *st = &load->parse;
    return GrowCleared(reinterpret_cast<void **>(&load->mtlNames), &st->mtlNameSlots, groups + 2, sizeof(char *), 0) &&
           GrowCleared(reinterpret_cast<void **>(&mesh->coordStarts), &st->coordStartSlots, groups + 3, sizeof(int), 0);
}

// The texture or normal list the face line just read needs first: made with
// the terminators of the polygons before the line's first reference.
bool AddList(GrowingMesh *g, int k, int first)
{
    const int *positions = g->mesh->coordIndex;
    const size_t slots = static_cast<size_t>(g->st->coordSlots) + 1;
    int *list = static_cast<int *>(calloc(slots, sizeof(int)));  // fresh pages need no clearing
    if (list == nullptr)
        return false;
    for (int i = 0; i < first; ++i)
        list[i] = positions[i] == -1 ? -1 : 0;
    *IndexList(g->mesh, k) = list;
    g->cleared[k] = slots;
    return true;
}

// A list that followed the positions made at last, holding their entries
// before first: a reference before first holds another entry there.
bool MakeListThatFollowed(GrowingMesh *g, int k, int first)
{
    if (!AddList(g, k, 0))
        return false;
    memcpy(*IndexList(g->mesh, k), g->mesh->coordIndex, static_cast<size_t>(first) * sizeof(int));
    g->follows[k] = false;
    return true;
}

}  // namespace

// A list the first references need follows the positions while their entries
// are the positions'; a following list is made where a line's are not.
bool MakeNewLists(GrowingMesh *g, char *line, size_t length, int first)
{
    Mesh *mesh = g->mesh;
    bool again = false;
    for (int k = 1; k < 3; ++k) {
        if (!NeedsNewList(*g, k))
            continue;
        bool made = true;
        if (g->follows[k])
            made = MakeListThatFollowed(g, k, first);
        else if (first == 0 && ListIsOwn(*g->st, k))
            g->follows[k] = true;
        else
            made = AddList(g, k, first);
        if (!made)
            return false;
        again = again || !g->follows[k];
    }
    if (!again)
        return true;
    g->st->coordCount = first;
    int pos;
    ParseElementLine(line, length, g->st, mesh, &pos);
    return true;
}

bool FitElementArrays(const ParseState &st, Mesh *mesh)
{
    // Each is fitted whatever became of the others: an empty array must go.
    const bool vertices =
        FitBlock(reinterpret_cast<void **>(&mesh->vertices), static_cast<size_t>(st.vertCount), sizeof(vec3));
    const bool texCoords =
        FitBlock(reinterpret_cast<void **>(&mesh->textureCoords), static_cast<size_t>(st.texCount), sizeof(vec2));
    const bool normals =
        FitBlock(reinterpret_cast<void **>(&mesh->vertexNormals), static_cast<size_t>(st.normalsCount), sizeof(vec3));
    return vertices && texCoords && normals;
}

namespace {

// The arrays and their slots as the two passes size them (a block that
// cannot shrink serves as it is).
void FitArrays(LoadState *load, Mesh *mesh)
{
    FitElementArrays(load->parse, mesh);
    for (int k = 0; k < 3; ++k)
        if (*IndexList(mesh, k) != nullptr)
            FitBlock(reinterpret_cast<void **>(IndexList(mesh, k)), static_cast<size_t>(load->parse.coordCount) + 1,
                     sizeof(int));
    const size_t groups = static_cast<size_t>(mesh->groupCount);
    FitBlock(reinterpret_cast<void **>(&load->mtlNames), groups + 1, sizeof(char *));
    FitBlock(reinterpret_cast<void **>(&mesh->coordStarts), groups + 2, sizeof(int));
    SizeSlotsToCounts(&load->parse, mesh->groupCount);
}

}  // namespace

bool StartArrays(GrowingMesh *g, size_t bytes)
{
    ParseState *st = g->st;
    Mesh *mesh = g->mesh;
    const size_t references = std::min(std::max(bytes / kFileBytesPerReference, kLeastSlots), kMostSlots);
    mesh->coordIndex = static_cast<int *>(calloc(references + 1, sizeof(int)));
    st->coordSlots = static_cast<int>(references);
    g->cleared[0] = g->leastCleared = references + 1;
    const size_t elements = std::min(std::max(bytes / kFileBytesPerElement, kLeastSlots), kMostSlots);
    return mesh->coordIndex != nullptr &&
           Grow(reinterpret_cast<void **>(&mesh->vertices), &st->vertSlots, elements, sizeof(vec3), 0) &&
           Grow(reinterpret_cast<void **>(&mesh->textureCoords), &st->texSlots, elements, sizeof(vec2), 0) &&
           Grow(reinterpret_cast<void **>(&mesh->vertexNormals), &st->normalsSlots, elements, sizeof(vec3), 0);
}

namespace {

// The pass over the lines; false where it cannot give the two passes' result.
bool ReadLines(LoadState *load, TextSource *src, GrowingMesh *g, int *ignoredParts)
{
    Mesh *mesh = g->mesh;
    ParseState *st = &load->parse;
    ClearElementCounts(st);
    int lastCoordCount = -1;
    const bool read = ForEachLine(src, [&](char *line, size_t length) {
        const int first = st->coordCount;
        if (!MakeRoom(g, length))
            return false;
        int pos;
        st->texCoordsOwn = st->normalsOwn = true;
        const Statement statement = ParseElementLine(line, length, st, mesh, &pos);
        if (st->zeroFix != 0 || (statement == kFace && !ReadFaceIntoNewLists(g, line, length, first)) ||
            (statement == kUseMaterial && !MakeGroupRoom(load, mesh)))
            return false;
        *ignoredParts += ApplyNamedStatement(load, statement, line, pos, mesh, &lastCoordCount);
        return true;
    });
    if (!read)
        return false;
    st->atFileEnd = true;
    if (src->readError != 0 || !MakeGroupRoom(load, mesh))
        return false;
    CloseLastGroup(*load, mesh, lastCoordCount);
    return true;
}

}  // namespace

bool ReadOBJOnce(LoadState *load, const char *filename, Mesh *mesh, int *ignoredParts, FollowingLists *following)
{
    TextSource src;
    if (!OpenTextFile(&src, filename))
        return false;
    GrowingMesh g = {mesh, &load->parse, {0, 0, 0}, 0, {false, false, false}};
    const bool read =
        StartArrays(&g, src.fileBytes) && MakeGroupRoom(load, mesh) && ReadLines(load, &src, &g, ignoredParts);
    CloseText(&src);
    if (read)
        FitArrays(load, mesh);
    *following = {g.follows[1], g.follows[2]};
    return read;
}
