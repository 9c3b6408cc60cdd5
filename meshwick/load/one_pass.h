// A single pass over OBJ text into arrays that grow as its lines fill them:
// a whole file on one thread, or a chunk of one on a thread of its own.
#ifndef MESHWICK_ONE_PASS_H
#define MESHWICK_ONE_PASS_H

#include <cstddef>

#include "meshwick/obj/obj.h"

// The arrays of a single pass, and the parse state whose counts and slots
// are theirs.
struct GrowingMesh {
    Mesh *mesh;
    ParseState *st;
    // Per index list (positions, texture coordinates, normals): its slots
    // below this are 0 or written; and the least of them over the lists.
    size_t cleared[3];
    size_t leastCleared;
    // Per list: not made, every entry so far being the position's.
    bool follows[3];
};

// The first arrays, sized for text of that many bytes; false when memory runs out.
bool StartArrays(GrowingMesh *g, size_t bytes);
// The list slots a line of length bytes may need: a reference per two
// bytes, and its terminator.
inline size_t RoomWanted(const ParseState &st, size_t length)
{
    return static_cast<size_t>(st.coordCount) + length / 2 + 2;
}
// MakeRoom's growth of the arrays, for the few lines that need it.
bool MakeMoreRoom(GrowingMesh *g, size_t length);
// The element arrays fitted to the counts of st, none for none; false when
// memory runs out, the arrays then as they were or fitted.
bool FitElementArrays(const ParseState &st, Mesh *mesh);
// Room for one more element of each kind and for the references a line of
// length bytes can give; false when memory runs out. Nearly every line finds
// room: cleared slots lie below the list slots.
inline bool MakeRoom(GrowingMesh *g, size_t length)
{
    const ParseState &st = *g->st;
    return (st.vertCount < st.vertSlots && st.texCount < st.texSlots && st.normalsCount < st.normalsSlots &&
            RoomWanted(st, length) < g->leastCleared) ||
           MakeMoreRoom(g, length);
}

// Whether the face line just read needs texture or normal list k made: the
// line gave indices of that kind, the list is not made, and it does not
// follow the positions through the line.
inline bool NeedsNewList(const GrowingMesh &g, int k)
{
    const bool hasIndices = k == 1 ? g.st->hasTexCoordIndices : g.st->hasNormalIndices;
    return hasIndices && *IndexList(g.mesh, k) == nullptr && !(g.follows[k] && ListIsOwn(*g.st, k));
}
// ReadFaceIntoNewLists's work where a list must be made.
bool MakeNewLists(GrowingMesh *g, char *line, size_t length, int first);
// After a face line whose references begin at first: the texture and normal
// lists it needs first made, and the line read again into them where they
// must hold its entries; false when memory runs out.
inline bool ReadFaceIntoNewLists(GrowingMesh *g, char *line, size_t length, int first)
{
    return !(NeedsNewList(*g, 1) || NeedsNewList(*g, 2)) || MakeNewLists(g, line, length, first);
}

#endif
