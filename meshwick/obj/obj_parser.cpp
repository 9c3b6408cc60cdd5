// One pass over an OBJ file: positions, normals, texture coordinates, faces,
// material groups and the material library name.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "meshwick/obj/face_sweep.h"
#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "meshwick/messages.h"

namespace {

// Counters stop here, so that triangulating the references (at most three
// indices per reference) and every size derived from them fit an int.
const int kMaxCount = INT_MAX / 3;

// Adds n (0 or more) to a counter below the cap, stopping at the cap.
void CountUp(int *counter, int n = 1) { *counter = kMaxCount - *counter > n ? *counter + n : kMaxCount; }

char *CopyString(const char *s)
{
    const size_t size = strlen(s) + 1;
    char *copy = static_cast<char *>(AllocateBlock(size, 1, kUnsetBlock, "LoadOBJ"));
    if (copy != nullptr)
        memcpy(copy, s, size);
    return copy;
}

// Stores an index of the reference counted last, where the list has room.
void StoreIndex(ParseState *st, int *list, int index)
{
    const int slot = st->coordCount - 1;
    if (list != nullptr && slot < st->coordSlots)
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
    uint64_t value = 0;
    int p = static_cast<int>(AddDigits(line + digits, &value) - line);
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
void ResolveField(FieldText text, int field, ParseState *st, Mesh *mesh)
{
    if (field > 2 || text.length == 0)
        return;  // fields after the third are ignored; an empty one reads as 0
    static const int ParseState::*const kCounts[3] = {&ParseState::vertCount, &ParseState::texCount,
                                                      &ParseState::normalsCount};
    long long value = text.value;
    if (value == 0)
        st->zeroFix = 1;
    if (value < 0 && st->relativeDeferred) {
        st->relativeSeen = true;
        // A chunk knows its counts only from its start: its counting pass
        // leaves the flag this field may set until the counts before it are
        // known, and its single pass gives the load back to the two passes.
        if (field > 0) {
            long long &margin = st->relativeMargin[field - 1][st->zeroFix];
            margin = std::max(margin, value + st->*kCounts[field] + 1);
        }
        return;
    }
    if (value < 0)
        value += st->*kCounts[field] + 1;  // counts back from the last read
    value += st->zeroFix;
    if (value <= 0)
        return;
    const int index = value - 1 > INT_MAX ? INT_MAX : static_cast<int>(value - 1);
    switch (field) {
    case 0:
        StoreIndex(st, mesh->coordIndex, index);
        break;
    case 1:
        StoreIndex(st, mesh->textureIndex, index);
        st->hasTexCoordIndices = true;
        break;
    default:
        StoreIndex(st, mesh->normalsIndex, index);
        st->hasNormalIndices = true;
        break;
    }
}

// The counting pass's face line, when no field value in it can matter: the
// references are counted in one sweep without reading the fields. Values
// matter while zeroFix is 0 or a flag is off; then the sweep serves only when
// every field begins with a digit 1 to 9 (its value is positive) and, while a
// flag is off, the line has no "/" (no second or third fields). False when
// the line must be read field by field. The line's bytes end at lineEnd.
bool CountFaceQuickly(const char *line, int pos, const char *lineEnd, ParseState *st)
{
    const char *rest = line + pos;
    FaceSweep sweep;
    Sweep(line, rest, lineEnd, &sweep);
    const bool flagsSet = st->hasTexCoordIndices && st->hasNormalIndices;
    if (sweep.nul || ((st->zeroFix == 0 || !flagsSet) && (sweep.otherStart || (sweep.slash && !flagsSet))))
        return false;
    CountUp(&st->coordCount, sweep.references + 1);  // the references and the terminator
    return true;
}

// Ends the polygon of the references counted so far: -1 in each list that
// has room, then counted. Returns the new count.
int EndPolygon(int *const lists[3], int count, int slots)
{
    for (int k = 0; k < 3; ++k)
        if (lists[k] != nullptr && count < slots)
            lists[k][count] = -1;
    return count < kMaxCount ? count + 1 : count;
}

// The digits from *c on as a plain positive integer of at most 9 digits into
// *value, *c left past them: false when there are more or it is 0, and when
// there are none unless empty may be.
inline bool ReadPlainIndex(const unsigned char **c, bool empty, unsigned *value)
{
    const unsigned char *start = *c;
    unsigned sum = 0;
    const unsigned char *p = AddDigits(start, &sum);
    *c = p;
    *value = sum;
    const long digits = p - start;
    return digits == 0 ? empty : digits <= 9 && sum != 0;
}

// The references of a face line whose fields are all plain positive integers
// of at most 9 digits (nearly every face line), read and stored in one sweep
// by ResolveField's rules for positive values, the counts kept at hand. False
// at the first other field, the state as it was: the line is then read field
// by field, which stores the same indices in the slots stored so far.
bool StorePlainFace(const char *line, int pos, ParseState *st, Mesh *mesh)
{
    int *const lists[3] = {mesh->coordIndex, mesh->textureIndex, mesh->normalsIndex};
    int count = st->coordCount;
    const int slots = st->coordSlots, zeroFix = st->zeroFix;
    bool texCoords = false, normals = false, ownTexCoords = true, ownNormals = true;
    const unsigned char *c = reinterpret_cast<const unsigned char *>(line) + pos;
    for (;;) {
        while (IsBlank(static_cast<char>(*c)))
            ++c;
        if (*c == '\0')
            break;
        // The second and third fields are 0 where the text has none, or an empty one.
        unsigned fields[3] = {0, 0, 0};
        if (!ReadPlainIndex(&c, false, &fields[0]))
            return false;
        if (*c == '/') {
            ++c;
            if (!ReadPlainIndex(&c, true, &fields[1]))
                return false;
            if (*c == '/') {
                ++c;
                if (!ReadPlainIndex(&c, true, &fields[2]) || *c == '/')
                    return false;
            }
        }
        if (!IsFieldEnd(static_cast<char>(*c)))
            return false;
        if (count < kMaxCount)
            ++count;
        texCoords |= fields[1] > 0;
        normals |= fields[2] > 0;
        ownTexCoords &= fields[1] == fields[0];
        ownNormals &= fields[2] == fields[0];
        if (count - 1 >= slots)
            continue;
        if (lists[0] != nullptr)
            lists[0][count - 1] = static_cast<int>(fields[0]) - 1 + zeroFix;
        if (lists[1] != nullptr && fields[1] > 0)
            lists[1][count - 1] = static_cast<int>(fields[1]) - 1 + zeroFix;
        if (lists[2] != nullptr && fields[2] > 0)
            lists[2][count - 1] = static_cast<int>(fields[2]) - 1 + zeroFix;
    }
    st->coordCount = EndPolygon(lists, count, slots);
    st->hasTexCoordIndices |= texCoords;
    st->hasNormalIndices |= normals;
    st->texCoordsOwn &= ownTexCoords;
    st->normalsOwn &= ownNormals;
    return true;
}

// The vertex references of a face line from pos on, separated by spaces or
// tabs, their fields by "/"; the polygon is ended by -1 in each list.
void ParseFace(const char *line, int pos, const char *lineEnd, ParseState *st, Mesh *mesh)
{
    if (mesh->coordIndex == nullptr && CountFaceQuickly(line, pos, lineEnd, st))
        return;
    if (StorePlainFace(line, pos, st, mesh))
        return;
    st->texCoordsOwn = st->normalsOwn = false;  // not told field by field
    for (;;) {
        while (IsBlank(line[pos]))
            ++pos;
        if (line[pos] == '\0')
            break;
        CountUp(&st->coordCount);
        for (int field = 0;; ++field) {
            ResolveField(ReadField(line, &pos, field == 0), field, st, mesh);
            if (line[pos] != '/')
                break;
            ++pos;
        }
    }
    int *const lists[3] = {mesh->coordIndex, mesh->textureIndex, mesh->normalsIndex};
    st->coordCount = EndPolygon(lists, st->coordCount, st->coordSlots);
}

// Opens the next group at reference coordCount. The second pass never opens
// more groups than the first counted (the file may have changed in between).
void OpenGroup(Mesh *mesh, int coordCount, int coordStartSlots)
{
    if (mesh->coordStarts != nullptr && mesh->groupCount >= coordStartSlots - 2)
        return;
    mesh->groupCount += 1;
    if (mesh->coordStarts != nullptr)
        mesh->coordStarts[mesh->groupCount] = coordCount;
}

// Stores the vector read from the line at slot *count, then counts it. A
// texture coordinate's third number is not read.
template <class Vector>
void AppendElement(Vector *array, int slots, int *count, char *line, int pos)
{
    if (array != nullptr && *count < slots) {
        float v[3];
        ParseFloats<sizeof(Vector) / sizeof(float)>(line, &pos, v);
        memcpy(&array[*count], v, sizeof(Vector));
    }
    CountUp(count);
}

// The keywords of nearly every line, read without a token: false for others.
inline bool IsCommonStatement(const char *line, int *pos, Statement *statement)
{
    if ((line[0] == 'v' || line[0] == 'f') && line[1] == ' ') {
        *pos = 2;
        *statement = line[0] == 'v' ? kPosition : kFace;
        return true;
    }
    if (line[0] == 'v' && (line[1] == 't' || line[1] == 'n') && line[2] == ' ') {
        *pos = 3;
        *statement = line[1] == 't' ? kTexCoord : kNormal;
        return true;
    }
    return false;
}

// The statement of any other line by its keyword token.
Statement KeywordStatement(char *line, int *pos)
{
    static const struct {
        const char *keyword;
        Statement statement;
    } kKeywords[] = {{"v", kPosition}, {"vt", kTexCoord},        {"vn", kNormal},
                     {"f", kFace},     {"usemtl", kUseMaterial}, {"mtllib", kMaterialLibrary}};
    char keyword[kKeywordSize];
    ParseString(line, pos, keyword);
    for (const auto &row : kKeywords)
        if (strcmp(keyword, row.keyword) == 0)
            return row.statement;
    return kOther;
}

}  // namespace

Statement StatementOf(char *line, int *pos)
{
    Statement statement;
    return IsCommonStatement(line, pos, &statement) ? statement : KeywordStatement(line, pos);
}

Statement ParseElementLine(char *line, size_t length, ParseState *st, Mesh *mesh, int *pos)
{
    *pos = 0;
    Statement statement;
    if (!IsCommonStatement(line, pos, &statement))
        statement = KeywordStatement(line, pos);
    switch (statement) {
    case kPosition:
        AppendElement(mesh->vertices, st->vertSlots, &st->vertCount, line, *pos);
        break;
    case kTexCoord:
        AppendElement(mesh->textureCoords, st->texSlots, &st->texCount, line, *pos);
        break;
    case kNormal:
        AppendElement(mesh->vertexNormals, st->normalsSlots, &st->normalsCount, line, *pos);
        break;
    case kFace:
        ParseFace(line, *pos, line + length, st, mesh);
        break;
    default:
        break;  // the caller's, or comments, object and group names, smoothing groups, anything else
    }
    return statement;
}

bool UseMaterialAt(LoadState *load, int coordCount, const char *name, Mesh *mesh, int *lastCoordCount)
{
    const bool ignored = coordCount > 0 && coordCount == *lastCoordCount;
    if (coordCount > 0 && !ignored) {
        OpenGroup(mesh, coordCount, load->parse.coordStartSlots);
        *lastCoordCount = coordCount;
    }
    if (load->mtlNames != nullptr && mesh->groupCount < load->parse.mtlNameSlots) {
        free(load->mtlNames[mesh->groupCount]);
        load->mtlNames[mesh->groupCount] = CopyString(name);
    }
    return ignored;
}

void SayIgnoredPart() { SayLoadLine(stdout, MESHWICK_MSG_IGNORED_PART); }

void CloseLastGroup(const LoadState &load, Mesh *mesh, int lastCoordCount)
{
    if (load.parse.coordCount > lastCoordCount)
        OpenGroup(mesh, load.parse.coordCount, load.parse.coordStartSlots);
}

void NameMaterialLibrary(LoadState *load, const char *name)
{
    free(load->mtlLibName);  // an earlier "mtllib" of this load
    load->mtlLibName = CopyString(name);
}

bool ApplyNamedStatement(LoadState *load, Statement statement, char *line, int pos, Mesh *mesh, int *lastCoordCount)
{
    if (statement != kUseMaterial && statement != kMaterialLibrary)
        return false;
    char name[kTokenSize];
    ParseName(line, &pos, name);
    if (statement == kMaterialLibrary) {
        NameMaterialLibrary(load, name);
        return false;
    }
    return UseMaterialAt(load, load->parse.coordCount, name, mesh, lastCoordCount);
}

void ParseOBJText(LoadState *load, TextSource *src, Mesh *mesh)
{
    ParseState *st = &load->parse;
    ClearElementCounts(st);
    int lastCoordCount = -1;
    ForEachLine(src, [&](char *line, size_t length) {
        int pos;
        const Statement statement = ParseElementLine(line, length, st, mesh, &pos);
        if (ApplyNamedStatement(load, statement, line, pos, mesh, &lastCoordCount))
            SayIgnoredPart();
        return true;
    });
    st->atFileEnd = true;
    CloseLastGroup(*load, mesh, lastCoordCount);
}
