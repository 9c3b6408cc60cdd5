// Loads on several threads give, byte for byte, what the one-thread load
// gives: every array and count of the mesh and of the models, the process-wide
// variables and every printed line, whatever the chunks the file is cut into.
// The one-thread load reads its file once where it can, and gives what the two
// passes give.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "meshwick/load/chunked_parse.h"
#include "support.h"

namespace {

template <class T>
std::string BytesOf(const T *array, int count)
{
    if (array == nullptr)
        return "null";
    return std::string(reinterpret_cast<const char *>(array), sizeof(T) * static_cast<size_t>(std::max(count, 0)));
}

std::string Text(const char *s) { return s != nullptr ? std::string("'") + s + "'" : "null"; }

// Everything a load leaves, by name.
typedef std::map<std::string, std::string> Record;

void RecordGlobals(Record *r, const std::string &stage)
{
    r->emplace(stage + " gMtlLibName", Text(gMtlLibName));
    std::string materials = gMaterials == nullptr ? "null" : "";
    for (Mtl **m = gMaterials; m != nullptr && *m != nullptr; ++m)
        materials += BytesOf(*m, 1);
    r->emplace(stage + " gMaterials", materials);
    const ParseState &p = gParse;
    r->emplace(stage + " counts", std::to_string(p.vertCount) + " " + std::to_string(p.texCount) + " " +
                                      std::to_string(p.normalsCount) + " " + std::to_string(p.coordCount));
    r->emplace(stage + " flags", std::to_string(p.zeroFix) + std::to_string(p.hasPositionIndices) +
                                     std::to_string(p.hasTexCoordIndices) + std::to_string(p.hasNormalIndices) +
                                     std::to_string(p.atFileEnd));
    r->emplace(stage + " slots", std::to_string(p.vertSlots) + " " + std::to_string(p.texSlots) + " " +
                                     std::to_string(p.normalsSlots) + " " + std::to_string(p.coordSlots) + " " +
                                     std::to_string(p.coordStartSlots) + " " + std::to_string(p.mtlNameSlots));
}

void RecordMesh(Record *r, const Mesh *m)
{
    r->emplace("mesh counts", std::to_string(m->vertexCount) + " " + std::to_string(m->texCount) + " " +
                                  std::to_string(m->normalsCount) + " " + std::to_string(m->coordCount) + " " +
                                  std::to_string(m->groupCount));
    r->emplace("mesh vertices", BytesOf(m->vertices, m->vertexCount));
    r->emplace("mesh textureCoords", BytesOf(m->textureCoords, m->texCount));
    r->emplace("mesh vertexNormals", BytesOf(m->vertexNormals, m->normalsCount));
    r->emplace("mesh coordIndex", BytesOf(m->coordIndex, m->coordCount));
    r->emplace("mesh textureIndex", BytesOf(m->textureIndex, m->coordCount));
    r->emplace("mesh normalsIndex", BytesOf(m->normalsIndex, m->coordCount));
    r->emplace("mesh coordStarts", BytesOf(m->coordStarts, m->groupCount + 2));
    std::string names = gMtlNameList == nullptr ? "null" : "";
    for (int i = 0; gMtlNameList != nullptr && i <= m->groupCount; ++i)
        names += Text(gMtlNameList[i]) + ",";
    r->emplace("mesh gMtlNameList", names);
}

void RecordModel(Record *r, const std::string &name, const Model *m)
{
    if (m == nullptr) {
        r->emplace(name, "null");
        return;
    }
    r->emplace(name + " counts", std::to_string(m->numVertices) + " " + std::to_string(m->numIndices));
    r->emplace(name + " vertexArray", BytesOf(m->vertexArray, m->numVertices));
    r->emplace(name + " normalArray", BytesOf(m->normalArray, m->numVertices));
    r->emplace(name + " texCoordArray", BytesOf(m->texCoordArray, m->numVertices));
    r->emplace(name + " indexArray", BytesOf(m->indexArray, m->numIndices));
    r->emplace(name + " material", m->material != nullptr ? BytesOf(m->material, 1) : "null");
}

// LoadOBJ, LoadModel's and LoadModelSet's CPU work on path, on threads
// threads with chunks of chunkBytes (0: the library's choice); on one thread
// in a single pass where it serves, or always in the two passes.
Record LoadWith(const std::string &path, int threads, size_t chunkBytes, bool onePass = true)
{
    setenv("MESHWICK_THREADS", std::to_string(threads).c_str(), 1);
    gOnePassLoads = onePass;
    gChunkBytes = chunkBytes;
    gThreadedReferences = chunkBytes > 0 ? 1 : 1 << 18;  // small chunks: small meshes on threads too
    Record r;
    std::string out;
    const std::string err = CapturedStderr([&] {
        out = CapturedStdout([&] {
            ReleaseLoadLeftovers();
            MeshPtr mesh(LoadOBJ(path.c_str()));
            RecordGlobals(&r, "LoadOBJ");
            RecordMesh(&r, mesh.get());
            mesh.reset();
            ReleaseLoadLeftovers();
            ModelPtr model(ModelFromOBJ(path.c_str()));
            RecordModel(&r, "model", model.get());
            RecordGlobals(&r, "ModelFromOBJ");
            ReleaseLoadLeftovers();
            Model **set = ModelsFromOBJGroups(path.c_str());
            for (int i = 0; set != nullptr && set[i] != nullptr; ++i) {
                RecordModel(&r, "set " + std::to_string(i), set[i]);
                DisposeModel(set[i]);
            }
            free(set);
            RecordGlobals(&r, "ModelsFromOBJGroups");
            ReleaseLoadLeftovers();
        });
    });
    r.emplace("stdout", out);
    r.emplace("stderr", err);
    unsetenv("MESHWICK_THREADS");
    gOnePassLoads = true;
    gChunkBytes = 0;
    gThreadedReferences = 1 << 18;
    return r;
}

void ExpectSame(const Record &expected, const Record &got, const std::string &what)
{
    ASSERT_EQ(expected.size(), got.size()) << what;
    for (const auto &entry : expected) {
        const auto found = got.find(entry.first);
        ASSERT_NE(found, got.end()) << what << ": " << entry.first;
        EXPECT_TRUE(found->second == entry.second) << what << ": " << entry.first << " differs";
    }
}

// ---- random files of every line kind ----

std::string RandomNumber(std::mt19937 &random)
{
    static const char *const kOdd[] = {"1e39", "-0", "nan", "x", "", "0.5e", "-7.25", "123456789.123456789"};
    std::uniform_int_distribution<int> pick(0, 9);
    const int kind = pick(random);
    if (kind < 8)
        return std::to_string(std::uniform_real_distribution<double>(-10, 10)(random));
    return kOdd[random() % (sizeof kOdd / sizeof *kOdd)];
}

// An index field: mostly in range, some relative, past the end or empty,
// and where zeros may be, some zero or not a number (which reads as 0).
std::string RandomIndex(std::mt19937 &random, int count, bool zeros = true)
{
    const int kind = static_cast<int>(random() % (zeros ? 20 : 19));
    if (!zeros && kind == 16)
        return std::to_string(count + 1);
    if (kind < 12)
        return std::to_string(1 + static_cast<int>(random() % static_cast<unsigned>(count + 1)));
    if (kind < 16)
        return std::to_string(-1 - static_cast<int>(random() % static_cast<unsigned>(count + 2)));
    if (kind == 16)
        return "0";
    if (kind == 17)
        return std::to_string(count + 5);
    if (kind == 18)
        return "";
    return "q";
}

std::string RandomFace(std::mt19937 &random, int count, bool zeros)
{
    std::string face = "f";
    const int references = static_cast<int>(random() % 6);
    const int form = static_cast<int>(random() % 5);
    for (int k = 0; k < references; ++k) {
        face += random() % 7 == 0 ? "\t " : " ";
        // A reference that begins with its "/" reads as position 0.
        const std::string position = RandomIndex(random, count, zeros);
        face += position.empty() && !zeros ? "1" : position;
        if (form == 1 || form == 3)
            face += "/" + RandomIndex(random, count, zeros);
        if (form == 2)
            face += "//" + RandomIndex(random, count, zeros);
        if (form == 3)
            face += "/" + RandomIndex(random, count, zeros);
        if (form == 4 && k % 2 == 1)
            face += "/" + RandomIndex(random, count, zeros) + "/" + RandomIndex(random, count, zeros);
    }
    return face;
}

std::string RandomLine(std::mt19937 &random, int *elements, bool zeros)
{
    switch (random() % 16) {
    case 0:
    case 1:
    case 2:
        ++*elements;
        return "v " + RandomNumber(random) + " " + RandomNumber(random) + " " + RandomNumber(random);
    case 3:
        return "vt " + RandomNumber(random) + " " + RandomNumber(random);
    case 4:
        return "vn " + RandomNumber(random) + " " + RandomNumber(random) + " " + RandomNumber(random);
    case 5:
    case 6:
    case 7:
    case 8:
        return RandomFace(random, *elements, zeros);
    case 9:
        return "usemtl m" + std::to_string(random() % 4);
    case 10:
        return random() % 3 == 0 ? "mtllib lib" + std::to_string(random() % 2) + ".mtl" : "g part";
    case 11:
        return "  \t" + RandomFace(random, *elements, zeros);
    case 12: {
        // Longer than a line's budget: cut by the reader, the rest a line of
        // its own. A cut after the "-" of a relative index leaves a field that reads as 0.
        std::string face = "f";
        while (face.size() < 2000 + random() % 3000) {
            const std::string index = RandomIndex(random, *elements, zeros);
            face += " " + (zeros || index[0] != '-' ? index : index.substr(1));
        }
        return face;
    }
    case 13:
        return std::string(1 + random() % 40, '\n');  // blank lines
    case 14:
        return std::string("# a comment\0with a NUL", 22);
    default:
        return "";
    }
}

// Random lines; without zeros, no index field reads as 0.
std::string RandomObj(unsigned seed, int lines, bool zeros = true)
{
    std::mt19937 random(seed);
    std::string text;
    int elements = 0;
    static const char *const kEnds[] = {"\n", "\n", "\n", "\r\n", "\r"};
    for (int i = 0; i < lines; ++i)
        text += RandomLine(random, &elements, zeros) + kEnds[random() % 5];
    if (random() % 2 == 0)
        text += "f 1 2 3";  // a last line without a break
    return text;
}

// The positions of a side x side grid, each with a texture coordinate and a normal.
std::string GridElements(int side)
{
    std::string text;
    for (int i = 0; i < side * side; ++i)
        text += "v " + std::to_string(i % side) + " " + std::to_string(i / side) + " " + std::to_string(i % 5) +
                "\nvt 0." + std::to_string(i) + " 0.5\nvn 0 0." + std::to_string(i) + " 1\n";
    return text;
}

// A quad per cell of that grid, the last cell first where backwards, each
// reference naming its position's own index in the fields of form: "v",
// "v/vt", "v//vn" or "v/vt/vn".
std::string GridFaces(int side, const std::string &form, bool backwards = false)
{
    std::string text;
    const int cells = side * (side - 1);
    for (int k = 0; k < cells; ++k) {
        const int cell = backwards ? cells - 1 - k : k;
        if (cell % side == side - 1)
            continue;
        text += "f";
        for (int corner : {cell + 1, cell + 2, cell + side + 2, cell + side + 1}) {
            const std::string n = std::to_string(corner);
            text += " " + n +
                    (form == "v"       ? ""
                     : form == "v/vt"  ? "/" + n
                     : form == "v//vn" ? "//" + n
                                       : "/" + n + "/" + n);
        }
        text += "\n";
    }
    return text;
}

const char kLibraries[] = "newmtl m0\nKd 1 0 0\nnewmtl m1\nKd 0 1 0\nnewmtl m2\nKd 0 0 1\n";

class ThreadedLoad : public MeshwickTest {
protected:
    void SetUp() override
    {
        dir_.write("lib0.mtl", kLibraries);
        dir_.write("lib1.mtl", "newmtl m1\nKd 0.5 0.5 0.5\nnewmtl m3\nd 0.25\n");
    }
};

using OnePassLoad = ThreadedLoad;

// Whether the single pass serves the file itself, rather than giving the
// load back to the two passes; the lists it leaves out as following the
// positions in *following.
bool OnePassServes(const std::string &path, FollowingLists *following = nullptr)
{
    ReleaseLoadLeftovers();
    LoadState load = LoadState();
    load.parse.hasPositionIndices = true;
    MeshPtr mesh(static_cast<Mesh *>(calloc(1, sizeof(Mesh))));
    int ignoredParts = 0;
    FollowingLists left;
    const bool served = ReadOBJOnce(&load, path.c_str(), mesh.get(), &ignoredParts, &left);
    if (following != nullptr)
        *following = left;
    mesh.reset();
    gParse = load.parse;  // the names' slots, for their release
    gMtlNameList = load.mtlNames;
    gMtlLibName = load.mtlLibName;
    ReleaseLoadLeftovers();
    return served;
}

std::string Repeated(const std::string &text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// Files whose texture or normal lists follow the positions throughout, stop
// following mid-file, or stop through a face the plain face reader cannot
// tell; and the lists a single pass leaves out of each.
struct FollowingCase {
    std::string text;
    FollowingLists following;
};

std::vector<FollowingCase> FollowingCases()
{
    const std::string elements = GridElements(4);
    const auto cells = [](const std::string &form) { return GridFaces(4, form); };
    return {
        {elements + cells("v/vt/vn"), {true, true}},
        {elements + cells("v//vn"), {false, true}},
        {elements + cells("v/vt/vn") + "f 1/1/1 2/2/2 6/6/7\n" + cells("v/vt/vn"), {true, false}},
        {elements + cells("v/vt/vn") + "\tf 1/1/1 2/2/2 6/6/6\n" + cells("v/vt/vn"), {true, true}},
        {elements + cells("v/vt/vn") + "f -1/-1/-1 -2/-2/-2 -3/-3/-3\n" + cells("v//vn"), {false, false}},
        {elements + "f 1 2 6\n" + cells("v/vt/vn"), {false, false}},
        // Fewer normals or texture coordinates than positions: LoadModel's steps take the list too.
        {elements + "v 9 9 9\nf 1//1 2//2 17//17\n", {false, true}},
        {elements + "v 9 9 9\nf 1/1 2/2 17/17\n", {true, false}},
    };
}

// The lists LoadModel's load leaves out of path on threads threads, in
// chunks of chunkBytes (0: the library's choice).
FollowingLists LeftOut(const std::string &path, int threads, size_t chunkBytes)
{
    setenv("MESHWICK_THREADS", std::to_string(threads).c_str(), 1);
    gChunkBytes = chunkBytes;
    FollowingLists following;
    CapturedStderr([&] {
        CapturedStdout([&] {
            ReleaseLoadLeftovers();
            MeshPtr mesh(LoadOBJLeavingFollowers(path.c_str(), &following));
            mesh.reset();
            ReleaseLoadLeftovers();
        });
    });
    unsetenv("MESHWICK_THREADS");
    gChunkBytes = 0;
    return following;
}

// Whether the chunks of path, cut every chunkBytes for two threads, are read
// in a single pass, rather than giving the load back to the two passes.
bool ChunksReadOnce(const std::string &path, size_t chunkBytes)
{
    ReleaseLoadLeftovers();
    LoadState load = LoadState();
    load.parse.hasPositionIndices = true;
    gChunkBytes = chunkBytes;
    ChunkedText text;
    bool once = false;
    if (PrepareChunks(path.c_str(), 2, &text)) {
        MeshPtr mesh(static_cast<Mesh *>(calloc(1, sizeof(Mesh))));
        once = ReadChunksOnce(&text, 2);
        CapturedStdout([&] {
            FollowingLists leftOut;
            if (once) {
                CountChunksReadOnce(&load, &text, mesh.get());
                JoinChunksReadOnce(&load, &text, 2, mesh.get(), FollowingLists(), &leftOut);
            }
        });
    }
    FreeChunkedText(&text);
    gChunkBytes = 0;
    gParse = load.parse;  // the names' slots, for their release
    gMtlNameList = load.mtlNames;
    gMtlLibName = load.mtlLibName;
    ReleaseLoadLeftovers();
    return once;
}

}  // namespace

// Small chunks put a boundary at every place where one may go.
TEST_F(ThreadedLoad, RandomFilesAgreeWithOneThreadAtEveryChunkBoundary)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::string path = dir_.write("random.obj", RandomObj(seed, 60));
        const Record one = LoadWith(path, 1, 0);
        // Two threads read the chunks once; four each pass over all
        // references and triangles; six sort them by stretch first.
        const size_t chunks[] = {1, 3, 17, 64, 500, 4096};
        for (size_t k = 0; k < 6; ++k) {
            const size_t chunk = chunks[k];
            const int threads = 2 + 2 * static_cast<int>(k % 3);
            ExpectSame(one, LoadWith(path, threads, chunk),
                       "seed " + std::to_string(seed) + ", chunks of " + std::to_string(chunk) + " on " +
                           std::to_string(threads) + " threads");
            if (HasFatalFailure() || HasFailure())
                return;
        }
    }
}

// Two threads read the chunks once, unless the file counts from 0 or back
// from its last elements somewhere: a chunk cannot tell those indices alone.
TEST_F(ThreadedLoad, ChunksAreReadOnceUnlessTheFileCountsFromZeroOrBack)
{
    const std::string plain = "mtllib lib0.mtl\n" + GridElements(6) + "usemtl m1\n" + GridFaces(6, "v/vt/vn");
    const struct {
        std::string text;
        bool once;
    } cases[] = {
        {plain, true},
        {plain + "f 1 2 3\n", true},
        {plain + "f 0 1 2\n", false},
        {plain + "f -1 -2 -3\n", false},
        {plain + "f 1/-1 2/-1 3/-1\n", false},
        {"f 1//0\n" + plain, false},
    };
    for (const auto &c : cases) {
        const std::string path = dir_.write("once.obj", c.text);
        EXPECT_EQ(ChunksReadOnce(path, 200), c.once) << "the file ending " << c.text.substr(c.text.size() - 30);
    }
}

// Relative and zero-based indices whose meaning depends on the counts and
// the zeroFix of the chunks before: a relative normal index that gives one
// only when the file counts from 0, and a 0 in the last chunk.
TEST_F(ThreadedLoad, RelativeIndicesAcrossChunksAgreeWithOneThread)
{
    const std::string texts[] = {
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//-2 2//-2 3//-2\nf 1 2 3\nf 0 1 2\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/-4 2/-4 3/-4\nvt 0 0\nf 1 2 3\nf 0 1 2\n",
        "v 0 0 0\nv 1 0 0\nf 0 1 1\nv 0 1 0\nvn 1 0 0\nf 1//-2 2//-2 3//-2\n",
        "usemtl m0\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m1\nusemtl m2\nf 1 2 3\nusemtl m1\nusemtl m0\nf -1 -2 -3\n",
    };
    for (const std::string &text : texts) {
        const std::string path = dir_.write("relative.obj", "mtllib lib0.mtl\n" + text);
        const Record one = LoadWith(path, 1, 0);
        // Two threads begin with a single pass over the chunks and give the load back.
        for (size_t chunk = 1; chunk < text.size(); ++chunk)
            ExpectSame(one, LoadWith(path, chunk % 2 == 1 ? 2 : 3, chunk),
                       text + " in chunks of " + std::to_string(chunk));
    }
}

// Meshes whose every reference is its position's own combination (generated
// normals, "f 1/1/1", "f 1//1") are unified over ranges of references; one
// other reference anywhere sends the mesh the general way.
TEST_F(ThreadedLoad, MeshesOfOwnCombinationsAgreeWithOneThread)
{
    // Grids of 12 x 12 positions whose faces begin at the far corner.
    const std::string texts[] = {
        GridElements(12) + GridFaces(12, "v", true),
        GridElements(12) + GridFaces(12, "v/vt/vn", true),
        GridElements(12) + GridFaces(12, "v//vn", true),
        GridElements(12) + GridFaces(12, "v/vt/vn", true) + "f 1/1/1 2/2/2 13/13/14\n",
        GridElements(12) + GridFaces(12, "v//vn", true) + "f 1//1 2//2 13//13\nf 2//2 3//3 14//1\n",
    };
    for (const std::string &text : texts) {
        const std::string path = dir_.write("own.obj", text);
        const Record one = LoadWith(path, 1, 0);
        for (int threads : {2, 3, 4, 6})
            ExpectSame(one, LoadWith(path, threads, 256),
                       std::to_string(threads) + " threads, file ending " + text.substr(text.size() - 40));
    }
}

// A boundary that would fall inside a long line (or a run of blank lines
// that uses up a line's budget) moves to where a line surely begins.
TEST_F(ThreadedLoad, BoundariesInsideLongLinesAgreeWithOneThread)
{
    std::string face = "f";
    for (int i = 0; i < 1500; ++i)
        face += " " + std::to_string(1 + i % 3);
    const std::string texts[] = {
        "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + face + "\n" + face + "\nf 1 2 3\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + std::string(2046, '\n') + "f 1 2 3 1 2 3\n" + std::string(3000, '\r') +
            "v 5 5 5\nf 1 2 4\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + std::string(2040, 'x') + "\nf 2 3 1\n" + std::string(2047, 'y') + "\n" +
            "f 1 2 3\nf 3 2 1\n",
        // The break after a line of a whole budget is skipped by the next call,
        // which so has one byte less: its cut, and the statement after it, move.
        "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + std::string(2047, 'y') + "\nf 1 2 3" + std::string(2046 - 7, ' ') +
            "v 7 7 7\nf 1 2 4\n",
    };
    for (const std::string &text : texts) {
        const std::string path = dir_.write("long.obj", text);
        const Record one = LoadWith(path, 1, 0);
        for (size_t chunk : {1, 2, 5, 100, 1000, 2046, 2047, 2048, 4000})
            ExpectSame(one, LoadWith(path, chunk % 2 == 1 ? 2 : 4, chunk), "chunks of " + std::to_string(chunk));
    }
}

// Chunks leave a list that follows the positions unwritten while their own
// face lines give it only the positions' entries: LoadModel's load leaves out
// what the one-thread load leaves out, and where one chunk breaks a list the
// others' entries are written after, so every mesh and model agrees.
TEST_F(ThreadedLoad, ListsThatFollowThePositionsAgreeWithOneThread)
{
    for (const FollowingCase &c : FollowingCases()) {
        const std::string path = dir_.write("following.obj", c.text);
        const Record one = LoadWith(path, 1, 0);
        const FollowingLists oneLeftOut = LeftOut(path, 1, 0);
        for (int threads : {2, 4})
            for (size_t chunk : {7, 64, 1000}) {
                const std::string what = std::to_string(threads) + " threads, chunks of " + std::to_string(chunk) +
                                         ", the file ending " + c.text.substr(c.text.size() - 60);
                const FollowingLists leftOut = LeftOut(path, threads, chunk);
                EXPECT_EQ(leftOut.texCoords, oneLeftOut.texCoords) << what;
                EXPECT_EQ(leftOut.normals, oneLeftOut.normals) << what;
                ExpectSame(one, LoadWith(path, threads, chunk), what);
            }
    }
}

// Files large enough for the library's own chunks: on two threads they are
// cut where the lines before and after cost about alike, on four every
// quarter of their bytes. The elements, then the faces, as exporters write
// them: few faces, the cut among the elements; many, the cut among the faces,
// where the second chunk's longer lists take the first's entries, and a
// first face whose texture coordinates are not its positions' own makes the
// first chunk a texture list that the second chunk's following faces extend.
TEST_F(ThreadedLoad, LargeFilesInTheLibrarysChunksAgreeWithOneThread)
{
    std::string manyFaces;
    for (int copy = 0; copy < 4; ++copy)
        manyFaces += GridFaces(150, "v/vt");
    for (const std::string &faces : {GridFaces(150, "v/vt/vn"), "f 1/2 2/1 3/3\n" + manyFaces}) {
        const std::string path = dir_.write("large.obj", GridElements(150) + faces);
        ASSERT_GT(std::filesystem::file_size(path), 1u << 20);
        const Record one = LoadWith(path, 1, 0);
        for (int threads : {2, 4})
            ExpectSame(one, LoadWith(path, threads, 0),
                       std::to_string(threads) + " threads, the faces beginning " + faces.substr(0, 40));
    }
}

// The loads' threads, kept from step to step, end with each load, also one
// that reads nothing of its file. The kernel may list an ended thread a
// moment longer: its count is given a second to reach zero.
TEST_F(ThreadedLoad, NoThreadOutlivesALoad)
{
    auto loadThreadsLeft = [] {
        long left = 0;
        for (int tries = 0; tries < 100; ++tries) {
            left = 0;
            for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
                std::ifstream comm(task.path() / "comm");
                std::string name;
                std::getline(comm, name);
                left += name == kLoadThreadName;
            }
            if (left == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return left;
    };
    const std::string path = dir_.write("random.obj", RandomObj(3, 200));
    for (int threads : {2, 4, 6}) {
        LoadWith(path, threads, 64);
        EXPECT_EQ(loadThreadsLeft(), 0) << threads << " threads";
    }
    LoadWith(dir_.path("missing.obj"), 4, 64);
    EXPECT_EQ(loadThreadsLeft(), 0) << "a file that cannot be opened";
}

// Each worker starts on a core of its own, the cores after the loading
// thread's in turn, where the process may run on more than one.
TEST(LoadThreads, WorkersStartOnCoresOfTheirOwn)
{
    const auto cores = [](std::initializer_list<int> list) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int core : list)
            CPU_SET(core, &set);
        return set;
    };
    const cpu_set_t all = cores({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    std::vector<int> spread;
    for (int share = 1; share <= 14; ++share)
        spread.push_back(CoreForWorker(all, 3, share));
    EXPECT_EQ(spread, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1, 2}));
    const struct {
        cpu_set_t allowed;
        int loadingCore, share, core;
    } cases[] = {
        {cores({9, 10}), 10, 1, 9}, {cores({9, 10}), 9, 1, 10}, {cores({9, 10}), 9, 2, 10},
        {cores({9, 10}), 7, 1, 9},  {cores({9, 10}), 7, 2, 10}, {cores({9, 10}), 7, 3, 9},
        {cores({2, 4}), -1, 1, 2},  {cores({5}), 5, 1, -1},     {cores({5}), 6, 2, 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CoreForWorker(c.allowed, c.loadingCore, c.share), c.core)
            << "loading core " << c.loadingCore << ", share " << c.share;
}

// Files of nothing, or of nothing but line breaks, read to their end in chunks too.
TEST_F(ThreadedLoad, EmptyAndTinyFilesAgreeWithOneThread)
{
    for (const std::string text : {"", "\n", "\n\n\r\n", "v 1 2 3", "v 1 2 3\n\n\n", "f\n\n"}) {
        const std::string path = dir_.write("tiny.obj", text);
        for (size_t chunk : {1, 2, 3, 100})
            for (int threads : {2, 4})
                ExpectSame(LoadWith(path, 1, 0), LoadWith(path, threads, chunk),
                           "'" + text + "' in chunks of " + std::to_string(chunk) + " on " + std::to_string(threads));
    }
}

// Files that cannot be opened or read take the one-thread road and say so
// as often.
TEST_F(ThreadedLoad, UnreadableFilesAgreeWithOneThread)
{
    for (const std::string &path : {dir_.folder() + "/absent.obj", dir_.folder(), std::string("/proc/self/mem")})
        for (int threads : {2, 4})
            ExpectSame(LoadWith(path, 1, 0), LoadWith(path, threads, 1), path + " on " + std::to_string(threads));
}

// The fuzz targets' seeds and regressions: groups, materials, relative and
// zero-based indices, long face lines, bad values.
TEST_F(ThreadedLoad, FuzzSeedsAgreeWithOneThread)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (const char *folder : {"corpus/obj_model", "regressions/obj_model"})
        for (const auto &entry :
             std::filesystem::directory_iterator(std::filesystem::path(MESHWICK_TEST_FUZZ_INPUTS) / folder, error))
            paths.push_back(entry.path().string());
    ASSERT_FALSE(paths.empty());
    std::sort(paths.begin(), paths.end());
    for (const std::string &path : paths) {
        // Copied beside the libraries, which some of them name.
        const std::string copy = dir_.write("seed.obj", [&] {
            FILE *in = fopen(path.c_str(), "rb");
            std::string bytes;
            for (int c; in != nullptr && (c = getc(in)) != EOF;)
                bytes.push_back(static_cast<char>(c));
            if (in != nullptr)
                fclose(in);
            return bytes;
        }());
        const Record one = LoadWith(copy, 1, 0);
        ExpectSame(LoadWith(copy, 1, 0, false), one, path + " in two passes");
        for (size_t chunk : {1, 7, 64, 1000})
            for (int threads : {2, 4})
                ExpectSame(one, LoadWith(copy, threads, chunk),
                           path + " in chunks of " + std::to_string(chunk) + " on " + std::to_string(threads));
    }
}

TEST_F(ThreadedLoad, RealModelsAgreeWithOneThread)
{
    const std::filesystem::path models = std::filesystem::path(MESHWICK_TEST_SHARED_DATA) / "models";
    std::error_code error;
    std::vector<std::string> paths;
    for (const auto &entry : std::filesystem::directory_iterator(models, error))
        if (entry.path().extension() == ".obj")
            paths.push_back(entry.path().string());
    if (paths.empty())
        GTEST_SKIP() << "no models in " << models << " (the shared data is absent)";
    std::sort(paths.begin(), paths.end());
    for (const std::string &path : paths) {
        const Record one = LoadWith(path, 1, 0);
        ExpectSame(LoadWith(path, 1, 0, false), one, path + " in two passes");
        ExpectSame(one, LoadWith(path, 4, 0), path + ", the library's chunks");
        ExpectSame(one, LoadWith(path, 2, 0), path + ", the library's chunks on two threads");
        ExpectSame(one, LoadWith(path, 5, 40000), path + ", chunks of 40000 bytes");
        ExpectSame(one, LoadWith(path, 2, 40000), path + ", chunks of 40000 bytes read once");
    }
}

// ---- one thread: a single pass against the two passes ----

TEST_F(OnePassLoad, RandomFilesAgreeWithTwoPasses)
{
    for (unsigned seed = 1; seed <= 60; ++seed)
        for (bool zeros : {false, true}) {
            const std::string path = dir_.write("random.obj", RandomObj(seed, 80, zeros));
            const std::string what = "seed " + std::to_string(seed) + (zeros ? ", with zeros" : "");
            if (!zeros) {
                EXPECT_TRUE(OnePassServes(path)) << what;
            }
            ExpectSame(LoadWith(path, 1, 0, false), LoadWith(path, 1, 0), what);
            if (HasFailure())
                return;
        }
}

// Files denser than the first arrays allow for: the arrays grow; the lists
// of texture and normal indices begin late, and grow after they began;
// groups and names outgrow their first room, with parts ignored.
TEST_F(OnePassLoad, GrowingArraysAgreeWithTwoPasses)
{
    const std::string texts[] = {
        Repeated("v 1 2 3\n", 3000) + Repeated("f 1 2 3\n", 3000) + Repeated("vt 1 2\nvn 0 0 1\n", 2000),
        Repeated("v 1 2 3\nvt 0 1\nvn 0 0 1\n", 500) + Repeated("f 3 2 1\n", 2000) + "f 1/2 2/3 3/4\n" +
            Repeated("f 1 2 3 4\n", 2000) + "f 1//5 2//6 3//7 4\n" + Repeated("f 4/4/4 3 2//2\n", 1000),
        "mtllib lib0.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n" +
            Repeated("usemtl m0\nf 1 2 3\nusemtl m1\nusemtl m2\nf 2 3 1\n", 300) + "usemtl m1\n",
    };
    for (const std::string &text : texts) {
        const std::string path = dir_.write("dense.obj", text);
        const std::string what = "the file beginning " + text.substr(0, 40);
        EXPECT_TRUE(OnePassServes(path)) << what;
        ExpectSame(LoadWith(path, 1, 0, false), LoadWith(path, 1, 0), what);
    }
}

// Where the second pass would read the file otherwise than the first
// (the file counts from 0: the first pass's fix moves every index of the
// second) or a pass cannot read it, the load takes the two passes.
TEST_F(OnePassLoad, FilesThatCountFromZeroOrCannotBeReadTakeTheTwoPasses)
{
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n";
    const std::string paths[] = {
        dir_.write("zero.obj", triangle + "f 1 2 3\nf 0 1 2\n"),
        dir_.write("letter.obj", triangle + "f 1/1 2/1 3/q\n"),
        dir_.write("slash.obj", triangle + "f 1 2 3\nf /1 1 2\n"),
        dir_.folder() + "/absent.obj",
        "/proc/self/mem",
    };
    for (const std::string &path : paths) {
        EXPECT_FALSE(OnePassServes(path)) << path;
        ExpectSame(LoadWith(path, 1, 0, false), LoadWith(path, 1, 0), path);
    }
}

// A list whose every entry is its position's is left out by the single pass
// while that holds, and made where a line breaks it; the loads give what the
// two passes give, LoadOBJ's mesh with every list.
TEST_F(OnePassLoad, ListsThatFollowThePositionsAgreeWithTwoPasses)
{
    for (const FollowingCase &c : FollowingCases()) {
        const std::string path = dir_.write("following.obj", c.text);
        const std::string what = "the file ending " + c.text.substr(c.text.size() - 60);
        FollowingLists following;
        EXPECT_TRUE(OnePassServes(path, &following)) << what;
        EXPECT_EQ(following.texCoords, c.following.texCoords) << what;
        EXPECT_EQ(following.normals, c.following.normals) << what;
        ExpectSame(LoadWith(path, 1, 0, false), LoadWith(path, 1, 0), what);
    }
}

// LoadModel's steps leave out the lists that follow the positions and give
// the model that the public steps give with every list.
TEST_F(OnePassLoad, ModelsWithoutFollowingListsAgreeWithEveryList)
{
    auto modelsOf = [](const std::string &path) {
        Record r;
        CapturedStderr([&] {
            CapturedStdout([&] {
                ReleaseLoadLeftovers();
                ModelPtr leaving(ModelFromOBJ(path.c_str()));
                RecordModel(&r, "LoadModel's steps", leaving.get());
                ReleaseLoadLeftovers();
                MeshPtr mesh(LoadOBJ(path.c_str()));
                DecomposeToTriangles(mesh.get());
                GenerateNormals(mesh.get());
                ModelPtr every(GenerateModel(mesh.get()));
                RecordModel(&r, "the public steps", every.get());
                ReleaseLoadLeftovers();
            });
        });
        return r;
    };
    std::vector<std::string> texts;
    for (const std::string form : {"v", "v/vt", "v//vn", "v/vt/vn"})
        texts.push_back(GridElements(6) + GridFaces(6, form));
    for (unsigned seed = 1; seed <= 20; ++seed)
        texts.push_back(RandomObj(seed, 80, false));
    // On four threads even these meshes are unified by ranges of references.
    for (int threads : {1, 4}) {
        setenv("MESHWICK_THREADS", std::to_string(threads).c_str(), 1);
        gThreadedReferences = threads > 1 ? 1 : 1 << 18;
        for (const std::string &text : texts) {
            const Record r = modelsOf(dir_.write("models.obj", text));
            for (const auto &entry : r)
                if (entry.first.rfind("LoadModel's steps", 0) == 0) {
                    const std::string other = "the public steps" + entry.first.substr(strlen("LoadModel's steps"));
                    EXPECT_TRUE(r.at(other) == entry.second)
                        << entry.first << " on " << threads << " threads, the file beginning " << text.substr(0, 30);
                }
        }
    }
    unsetenv("MESHWICK_THREADS");
    gThreadedReferences = 1 << 18;
}
