// One index per vertex: every distinct (position, normal, texture) index
// combination of the triangle lists becomes one vertex of the model.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "meshwick/mesh/partition.h"
#include "meshwick/messages.h"

namespace {

int EntryOrNone(const int *list, int i) { return list != nullptr ? list[i] : -1; }

// One distinct index combination: its indices and the next combination of
// the same position's list (or -1).
struct Combination {
    int position, normal, texCoord;
    int next;
};

// The references' own combinations: position p's has p's normal and texture
// coordinate where the references have them. Told once, in registers for
// the passes over the references, and before AllocateVertexArrays takes the
// index lists from the mesh.
struct OwnCombinations {
    bool normals, texCoords;
    Combination Of(int p) const { return {p, normals ? p : -1, texCoords ? p : -1, -1}; }
    // Whether a reference's indices are its position's own combination, of
    // a position of the mesh's positions.
    bool IsOwn(int positions, int position, int normal, int texCoord) const
    {
        return InRange(position, positions) && (!normals || normal == position) && (!texCoords || texCoord == position);
    }
};

OwnCombinations OwnCombinationsOf(MeshReferences m)
{
    return {NormalIndexList(m) != nullptr, TexCoordIndexList(m) != nullptr};
}

// A head of -2 or below is a position's own combination.
int OwnHead(int combination) { return -2 - combination; }
int FirstOfList(int head) { return head <= -2 ? -2 - head : head; }

// An index of -1 (the faces gave none) or out of range reads as zero.
template <class Vector>
Vector ElementOrZero(const Vector *array, int count, int index)
{
    Vector zero;
    memset(static_cast<void *>(&zero), 0, sizeof zero);
    return InRange(index, count) ? array[index] : zero;
}

// A vertex array of count elements and a zero after them, where the mesh
// has the elements: made of an index list the model no longer reads where one
// is left in *spare (taken from there), since the mesh would free it anyway
// and its pages are mapped already; fresh otherwise, mapped first where
// asked. The caller writes every element before the last.
template <class Vector>
Vector *AllocateArray(const Vector *source, int count, int **spare, bool mapped)
{
    if (source == nullptr)
        return nullptr;
    const size_t elements = static_cast<size_t>(count) + 1;
    Vector *array = nullptr;
    if (*spare != nullptr) {
        array = static_cast<Vector *>(realloc(*spare, elements * sizeof(Vector)));
        if (array == nullptr)
            free(*spare);
        *spare = nullptr;
    }
    if (array == nullptr)
        return static_cast<Vector *>(
            AllocateBlock(elements, sizeof(Vector), mapped ? kZeroedBlock : kZeroedLazyBlock, "GenerateModel"));
    memset(static_cast<void *>(&array[count]), 0, sizeof(Vector));
    return array;
}

Mtl *CopyOf(const Mtl *material)
{
    if (material == nullptr)
        return nullptr;
    Mtl *copy = static_cast<Mtl *>(AllocateBlock(1, sizeof(Mtl), kUnsetBlock, "GenerateModel"));
    if (copy != nullptr)
        memcpy(static_cast<void *>(copy), material, sizeof(Mtl));
    return copy;
}

// One part of the unification: the references whose positions it owns (a
// stretch of the positions; the last part also takes the positions outside
// them) and the combinations they use, each position's in a list of its own.
struct UnifyPart {
    int strays = -1;  // the newest combination of a position outside the mesh's
    FlatList<Combination> found;
    FlatList<GLuint> numbers;  // per combination, its vertex
    bool outOfMemory = false;
};

struct Unification {
    MeshReferences refs;
    Stretches owners;  // of the positions, one part per thread
    RecordArray<UnifyPart> part;
    // Per position, the newest combination of its owner's list, or -1; where
    // that is the position's own combination (the normal and texture
    // coordinate of the same index, where the mesh has them: "f 1/1/1", or
    // generated normals), OwnHead() of it, which the position's own references
    // take without reading the list.
    std::unique_ptr<int[]> heads;
    // The references of each part, in order: part k's from starts[k] on.
    std::unique_ptr<int[]> references;
    size_t starts[kMaxLoadThreads + 1];
    // Per reference, in the model's index array until the vertex numbers
    // replace them: the number of its combination in its part, or, where
    // there are several parts, -1 - that number at the combination's first use.
    // One part finds its combinations in order of first use: their numbers
    // are the vertex numbers.
    int *combination;

    Unification(MeshReferences m, int parts, GLuint *indices)
        : refs(m), owners(m.mesh->vertexCount, parts), combination(reinterpret_cast<int *>(indices))
    {}
    int OwnerOf(int position) const { return owners.PartOf(position); }
};

// The combinations of one part's references, in order of first use; the
// part's outOfMemory set when they do not fit.
void FindCombinations(Unification *u, int k)
{
    const Mesh *mesh = u->refs.mesh;
    UnifyPart &part = u->part[static_cast<size_t>(k)];
    const int *const positions = mesh->coordIndex, *const normals = NormalIndexList(u->refs),
                     *const texCoords = TexCoordIndexList(u->refs);
    int *const combination = u->combination;
    const bool marksFirstUses = u->owners.parts > 1;
    int *const heads = u->heads.get();
    // Without a list of its references a part passes over all and takes its own.
    const bool listed = u->references != nullptr;
    const int *const own = u->references.get();
    const size_t first = listed ? u->starts[static_cast<size_t>(k)] : 0;
    const size_t end = listed ? u->starts[static_cast<size_t>(k) + 1] : static_cast<size_t>(mesh->coordCount);
    const bool alone = u->owners.parts == 1;
    const OwnCombinations ownCombinations = OwnCombinationsOf(u->refs);
    for (size_t at = first; at < end; ++at) {
        const int i = listed ? own[at] : static_cast<int>(at);
        const int position = positions[i];
        if (!listed && !alone && u->OwnerOf(position) != k)
            continue;
        const int normal = EntryOrNone(normals, i);
        const int texCoord = EntryOrNone(texCoords, i);
        const bool inMesh = InRange(position, mesh->vertexCount);
        int &head = inMesh ? heads[position] : part.strays;
        const bool itsOwn = ownCombinations.IsOwn(mesh->vertexCount, position, normal, texCoord);
        if (itsOwn && head <= -2) {
            combination[i] = FirstOfList(head);
            continue;
        }
        int c = FirstOfList(head);
        while (c != -1) {
            const Combination &known = part.found[static_cast<size_t>(c)];
            if (known.position == position && known.normal == normal && known.texCoord == texCoord)
                break;
            c = known.next;
        }
        if (c == -1) {
            c = static_cast<int>(part.found.size());
            if (!part.found.Append({position, normal, texCoord, FirstOfList(head)})) {
                part.outOfMemory = true;
                return;
            }
            head = itsOwn ? OwnHead(c) : c;
            combination[i] = marksFirstUses ? -1 - c : c;
        } else {
            combination[i] = c;
        }
    }
}

// The first number of each of threads ranges of count items, then the total,
// into firsts (threads + 1 of them): countIn(from, to) items of each range
// take numbers, in order.
template <class CountIn>
void FirstNumbersOfRanges(int count, int threads, CountIn countIn, GLuint *firsts)
{
    std::fill(firsts, firsts + threads + 1, 0u);
    RunOverShares(count, threads,
                  [&](int r, int from, int to) { firsts[static_cast<size_t>(r) + 1] = countIn(from, to); });
    for (int r = 0; r < threads; ++r)
        firsts[static_cast<size_t>(r) + 1] += firsts[static_cast<size_t>(r)];
}

// The elements of a combination's indices into vertex number of the model's arrays.
void CopyElements(const Mesh *mesh, const Combination &c, GLuint number, Model *model)
{
    if (model->vertexArray != nullptr)
        model->vertexArray[number] = ElementOrZero(mesh->vertices, mesh->vertexCount, c.position);
    if (model->normalArray != nullptr)
        model->normalArray[number] = ElementOrZero(mesh->vertexNormals, mesh->normalsCount, c.normal);
    if (model->texCoordArray != nullptr)
        model->texCoordArray[number] = ElementOrZero(mesh->textureCoords, mesh->texCount, c.texCoord);
}

// Numbers the first uses of [from, to) from number on.
void NumberFirstUses(Unification *u, int from, int to, GLuint number)
{
    for (int i = from; i < to; ++i) {
        const int c = u->combination[i];
        if (c >= 0)
            continue;
        UnifyPart &part = u->part[static_cast<size_t>(u->OwnerOf(u->refs.mesh->coordIndex[i]))];
        part.numbers[static_cast<size_t>(-1 - c)] = number++;
    }
}

// The vertex numbers of several parts' combinations, in order of their first
// uses, into each part's numbers; their count in *vertices. False when
// memory runs out.
bool NumberCombinations(Unification *u, int threads, GLuint *vertices)
{
    // Left unset: each combination has one first use, which writes its number.
    for (UnifyPart &part : u->part)
        if (!part.numbers.Resize(part.found.size())) {
            SayOutOfMemory("GenerateModel");
            return false;
        }
    const int references = u->refs.mesh->coordCount;
    GLuint firstNumbers[kMaxLoadThreads + 1];
    FirstNumbersOfRanges(
        references, threads,
        [&](int from, int to) {
            return static_cast<GLuint>(
                std::count_if(u->combination + from, u->combination + to, [](int c) { return c < 0; }));
        },
        firstNumbers);
    RunOverShares(references, threads,
                  [&](int r, int from, int to) { NumberFirstUses(u, from, to, firstNumbers[static_cast<size_t>(r)]); });
    *vertices = firstNumbers[threads];
    return true;
}

// The elements of combinations [from, to) of the parts' combinations, one
// part's after another, into their vertices. One part's combinations are
// numbered in order of first use: a combination's number is its vertex.
void CopyCombinations(const Unification &u, size_t from, size_t to, Model *model)
{
    const bool numbered = u.owners.parts > 1;
    size_t partFirst = 0;  // in the run of all parts' combinations
    for (const UnifyPart &part : u.part) {
        const size_t partEnd = partFirst + part.found.size();
        for (size_t at = std::max(from, partFirst); at < std::min(to, partEnd); ++at) {
            const size_t c = at - partFirst;
            CopyElements(u.refs.mesh, part.found[c], numbered ? part.numbers[c] : static_cast<GLuint>(c), model);
        }
        partFirst = partEnd;
    }
}

// Each reference's vertex in place of its combination.
void NumberUses(const Unification &u, int from, int to, Model *model)
{
    for (int i = from; i < to; ++i) {
        const int c = u.combination[i];
        const UnifyPart &part = u.part[static_cast<size_t>(u.OwnerOf(u.refs.mesh->coordIndex[i]))];
        model->indexArray[i] = part.numbers[static_cast<size_t>(c < 0 ? -1 - c : c)];
    }
}

// The vertex arrays for vertices, all or none of those the mesh has elements
// for, once the normal and texture index lists are read no more: they are
// taken from the mesh for the arrays. Fresh arrays are mapped first where
// one thread fills them, or threads fill stretches of them from the start;
// where threads fill them as they go, they are left to the page faults.
bool AllocateVertexArrays(Mesh *mesh, int vertices, Model *model, bool mapped)
{
    const auto spare = [mesh] { return mesh->normalsIndex != nullptr ? &mesh->normalsIndex : &mesh->textureIndex; };
    model->vertexArray = AllocateArray(mesh->vertices, vertices, spare(), mapped);
    model->normalArray = AllocateArray(mesh->vertexNormals, vertices, spare(), mapped);
    model->texCoordArray = AllocateArray(mesh->textureCoords, vertices, spare(), mapped);
    model->numVertices = vertices;
    return (mesh->vertices == nullptr || model->vertexArray != nullptr) &&
           (mesh->vertexNormals == nullptr || model->normalArray != nullptr) &&
           (mesh->textureCoords == nullptr || model->texCoordArray != nullptr);
}

// A vertex array cut to vertices elements and the zero after them.
template <class Vector>
void CutVertexArray(Vector **array, int vertices)
{
    if (*array == nullptr)
        return;
    void *shorter = realloc(*array, (static_cast<size_t>(vertices) + 1) * sizeof(Vector));
    if (shorter != nullptr)  // else the longer block serves as it is
        *array = static_cast<Vector *>(shorter);
    memset(static_cast<void *>(&(*array)[vertices]), 0, sizeof(Vector));
}

// Meshes whose every reference is its position's own combination, as with
// generated normals or "f 1/1/1" throughout: one combination per position
// used, so a vertex is a position numbered in order of first use, which
// threads find over ranges of references with no partition or per-part lists.
struct OwnFirstUses {
    // Per position, its first reference (INT_MAX: unused), then, once
    // UnifyOwnOnThreads has numbered it, -1 - its vertex.
    std::unique_ptr<std::atomic<int>[]> first;
};

// Own combinations go on threads from meshes a sixteenth the size the other
// steps take: one thread's pass over references that other threads wrote took
// armadillo's 300,000 6.5 ms in a fresh process, fifteen threads 3.5 ms.
const long long kOwnThreadsScale = 16;

// Each position's first reference, on threads; false, with the mesh and the
// model untouched, where some reference is not its position's own.
bool FindOwnFirstUses(MeshReferences m, int threads, OwnFirstUses *own)
{
    const Mesh *mesh = m.mesh;
    const int positions = mesh->vertexCount;
    own->first.reset(new (std::nothrow) std::atomic<int>[static_cast<size_t>(positions)]);
    if (own->first == nullptr)
        return false;
    RunOverShares(positions, threads, [&](int, int from, int to) {
        for (int p = from; p < to; ++p)
            own->first[p].store(INT_MAX, std::memory_order_relaxed);
    });
    bool allOwn[kMaxLoadThreads];
    std::fill(allOwn, allOwn + threads, true);
    const int *const normals = NormalIndexList(m), *const texCoords = TexCoordIndexList(m);
    const OwnCombinations combinations = OwnCombinationsOf(m);
    RunOverShares(mesh->coordCount, threads, [&](int r, int from, int to) {
        for (int i = from; i < to; ++i) {
            if (!combinations.IsOwn(positions, mesh->coordIndex[i], EntryOrNone(normals, i),
                                    EntryOrNone(texCoords, i))) {
                allOwn[static_cast<size_t>(r)] = false;
                return;
            }
            std::atomic<int> &first = own->first[mesh->coordIndex[i]];
            int seen = first.load(std::memory_order_relaxed);
            while (i < seen && !first.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {}
        }
    });
    return std::find(allOwn, allOwn + threads, false) == allOwn + threads;
}

// The vertices of FindOwnFirstUses, each reference's in the index array
// (which may be the position list itself) and the vertex arrays filled.
// A first use is marked -1 - its vertex until every vertex is known, and so
// is its position's first reference, which then matches no reference's test
// for its first use: the other references read their vertex where they read
// the first use, with no array of vertices by position to fill.
bool UnifyOwnOnThreads(MeshReferences m, int threads, OwnFirstUses *own, Model *model)
{
    Mesh *mesh = m.mesh;
    const int references = mesh->coordCount;
    const int *positions = mesh->coordIndex;
    int *index = reinterpret_cast<int *>(model->indexArray);
    auto isFirstUse = [&](int i) { return own->first[positions[i]].load(std::memory_order_relaxed) == i; };
    GLuint firstVertex[kMaxLoadThreads + 1];
    FirstNumbersOfRanges(
        references, threads,
        [&](int from, int to) {
            GLuint count = 0;
            for (int i = from; i < to; ++i)
                count += isFirstUse(i);
            return count;
        },
        firstVertex);
    const OwnCombinations combinations = OwnCombinationsOf(m);
    if (!AllocateVertexArrays(mesh, static_cast<int>(firstVertex[threads]), model, false))
        return false;
    RunOverShares(references, threads, [&](int r, int from, int to) {
        int vertex = static_cast<int>(firstVertex[static_cast<size_t>(r)]);
        for (int i = from; i < to; ++i) {
            if (!isFirstUse(i))
                continue;
            const int p = positions[i];
            own->first[p].store(-1 - vertex, std::memory_order_relaxed);
            CopyElements(mesh, combinations.Of(p), static_cast<GLuint>(vertex), model);
            index[i] = -1 - vertex;
            ++vertex;
        }
    });
    RunOverShares(references, threads, [&](int, int from, int to) {
        for (int i = from; i < to; ++i)
            index[i] = -1 - (index[i] < 0 ? index[i] : own->first[positions[i]].load(std::memory_order_relaxed));
    });
    return true;
}

// Whether every reference's position lies in the mesh, as the triangle lists
// of DecomposeToTriangles hold them.
bool PositionsInRange(const Mesh *mesh)
{
    const unsigned count = static_cast<unsigned>(mesh->vertexCount);
    return std::all_of(mesh->coordIndex, mesh->coordIndex + mesh->coordCount,
                       [count](int p) { return static_cast<unsigned>(p) < count; });
}

// Whether the references' normal and texture lists are none or follow the
// positions: every reference in range is its position's own combination.
bool OnlyFollowingLists(MeshReferences m)
{
    const int *normals = NormalIndexList(m), *texCoords = TexCoordIndexList(m);
    return (normals == nullptr || normals == m.mesh->coordIndex) &&
           (texCoords == nullptr || texCoords == m.mesh->coordIndex);
}

// A mesh of OnlyFollowingLists whose positions all lie in it, on one thread:
// a vertex per position used, numbered in order of first use, in one pass
// that writes each reference's vertex over its position. The vertex arrays
// are sized for every position first and cut to the vertices after.
bool UnifyOwnInOnePass(MeshReferences m, Model *model)
{
    Mesh *mesh = m.mesh;
    const std::unique_ptr<int[]> vertexOf(new (std::nothrow) int[static_cast<size_t>(mesh->vertexCount)]);
    if (vertexOf == nullptr) {
        SayOutOfMemory("GenerateModel");
        return false;
    }
    std::fill(vertexOf.get(), vertexOf.get() + mesh->vertexCount, -1);
    const OwnCombinations combinations = OwnCombinationsOf(m);
    if (!AllocateVertexArrays(mesh, mesh->vertexCount, model, true))
        return false;
    int *index = reinterpret_cast<int *>(model->indexArray);  // the position list
    int vertices = 0;
    for (int i = 0; i < mesh->coordCount; ++i) {
        const int p = index[i];
        int &vertex = vertexOf[static_cast<size_t>(p)];
        if (vertex < 0) {
            vertex = vertices++;
            CopyElements(mesh, combinations.Of(p), static_cast<GLuint>(vertex), model);
        }
        index[i] = vertex;
    }
    model->numVertices = vertices;
    CutVertexArray(&model->vertexArray, vertices);
    CutVertexArray(&model->normalArray, vertices);
    CutVertexArray(&model->texCoordArray, vertices);
    return true;
}

// Numbers the index combinations in order of first use, writes each
// reference's vertex and fills the vertex arrays, for any mesh. The
// combinations are found per part, a stretch of the positions, each part on
// a thread: one part finds them in order of first use, several are numbered
// by their first uses in reference order. False when memory runs out.
bool Unify(MeshReferences m, int threads, int wantedParts, Model *model)
{
    Mesh *mesh = m.mesh;
    const int references = mesh->coordCount;
    Unification u(m, wantedParts, model->indexArray);
    const int parts = u.owners.parts;
    const size_t positions = static_cast<size_t>(std::max(mesh->vertexCount, 0));
    u.heads.reset(new (std::nothrow) int[positions]);
    if (!u.part.Make(static_cast<size_t>(parts)) || u.heads == nullptr) {
        SayOutOfMemory("GenerateModel");
        return false;
    }
    std::fill(u.heads.get(), u.heads.get() + positions, -1);
    // A few threads rather each pass over all references: the lists cost them more.
    if (parts > kThreadsThatPassOverAll && !PartitionItems(
                                               references, parts, threads,
                                               [&](int i, int *owner) {
                                                   *owner = u.OwnerOf(mesh->coordIndex[i]);
                                                   return 1;
                                               },
                                               &u.references, u.starts)) {
        SayOutOfMemory("GenerateModel");
        return false;
    }
    // Reserved here, as address space only until the combinations fill it: a
    // thread's first allocation would cost it an arena of its own.
    for (int k = 0; k < parts; ++k) {
        const bool listed = u.references != nullptr;
        u.part[static_cast<size_t>(k)].outOfMemory = !u.part[static_cast<size_t>(k)].found.Reserve(
            listed ? u.starts[static_cast<size_t>(k) + 1] - u.starts[static_cast<size_t>(k)]
                   : static_cast<size_t>(references) / static_cast<size_t>(parts));
    }
    if (std::none_of(u.part.begin(), u.part.end(), [](const UnifyPart &part) { return part.outOfMemory; }))
        RunInParallel(parts, [&](int k) { FindCombinations(&u, k); });
    for (const UnifyPart &part : u.part)
        if (part.outOfMemory) {
            SayOutOfMemory("GenerateModel");
            return false;
        }
    u.heads.reset();
    u.references.reset();

    // One part finds its combinations in order of first use: their numbers
    // are the vertex numbers, which the index array holds already.
    GLuint vertices = static_cast<GLuint>(u.part[0].found.size());
    if (parts > 1 && !NumberCombinations(&u, threads, &vertices))
        return false;
    // One part's arrays are filled by stretches from the start; several parts' where their numbers fall.
    if (!AllocateVertexArrays(mesh, static_cast<int>(vertices), model, parts == 1))
        return false;
    size_t combinations = 0;
    for (const UnifyPart &part : u.part)
        combinations += part.found.size();
    RunInParallel(threads, [&](int k) {
        CopyCombinations(u, ShareStart(combinations, threads, k), ShareStart(combinations, threads, k + 1), model);
        // Several parts' references take their vertices beside the copies; one part's index array holds them already.
        if (parts > 1)
            NumberUses(u, static_cast<int>(ShareStart(static_cast<size_t>(references), threads, k)),
                       static_cast<int>(ShareStart(static_cast<size_t>(references), threads, k + 1)), model);
    });
    return true;
}

// The ways to unify a mesh, which give the same model. Unify serves every
// mesh, in one part or several. A mesh whose every reference is its
// position's own combination (generated normals, "f 1/1/1", lists that
// follow the positions: most loads) has a vertex per position used, found
// without combination lists: forced through Unify instead (7 interleaved
// rounds, median ms, 1 core / 8 cores), the sphere of 500,000 quads took
// 74.0 / 29.6 ms for 62.0 / 22.3, the v/vt/vn sphere 113.7 / 35.9 for
// 105.5 / 27.2 (peak 70 MiB for 51 on 8), armadillo 8.9 / 7.8 for 7.9 / 6.7.
enum UnifyWay { kOwnInOnePass, kOwnOnThreads, kCombinations };
struct Unifying {
    UnifyWay way;
    int threads, parts;
};

// The way for the mesh, its threads and its parts (one but for Unify's on
// more threads than kThreadsThatPassOverAll); FindOwnFirstUses' result in
// *own where it chooses kOwnOnThreads.
Unifying ChooseUnifying(MeshReferences m, OwnFirstUses *own)
{
    const Mesh *mesh = m.mesh;
    const int threads = ThreadsForReferences(mesh->coordCount);
    // Parts that each pass over all references gain less than their extra
    // passes cost: up to that many threads, one part.
    const int parts = threads > kThreadsThatPassOverAll ? threads : 1;
    if (mesh->coordIndex == nullptr)
        return {kCombinations, threads, parts};
    // One pass beat the own vertices on threads up to four threads: on two,
    // 43.1 ms for 46.5 (quads sphere), 64.8 for 68.3 (v/vt/vn), 9.2 for 12.1
    // (armadillo), and 2 MiB less peak throughout.
    if (parts == 1 && OnlyFollowingLists(m) && PositionsInRange(mesh))
        return {kOwnInOnePass, 1, 1};
    const int ownThreads = ThreadsForReferences(static_cast<long long>(mesh->coordCount) * kOwnThreadsScale);
    // Without memory for the own vertices Unify is tried, and reports what it cannot do.
    if (ownThreads > 1 && FindOwnFirstUses(m, ownThreads, own))
        return {kOwnOnThreads, ownThreads, 1};
    return {kCombinations, threads, parts};
}

uint64_t NameHash(const char *name)
{
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c != 0; ++c)
        hash = (hash ^ *c) * 1099511628211ull;
    return hash;
}

// The slot of name in a table of byName's size: the one holding its record,
// or the free slot where it would go.
MaterialsByName::Slot &SlotOf(const MaterialsByName &byName, const char *name, uint64_t hash)
{
    const size_t mask = byName.slots.size() - 1;
    for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
        MaterialsByName::Slot &slot = byName.slots[at];
        if (slot.record == nullptr || (slot.hash == hash && strcmp(slot.record->newmtl, name) == 0))
            return slot;
    }
}

}  // namespace

MaterialsByName IndexMaterials(Mtl **list)
{
    size_t records = 0;
    while (list != nullptr && list[records] != nullptr)
        ++records;
    size_t slots = 1;
    while (slots < 2 * records)
        slots *= 2;
    MaterialsByName byName;
    if (records == 0)
        return byName;
    if (!byName.slots.Make(slots)) {
        SayOutOfMemory("GenerateModel");
        return byName;
    }
    for (size_t r = 0; r < records; ++r) {
        const uint64_t hash = NameHash(list[r]->newmtl);
        SlotOf(byName, list[r]->newmtl, hash) = {list[r], hash};  // a later record of a name replaces the earlier
    }
    return byName;
}

const Mtl *FindMaterial(const MaterialsByName &byName, const char *name)
{
    if (name == nullptr || byName.slots.size() == 0)
        return nullptr;
    return SlotOf(byName, name, NameHash(name)).record;
}

Model *GenerateModel(Mesh *mesh) { return GenerateModelFollowing(mesh, FollowingLists()); }

Model *GenerateModelFollowing(Mesh *mesh, FollowingLists following)
{
    const char *name = mesh != nullptr ? mesh->materialName : nullptr;
    return GenerateModelOf(mesh, name != nullptr ? FindMaterial(IndexMaterials(gMaterials), name) : nullptr, following);
}

Model *GenerateModelOf(Mesh *mesh, const Mtl *material, FollowingLists following)
{
    Model *model = static_cast<Model *>(calloc(1, sizeof(Model)));
    if (model == nullptr || mesh == nullptr)
        return model;
    const MeshReferences m = {mesh, following};
    OwnFirstUses own;
    const Unifying how = ChooseUnifying(m, &own);
    // One part, and the own vertices, read each reference's position before
    // they write its vertex there: the position list becomes the index array,
    // with no fresh memory.
    const bool takesPositions = how.parts == 1 && mesh->coordIndex != nullptr;
    model->indexArray = takesPositions
                            ? reinterpret_cast<GLuint *>(mesh->coordIndex)
                            : static_cast<GLuint *>(AllocateBlock(static_cast<size_t>(mesh->coordCount) + 1,
                                                                  sizeof(GLuint), kZeroedBlock, "GenerateModel"));
    if (model->indexArray == nullptr)
        return model;
    model->numIndices = mesh->coordCount;
    const bool unified = how.way == kOwnInOnePass   ? UnifyOwnInOnePass(m, model)
                         : how.way == kOwnOnThreads ? UnifyOwnOnThreads(m, how.threads, &own, model)
                                                    : Unify(m, how.threads, how.parts, model);
    if (takesPositions) {
        mesh->coordIndex = nullptr;
        mesh->coordCount = 0;
    }
    if (!unified) {
        free(model->vertexArray);
        free(model->normalArray);
        free(model->texCoordArray);
        free(model->indexArray);
        *model = Model();
        return model;
    }
    model->material = CopyOf(material);
    return model;
}
