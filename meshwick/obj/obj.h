// What the obj folder offers the others: the load's parse state and the
// OBJ statements, line by line and as whole passes.
#ifndef MESHWICK_OBJ_OBJ_H
#define MESHWICK_OBJ_OBJ_H

#include <cstddef>

#include "meshwick/text/text.h"

// Whether index names one of count elements.
inline bool InRange(int index, int count) { return index >= 0 && index < count; }

// The state of a pass over OBJ text: the load's, or a chunk's of it.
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
// The state of the load under way, handed down its calls: the parse state,
// each group's material name, the last "mtllib" name and the materials. The
// globals callers read (gParse, gMtlNameList, gMtlLibName, gMaterials) are
// set from it once, as the load ends.
struct LoadState {
    ParseState parse;
    char **mtlNames;
    char *mtlLibName;
    Mtl **materials;
};
// The parse state of the last load as it ended (and the end flag of ParseLine).
extern ParseState gParse;
// The four element counters back to 0, as each pass starts.
inline void ClearElementCounts(ParseState *st) { st->vertCount = st->texCount = st->normalsCount = st->coordCount = 0; }
// The slots of arrays that hold what the counts count and groups groups.
inline void SizeSlotsToCounts(ParseState *st, int groups)
{
    st->vertSlots = st->vertCount;
    st->texSlots = st->texCount;
    st->normalsSlots = st->normalsCount;
    st->coordSlots = st->coordCount;
    st->mtlNameSlots = groups + 1;
    st->coordStartSlots = groups + 2;
}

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
bool UseMaterialAt(LoadState *load, int coordCount, const char *name, Mesh *mesh, int *lastCoordCount);
// "Ignored part!", once per pass for each ignored part.
void SayIgnoredPart();
// The pass's end rule: the references since the last group make one.
void CloseLastGroup(const LoadState &load, Mesh *mesh, int lastCoordCount);
// A "mtllib" name: the load's library name becomes a copy of it.
void NameMaterialLibrary(LoadState *load, const char *name);
// The work of a "usemtl" or "mtllib" line of the pass, after its keyword at
// pos (none for other statements): true when a part was ignored.
bool ApplyNamedStatement(LoadState *load, Statement statement, char *line, int pos, Mesh *mesh, int *lastCoordCount);

// One pass over an OBJ file: 0 when done, -1 when it cannot be opened.
char ParseOBJ(LoadState *load, const char *filename, Mesh *theMesh);
// The statements of one pass, read from src.
void ParseOBJText(LoadState *load, TextSource *src, Mesh *theMesh);

#endif
