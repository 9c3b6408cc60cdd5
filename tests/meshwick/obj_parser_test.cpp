// OBJ files: statements, face forms, index rules, groups and material libraries.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <random>

#include "support.h"

namespace {

// Four elements of each kind, so the references 1 to 4 and -1 to -4 are in range. Cases append
// their own lines to it.
const std::string kFourOfEach = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvn 0 0 -1\n";

// The expected lists count from 0 and end each face with -1. They run slot for slot, so the -1 of
// a face stands at the same place in each list that exists.
struct FaceCase {
    const char *name;
    std::string faces;
    std::vector<int> positions, texCoords, normals;  // empty: no such list
};

class ObjParser : public MeshwickTest {};

}  // namespace

TEST_F(ObjParser, FaceFormsGiveTheirIndexLists)
{
    // A reference n becomes n - 1, and a negative one counts back from the four elements: -4
    // becomes 4 - 4 = 0, -1 becomes 3. When one face gives texture references and another does
    // not, the slots of the latter hold 0, so 1 2 3 stores 0 0 0. When a reference reads as 0
    // nothing is subtracted, so 1 x 3 stores 1 0 3.
    const FaceCase cases[] = {
        {"positions", "f 1 2 3 4\n", {0, 1, 2, 3, -1}, {}, {}},
        {"all three", "f 1/2/3 2/3/4 3/4/1\n", {0, 1, 2, -1}, {1, 2, 3, -1}, {2, 3, 0, -1}},
        {"position and normal", "f 1//3 2//3 3//3\n", {0, 1, 2, -1}, {}, {2, 2, 2, -1}},
        {"position and texture", "f 1/2 2/3 3/4\n", {0, 1, 2, -1}, {1, 2, 3, -1}, {}},
        {"relative", "f -4 -3 -2\n", {0, 1, 2, -1}, {}, {}},
        {"relative all three", "f -1/-1/-1 -2/-2/-2 -3/-3/-3\n", {3, 2, 1, -1}, {3, 2, 1, -1}, {3, 2, 1, -1}},
        {"fourth field ignored", "f 1/1/1/9 2/2/2/0 3/3/3/9\n", {0, 1, 2, -1}, {0, 1, 2, -1}, {0, 1, 2, -1}},
        {"tabs separate references", "f 1\t2\t3\n", {0, 1, 2, -1}, {}, {}},
        {"tabs and spaces mixed", "f\t1/1 \t 2/2\t\t3/3 \t\n", {0, 1, 2, -1}, {0, 1, 2, -1}, {}},
        {"trailing and repeated blanks", "f 1  2   3  \n", {0, 1, 2, -1}, {}, {}},
        {"lone keyword", "f\n", {-1}, {}, {}},
        {"texture list only from the faces that give one",
         "f 1 2 3\nf 1/4 2/3 3/2\n",
         {0, 1, 2, -1, 0, 1, 2, -1},
         {0, 0, 0, -1, 3, 2, 1, -1},
         {}},
        {"text that is no number reads as 0: counting from 0", "f 1 x 3\n", {1, 0, 3, -1}, {}, {}},
        // The byte that begins a reference is text of its first field, even a "/".
        {"reference beginning with a slash", "f /1/1 1/2/3 2/3/2\n", {0, 1, 2, -1}, {1, 2, 3, -1}, {0, 3, 2, -1}},
        {"reference beginning with two slashes", "f //1 2//2 3//3\n", {0, 2, 3, -1}, {1, 0, 0, -1}, {0, 2, 3, -1}},
    };
    for (const FaceCase &c : cases) {
        MeshPtr mesh = LoadText(kFourOfEach + c.faces);
        EXPECT_EQ(ListOf(mesh->coordIndex, mesh->coordCount), c.positions) << c.name;
        EXPECT_EQ(ListOf(mesh->textureIndex, mesh->coordCount), c.texCoords) << c.name;
        EXPECT_EQ(ListOf(mesh->normalsIndex, mesh->coordCount), c.normals) << c.name;
        // gParse still holds the state of the last load here, and its flags must agree with which
        // lists the mesh has.
        EXPECT_EQ(gParse.hasTexCoordIndices, !c.texCoords.empty()) << c.name;
        EXPECT_EQ(gParse.hasNormalIndices, !c.normals.empty()) << c.name;
    }
}

// One index 0 anywhere makes the whole file count from 0, before it too.
TEST_F(ObjParser, ZeroIndexSwitchesTheWholeFileToCountFromZero)
{
    // The 0 comes on the second line, yet the first face is stored as 1 2 3 and not as 0 1 2. Four
    // vertices keep the index 3 in range.
    MeshPtr mesh = LoadText(kFourOfEach + "f 1 2 3\nf 0 1 2\n");
    EXPECT_EQ(ListOf(mesh->coordIndex, mesh->coordCount), (std::vector<int>{1, 2, 3, -1, 0, 1, 2, -1}));
    EXPECT_EQ(gParse.zeroFix, 1);
}

TEST_F(ObjParser, ElementsAreReadWithMissingNumbersAsZero)
{
    // The lines cover a missing number (z is 0), a fourth one (99 is skipped), values that are not
    // finite as floats (nan, inf and 1e39 each read as 0) and a number with a stray byte after it
    // (7). The third texture number is skipped too.
    MeshPtr mesh = LoadText("  \tv 1 2\nv 1.5 -2.25 3e2 99\nvt 0.25 0.75 0.5\nvn 0 0 1\n"
                            "v nan inf 1e39\nv 7\xff 8 9\n");
    ASSERT_EQ(mesh->vertexCount, 4);
    const vec3 expected[] = {{1, 2, 0}, {1.5f, -2.25f, 300}, {0, 0, 0}, {7, 8, 9}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh->vertices[i].x, expected[i].x) << i;
        EXPECT_EQ(mesh->vertices[i].y, expected[i].y) << i;
        EXPECT_EQ(mesh->vertices[i].z, expected[i].z) << i;
    }
    ASSERT_EQ(mesh->texCount, 1);
    EXPECT_EQ(mesh->textureCoords[0].x, 0.25f);
    EXPECT_EQ(mesh->textureCoords[0].y, 0.75f);
    ASSERT_EQ(mesh->normalsCount, 1);
    EXPECT_EQ(mesh->vertexNormals[0].z, 1.0f);
}

TEST_F(ObjParser, LineEndingsReadAlike)
{
    const std::string lf = kFourOfEach + "\n\nf 1/1/1 2/2/2 3/3/3 4/4/4\nf 1 2 3";
    std::string crlf, cr;
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    MeshPtr reference = LoadText(lf, "lf.obj");
    for (const std::string &text : {crlf, cr}) {
        MeshPtr mesh = LoadText(text, "other.obj");
        EXPECT_EQ(mesh->vertexCount, reference->vertexCount);
        EXPECT_EQ(mesh->texCount, reference->texCount);
        EXPECT_EQ(ListOf(mesh->coordIndex, mesh->coordCount), ListOf(reference->coordIndex, reference->coordCount));
        EXPECT_EQ(ListOf(mesh->normalsIndex, mesh->coordCount), ListOf(reference->normalsIndex, reference->coordCount));
    }
    EXPECT_EQ(reference->coordCount, 9);  // the last face has no line break
}

// 0xFF is an ordinary byte: what follows it is read.
TEST_F(ObjParser, ByteFFDoesNotEndTheFile)
{
    // The literals are split after the byte because a hex escape takes in each hex digit that
    // follows: joined, it would read on into the c of comment and into the 3.
    MeshPtr mesh = LoadText("v 1 2 3\n\xff\nv 4 5 6\n\xff"
                            "comment\nf 1 2 \xff"
                            "3\n");
    EXPECT_EQ(mesh->vertexCount, 2);
    EXPECT_EQ(mesh->coordCount, 4);
}

// A physical line longer than 2047 bytes comes back in pieces, each a line.
TEST_F(ObjParser, LongLinesAreReadIn2047ByteChunks)
{
    // The # and 2046 letters fill one piece of 2047 bytes, so the rest of the line starts a new
    // one and v 9 8 7 is read as a vertex, no longer part of the comment. In the second text the
    // line break alone is left over and must not swallow the vertex after it.
    const std::string chunked = "#" + std::string(2046, 'x') + "v 9 8 7\n";
    const std::string exact = "#" + std::string(2046, 'x') + "\nv 1 1 1\n";
    MeshPtr mesh = LoadText(chunked + exact);
    ASSERT_EQ(mesh->vertexCount, 2);
    EXPECT_EQ(mesh->vertices[0].x, 9.0f);
    EXPECT_EQ(mesh->vertices[0].z, 7.0f);
    EXPECT_EQ(mesh->vertices[1].x, 1.0f);
}

TEST_F(ObjParser, GroupsFollowUsemtl)
{
    const std::string faces = "f 1 2 3\n";
    // Starts holds the first slot of each group and then the end of the last. A triangle takes 4
    // slots, so two groups of one triangle give 0, 4, 8. With no usemtl the file is one group,
    // even without faces. Of two usemtl in a row the first has no faces and is dropped, reported
    // once in each of two passes; one at the end is dropped without a message.
    const struct {
        const char *name;
        std::string text;
        std::vector<int> starts;
        std::vector<const char *> materials;  // nullptr: no name
        int ignored;                          // "Ignored part!" lines over both passes
    } cases[] = {
        {"no usemtl", faces + faces, {0, 8}, {nullptr}, 0},
        {"no faces", "v 0 0 0\n", {0, 0}, {nullptr}, 0},
        {"empty file", "", {0, 0}, {nullptr}, 0},
        {"usemtl first", "usemtl A\n" + faces + "usemtl B\n" + faces, {0, 4, 8}, {"A", "B"}, 0},
        {"faces before the first usemtl", faces + "usemtl A\n" + faces, {0, 4, 8}, {nullptr, "A"}, 0},
        {"two in a row", faces + "usemtl A\nusemtl B\n" + faces, {0, 4, 8}, {nullptr, "B"}, 2},
        {"usemtl without faces after it", faces + "usemtl Late\n", {0, 4}, {nullptr}, 0},
        {"names keep their folders", "usemtl lib/stone\n" + faces, {0, 4}, {"lib/stone"}, 0},
    };
    for (const auto &c : cases) {
        // Declared outside the lambda because disposing the mesh also clears gMtlNameList, which
        // is read below.
        MeshPtr mesh;
        const std::string out = CapturedStdout([&] { mesh = LoadText(kFourOfEach + c.text); });
        const int groups = static_cast<int>(c.materials.size());
        EXPECT_EQ(mesh->groupCount, groups) << c.name;
        EXPECT_EQ(ListOf(mesh->coordStarts, groups + 1), c.starts) << c.name;
        ASSERT_NE(gMtlNameList, nullptr) << c.name;
        for (int g = 0; g < groups; ++g) {
            if (c.materials[g] == nullptr)
                EXPECT_EQ(gMtlNameList[g], nullptr) << c.name << " group " << g;
            else
                EXPECT_STREQ(gMtlNameList[g], c.materials[g]) << c.name << " group " << g;
        }
        EXPECT_EQ(CountOf(out, "Ignored part!\n"), c.ignored) << c.name;
    }
}

// The counting pass sweeps most face lines without reading their fields; it
// must leave the counts, zeroFix and flags that reading every field leaves.
TEST(CountingPass, AgreesWithReadingEveryField)
{
    const std::string pieces[] = {
        "1",    "23",  "0",       "-1",      "-3",   "/",  "//",
        " ",    "\t",  "x",       "07",      "9/",   "/0", "5/6/7",
        "4//2", "3/1", "1/2/3/0", " 8/9/4 ", "\xff", "-",  std::string(1, '\0')};  // a NUL ends a line's text
    const size_t kinds = sizeof pieces / sizeof pieces[0];
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
        std::string text = "v 0 0 0\nv 1 1 1\nvt 0 0\nvn 0 0 1\n";
        for (int line = random() % 5; line >= 0; --line) {
            // A keyword may also end at a "/": "f/1/1 2/2" is a face of two references.
            static const char *const kKeywords[] = {"f ", "f ", "f\t", "f/"};
            text += kKeywords[random() % 4];
            for (int piece = random() % 10; piece > 0; --piece)
                text += pieces[random() % kinds];
            text += "\n";
        }
        struct Outcome {
            int coordCount, zeroFix;
            bool hasTexCoordIndices, hasNormalIndices;
            bool operator==(const Outcome &o) const
            {
                return coordCount == o.coordCount && zeroFix == o.zeroFix &&
                       hasTexCoordIndices == o.hasTexCoordIndices && hasNormalIndices == o.hasNormalIndices;
            }
        };
        auto pass = [&](Mesh *mesh, int slots) {
            LoadState load = LoadState();
            load.parse.coordSlots = slots;
            TextSource src;
            OpenTextMemory(&src, text.data(), text.size());
            ParseOBJText(&load, &src, mesh);
            CloseText(&src);
            const ParseState &p = load.parse;
            return Outcome{p.coordCount, p.zeroFix, p.hasTexCoordIndices, p.hasNormalIndices};
        };
        Mesh counting = Mesh();
        const Outcome counted = pass(&counting, 0);
        std::vector<int> positions(kLineSize * 6), texCoords(positions.size()), normals(positions.size());
        Mesh filling = Mesh();
        filling.coordIndex = positions.data();
        filling.textureIndex = texCoords.data();
        filling.normalsIndex = normals.data();
        const Outcome read = pass(&filling, static_cast<int>(positions.size()));
        ASSERT_TRUE(counted == read) << text;
    }
}

// Face lines of plain positive indices are read in one sweep, others field by
// field (a "+" before the first index is enough to send a line that way): the
// same references must store the same indices, flags and zeroFix either way.
TEST(FillingPass, PlainFaceLinesAgreeWithReadingFieldByField)
{
    std::mt19937 random(11);
    const char *forms[] = {"%s", "%s/%d", "%s//%d", "%s/%d/%d", "0%s/%d", "%s/0%d/%d"};
    struct Lists {
        std::vector<int> positions, texCoords, normals;
        int zeroFix;
        bool hasTexCoordIndices, hasNormalIndices;
    };
    auto fill = [](const std::string &text) {
        Lists lists{std::vector<int>(256, 7), std::vector<int>(256, 7), std::vector<int>(256, 7), 0, false, false};
        Mesh mesh = Mesh();
        mesh.coordIndex = lists.positions.data();
        mesh.textureIndex = lists.texCoords.data();
        mesh.normalsIndex = lists.normals.data();
        LoadState load = LoadState();
        load.parse.coordSlots = static_cast<int>(lists.positions.size());
        TextSource src;
        OpenTextMemory(&src, text.data(), text.size());
        ParseOBJText(&load, &src, &mesh);
        CloseText(&src);
        lists.zeroFix = load.parse.zeroFix;
        lists.hasTexCoordIndices = load.parse.hasTexCoordIndices;
        lists.hasNormalIndices = load.parse.hasNormalIndices;
        // The references alone: the terminators differ between the two texts.
        Lists references = lists;
        references.positions.clear();
        references.texCoords.clear();
        references.normals.clear();
        for (int i = 0; i < load.parse.coordCount; ++i)
            if (lists.positions[i] != -1) {
                references.positions.push_back(lists.positions[i]);
                references.texCoords.push_back(lists.texCoords[i]);
                references.normals.push_back(lists.normals[i]);
            }
        return references;
    };
    for (int round = 0; round < 2000; ++round) {
        // Lines of 10 references, then of 1 to 4, each line plain or not on its own.
        const int perLine = round < 500 ? 10 : 1 + static_cast<int>(random() % 4);
        const char *form = forms[random() % (sizeof forms / sizeof forms[0])];
        const std::string start = random() % 2 ? "f 0 1 2\n" : "";  // sets zeroFix
        std::string whole = start + "f", split = start + "f";
        for (int r = 0; r < 20; ++r) {
            // Positions of 1 to 10 digits: the plain reading takes at most 9.
            long long limit = 1;
            for (int digits = static_cast<int>(random() % 10); digits >= 0; --digits)
                limit *= 10;
            const std::string position = std::to_string(static_cast<long long>(random()) % limit + 1);
            char reference[64];
            snprintf(reference, sizeof reference, form, position.c_str(), static_cast<int>(random() % 50) + 1,
                     static_cast<int>(random() % 3) + 1);
            // Now and then a byte next to the digits in value ends the reference.
            if (random() % 8 == 0)
                strncat(reference, &"/:.@`\xff"[random() % 6], 1);
            const std::string blank = random() % 3 == 0 ? "\t" : " ";
            whole += blank + (r == 0 ? "+" : "") + reference;
            split += (r > 0 && r % perLine == 0 ? "\nf" : "") + blank + reference;
        }
        const Lists byField = fill(whole + "\n"), plain = fill(split + "\n");
        ASSERT_EQ(byField.positions, plain.positions) << split;
        ASSERT_EQ(byField.texCoords, plain.texCoords) << split;
        ASSERT_EQ(byField.normals, plain.normals) << split;
        ASSERT_EQ(byField.zeroFix, plain.zeroFix) << split;
        ASSERT_EQ(byField.hasTexCoordIndices, plain.hasTexCoordIndices) << split;
        ASSERT_EQ(byField.hasNormalIndices, plain.hasNormalIndices) << split;
    }
}

TEST_F(ObjParser, DisposeMeshReleasesTheGroupNames)
{
    MeshPtr mesh = LoadText(kFourOfEach + "usemtl A\nf 1 2 3\nusemtl B\nf 2 3 4\n");
    ASSERT_NE(gMtlNameList, nullptr);
    // Disposing the mesh also clears the global list, so tests that read group names must keep
    // their mesh.
    mesh.reset();
    EXPECT_EQ(gMtlNameList, nullptr);
}

TEST_F(ObjParser, EmptyFileGivesNoElementArrays)
{
    MeshPtr mesh = LoadText("");
    EXPECT_EQ(mesh->vertices, nullptr);
    EXPECT_EQ(mesh->vertexNormals, nullptr);
    EXPECT_EQ(mesh->textureCoords, nullptr);
    EXPECT_NE(mesh->coordIndex, nullptr);
    EXPECT_EQ(mesh->coordCount, 0);
    // No faces, yet one group: an empty file that was read has one, while a file that could not be
    // opened has 0.
    EXPECT_EQ(mesh->groupCount, 1);
}

// Anything but a regular file reads as missing: a folder holds no text,
// /dev/zero never ends, and a pipe without a writer must not block the load.
TEST_F(ObjParser, WhatIsNotARegularFileIsReportedOncePerPass)
{
    // With no writer, opening a pipe for reading blocks by default, so a loader that opens it
    // plainly would hang here.
    const std::string fifo = dir_.folder() + "/pipe.obj";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {dir_.folder() + "/absent.obj", dir_.folder(), std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(path);
        MeshPtr mesh;
        const std::string err = CapturedStderr([&] { mesh.reset(LoadOBJ(path.c_str())); });
        EXPECT_EQ(CountOf(err, "File \"" + path + "\" could not be opened\n"), 2);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertexCount, 0);
        EXPECT_EQ(mesh->coordCount, 0);
        EXPECT_EQ(mesh->groupCount, 0);
        EXPECT_NE(mesh->coordIndex, nullptr);
        EXPECT_EQ(mesh->vertices, nullptr);
    }
}

TEST_F(ObjParser, MaterialLibraryOnADeviceIsNotRead)
{
    MeshPtr mesh = LoadText("mtllib /dev/zero\n" + kFourOfEach);
    EXPECT_EQ(mesh->vertexCount, 4);
    EXPECT_EQ(gMaterials, nullptr);
}

namespace {

// The name given is the test's label for the file: finding it in gMaterials tells which library
// was read.
std::string MaterialNamed(const char *name) { return std::string("newmtl ") + name + "\nKd 1 0 0\n"; }

// Gives text in place of null, so EXPECT_STREQ prints what was found. The pointer belongs to
// gMaterials and is good until that list is replaced.
const char *OnlyMaterial()
{
    return gMaterials != nullptr && gMaterials[0] != nullptr ? gMaterials[0]->newmtl : "(none)";
}

}  // namespace

// "mtllib" is looked up beside the OBJ file first, then as written; its name
// keeps its folders.
TEST_F(ObjParser, MaterialLibraryBesideTheObjFile)
{
    dir_.write("maps/sub/lib.mtl", MaterialNamed("Beside"));
    MeshPtr mesh = LoadText("mtllib maps/sub/lib.mtl\n" + kFourOfEach);
    EXPECT_STREQ(gMtlLibName, "maps/sub/lib.mtl");
    EXPECT_STREQ(OnlyMaterial(), "Beside");

    // The absolute name has no match beside the OBJ file and is found as written. Naming it twice
    // must give the same result as once.
    const std::string absolute = dir_.write("elsewhere/abs.mtl", MaterialNamed("Absolute"));
    mesh = LoadText("mtllib " + absolute + "\nmtllib " + absolute + "\n");
    EXPECT_STREQ(gMtlLibName, absolute.c_str());
    EXPECT_STREQ(OnlyMaterial(), "Absolute");
}

TEST_F(ObjParser, FallbackLibraryNames)
{
    dir_.write("first.mtl", MaterialNamed("Plain"));
    dir_.write("second_obj.mtl", MaterialNamed("Underscored"));
    dir_.write("second.mtl", MaterialNamed("Plain"));
    dir_.write("third.mtl", "# no materials at all\n");
    dir_.write("third_obj.mtl", MaterialNamed("NeverTried"));

    MeshPtr mesh = LoadText(kFourOfEach, "first.obj");
    EXPECT_STREQ(OnlyMaterial(), "Plain");
    // Both fallbacks exist here, and the _obj one is tried first.
    mesh = LoadText(kFourOfEach, "second.obj");
    EXPECT_STREQ(OnlyMaterial(), "Underscored");
    // A library that opens counts as found, even without materials.
    mesh = LoadText("mtllib third.mtl\n", "third.obj");
    ASSERT_NE(gMaterials, nullptr);
    EXPECT_EQ(gMaterials[0], nullptr);
    // The named library is missing, which leads on to the fallbacks just as naming none does.
    mesh = LoadText("mtllib missing.mtl\n", "second.obj");
    EXPECT_STREQ(OnlyMaterial(), "Underscored");
    mesh = LoadText(kFourOfEach, "nothing.obj");
    EXPECT_EQ(gMaterials, nullptr);
}

TEST_F(ObjParser, ShortAndOverlongNamesSkipTheFallbacks)
{
    // Four characters or fewer: neither fallback ("_bcd.mtl", ".mtl") is tried.
    char previous[4096];
    // The length that counts is that of the name as passed, so a bare name of four characters is
    // needed, and that means working inside the folder.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir_.folder().c_str()), 0);
    dir_.write("abcd", kFourOfEach);
    dir_.write("_bcd.mtl", MaterialNamed("Short"));
    dir_.write(".mtl", MaterialNamed("Short"));
    MeshPtr mesh(LoadOBJ("abcd"));
    EXPECT_EQ(gMaterials, nullptr);
    dir_.write("abcde", kFourOfEach);
    // The fallback puts _ in place of the fourth character from the end and adds .mtl: abcde gives
    // a_cde.mtl, as second.obj gives second_obj.mtl.
    dir_.write("a_cde.mtl", MaterialNamed("Five"));
    // Emptied first because the reset below evaluates LoadOBJ before it disposes the old mesh.
    mesh.reset();
    mesh.reset(LoadOBJ("abcde"));
    EXPECT_STREQ(OnlyMaterial(), "Five");
    // Back before the temporary folder is removed, as the tests that follow in this process share
    // the working directory.
    ASSERT_EQ(chdir(previous), 0);

    // A name whose fallbacks do not fit 255 bytes is loaded without them.
    const size_t used = dir_.folder().size();
    // Folder, slash and stem come to 251 characters, so the fallback names have 255 and 259. With
    // its closing NUL the shorter takes 256 bytes. A folder of 250 or more needs just one letter.
    const std::string stem(used < 250 ? 250 - used : 1, 'n');
    dir_.write(stem + "_obj.mtl", MaterialNamed("TooLong"));
    dir_.write(stem + ".mtl", MaterialNamed("TooLong"));
    mesh = LoadText(kFourOfEach, stem + ".obj");
    EXPECT_EQ(mesh->vertexCount, 4);
    EXPECT_EQ(gMaterials, nullptr);
}

// A read that fails (EIO from /proc/self/mem) ends the load as a file that
// cannot be opened does, saying why in each pass; a material library that
// cannot be read is missing, so the fallback name is tried.
TEST_F(ObjParser, ReadErrorsEndTheLoadWithTheirReason)
{
    // A regular file by type, so it opens; the read fails at offset 0, where nothing is mapped in
    // the process.
    const std::string kMem = "/proc/self/mem";
    MeshPtr mesh;
    const std::string err = CapturedStderr([&] { mesh.reset(LoadOBJ(kMem.c_str())); });
    EXPECT_EQ(CountOf(err, "File \"" + kMem + "\" could not be read: " + strerror(EIO) + "\n"), 2) << err;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 0);
    EXPECT_EQ(mesh->coordCount, 0);
    EXPECT_EQ(mesh->groupCount, 0);
    EXPECT_EQ(gMaterials, nullptr);

    mesh = LoadText("mtllib /proc/self/mem\n" + kFourOfEach, "unread.obj");
    EXPECT_EQ(mesh->vertexCount, 4);
    EXPECT_EQ(gMaterials, nullptr);
    dir_.write("unread.mtl", MaterialNamed("Fallback"));
    mesh = LoadText("mtllib /proc/self/mem\n" + kFourOfEach, "unread.obj");
    ASSERT_NE(gMaterials, nullptr);
    ASSERT_NE(gMaterials[0], nullptr);
    EXPECT_STREQ(gMaterials[0]->newmtl, "Fallback");
}
