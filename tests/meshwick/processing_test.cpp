// Triangulation, index ranges, generated normals, unification, splitting,
// centring and scaling.
#include <cmath>
#include <cstring>
#include <algorithm>
#include <limits>
#include <vector>

#include "support.h"

namespace {

class Processing : public MeshwickTest {
protected:
    // The triangle lists of an OBJ text.
    MeshPtr Triangles(const std::string &text)
    {
        MeshPtr mesh = LoadText(text);
        DecomposeToTriangles(mesh.get());
        return mesh;
    }
};

const std::string kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 1.5 0\n";

// A cube of 8 positions and 6 quads, counter-clockwise seen from outside.
std::string Cube(bool withNormals)
{
    std::string text = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n";
    if (withNormals)
        text += "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n";
    const char *faces[6] = {"1 4 3 2", "5 6 7 8", "1 2 6 5", "4 8 7 3", "1 5 8 4", "2 3 7 6"};
    for (int f = 0; f < 6; ++f) {
        text += "f";
        int corner[4];
        sscanf(faces[f], "%d %d %d %d", &corner[0], &corner[1], &corner[2], &corner[3]);
        for (int c : corner)
            text += " " + std::to_string(c) + (withNormals ? "//" + std::to_string(f + 1) : "");
        text += "\n";
    }
    return text;
}

float Length(vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

TEST_F(Processing, PolygonsBecomeFans)
{
    const struct {
        const char *name;
        std::string faces;
        std::vector<int> triangles;
    } cases[] = {
        {"triangle", "f 1 2 3\n", {0, 1, 2}},
        {"quad", "f 1 2 3 4\n", {0, 1, 2, 0, 2, 3}},
        {"pentagon", "f 1 2 3 5 4\n", {0, 1, 2, 0, 2, 4, 0, 4, 3}},
        {"two references", "f 1 2\n", {}},
        {"lone keyword between faces", "f 1 2 3\nf\nf 2 3 4\n", {0, 1, 2, 1, 2, 3}},
        // Triangles are written over the polygon list when they fit, else into a new list.
        {"quad after two triangles", "f 1 2 3\nf 2 3 4\nf 1 2 3 4\n", {0, 1, 2, 1, 2, 3, 0, 1, 2, 0, 2, 3}},
        {"quad after one triangle", "f 1 2 3\nf 1 2 3 4\n", {0, 1, 2, 0, 1, 2, 0, 2, 3}},
        {"polygons and triangles with a bad position",
         "f 1 2 9\nf 1 2 3 4 5\nf 5 1 2\n",
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 4, 0, 1}},
        // Lists that grow are written over themselves from the back, unless a triangle is left out.
        {"quads, pentagon and triangle",
         "f 1 2 3 4\nf 4 3 2 1\nf 1 2 3 5 4\nf 2 3 4\n",
         {0, 1, 2, 0, 2, 3, 3, 2, 1, 3, 1, 0, 0, 1, 2, 0, 2, 4, 0, 4, 3, 1, 2, 3}},
        {"quads with a bad position in the second", "f 1 2 3 4\nf 1 2 3 9\n", {0, 1, 2, 0, 2, 3, 0, 1, 2}},
    };
    for (const auto &c : cases) {
        MeshPtr mesh = Triangles(kSquare + c.faces);
        EXPECT_EQ(ListOf(mesh->coordIndex, mesh->coordCount), c.triangles) << c.name;
    }
    MeshPtr mesh = Triangles(kSquare + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1 4/1/1\n");
    EXPECT_EQ(ListOf(mesh->textureIndex, mesh->coordCount), std::vector<int>(6, 0));
    EXPECT_EQ(ListOf(mesh->normalsIndex, mesh->coordCount), std::vector<int>(6, 0));
    // The texture and normal lists follow the positions, also when written in place.
    CapturedStderr([&] {
        mesh = Triangles(kSquare + "vt 0 0\nvt 1 1\nvn 0 0 1\nvn 1 0 0\n"
                                   "f 1/1/1 2/2/2 3/9/1\nf 1/1/1 2/1/1 9/1/1\nf 2/2/2 3/1/1 4/2/3\n");
    });
    EXPECT_EQ(ListOf(mesh->coordIndex, mesh->coordCount), (std::vector<int>{0, 1, 2, 1, 2, 3}));
    EXPECT_EQ(ListOf(mesh->textureIndex, mesh->coordCount), (std::vector<int>{0, 1, -1, 1, 0, 1}));
    EXPECT_EQ(ListOf(mesh->normalsIndex, mesh->coordCount), (std::vector<int>{0, 1, 0, 1, 0, -1}));
    // And when written from the back.
    CapturedStderr([&] {
        mesh = Triangles(kSquare + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/9/1 3/1/9 4/1/1\nf 4/1/1 3/1/1 2/1/1 1/1/1\n");
    });
    EXPECT_EQ(ListOf(mesh->coordIndex, mesh->coordCount), (std::vector<int>{0, 1, 2, 0, 2, 3, 3, 2, 1, 3, 1, 0}));
    EXPECT_EQ(ListOf(mesh->textureIndex, mesh->coordCount), (std::vector<int>{0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ListOf(mesh->normalsIndex, mesh->coordCount), (std::vector<int>{0, 0, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0}));
}

// On threads each stretch of polygons is planned on its own and the plans are
// added up: the fans are those of one thread, whether the whole fits in place
// where a stretch alone does not (triangles, then quads), fits from the back
// (quads, then triangles) or fits neither way (a few triangles, then quads).
TEST_F(Processing, PolygonsBecomeTheSameFansOnThreads)
{
    const auto repeated = [](const std::string &face, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += face;
        return text;
    };
    const std::string texts[] = {
        repeated("f 1/1/1 2/2/2 3/1/2\n", 12) + repeated("f 1/1/1 2/2/2 3/1/2 4/2/1\n", 6),
        repeated("f 4/1/1 3/2/2 2/1/2 1/2/1\n", 8) + repeated("f 5/1/1 2/2/2 3/1/2\n", 8),
        repeated("f 1/2/1 2/2/2 3/1/2\n", 2) + repeated("f 2/2/2 3/1/2 5/1/1 1/2/1\n", 12),
        repeated("f 1/1/1 2/2/2 3/1/2 4/2/1 5/1/1\n", 5) + "f 1 2 9\n" + repeated("f 1/1/1 2/2/2 3/1/2\n", 5),
    };
    const auto lists = [&](const std::string &text, int threads) {
        setenv("MESHWICK_THREADS", std::to_string(threads).c_str(), 1);
        gThreadedReferences = 1;
        MeshPtr mesh;
        CapturedStderr([&] { mesh = Triangles(kSquare + "vt 0 0\nvt 1 1\nvn 0 0 1\nvn 1 0 0\n" + text); });
        unsetenv("MESHWICK_THREADS");
        gThreadedReferences = 1 << 18;
        return std::vector<std::vector<int>>{ListOf(mesh->coordIndex, mesh->coordCount),
                                             ListOf(mesh->textureIndex, mesh->coordCount),
                                             ListOf(mesh->normalsIndex, mesh->coordCount)};
    };
    for (const std::string &text : texts) {
        const auto one = lists(text, 1);
        for (int threads : {2, 3, 5})
            EXPECT_EQ(lists(text, threads), one) << threads << " threads, the faces beginning " << text.substr(0, 30);
    }
}

// Indices outside their arrays never reach an array: a triangle with such a
// position is left out, such a normal or texture index reads as zero, and one
// line per load says how many references were out of range.
TEST_F(Processing, OutOfRangeIndicesAreLeftOutAndReported)
{
    const struct {
        const char *name;
        std::string text;
        int references;  // out of range
        int indices;     // left in the model
    } cases[] = {
        {"position past the end", kSquare + "f 1 2 3\nf 1 2 9\n", 1, 3},
        {"huge position", kSquare + "f 1 2 99999999999\nf 1 2 3 4\n", 1, 6},
        {"relative index in a file counting from 0", kSquare + "f 0 1 2\nf -1 -2 -3\n", 1, 3},
        {"faces without positions", "f 1 2 3\n", 3, 0},
        {"texture index past the end", kSquare + "vt 0.5 0.5\nf 1/1 2/1 3/2\n", 1, 3},
        {"normal indices without normals", kSquare + "f 1//1 2//1 3//1\n", 3, 3},
        {"in a quad only the bad fan triangle goes", kSquare + "f 1 2 3 9\n", 1, 3},
    };
    for (const auto &c : cases) {
        ModelPtr model;
        const std::string err = CapturedStderr([&] { model = ModelOfText(c.text); });
        if (c.references > 0) {
            EXPECT_EQ(err, "File \"" + dir_.folder() + "/model.obj\": " + std::to_string(c.references) +
                               " vertex references out of range\n")
                << c.name;
        }
        EXPECT_EQ(model->numIndices, c.indices) << c.name;
        for (int i = 0; i < model->numIndices; ++i)
            EXPECT_LT(model->indexArray[i], static_cast<GLuint>(model->numVertices)) << c.name;
    }
    ModelPtr model = ModelOfText(kSquare + "vt 0.5 0.5\nf 1/1 2/1 3/7\n");
    ASSERT_EQ(model->numVertices, 3);
    EXPECT_EQ(model->texCoordArray[1].x, 0.5f);
    EXPECT_EQ(model->texCoordArray[2].x, 0.0f);
    EXPECT_EQ(model->texCoordArray[2].y, 0.0f);
}

TEST_F(Processing, GeneratedNormalOfOneTriangle)
{
    ModelPtr model = ModelOfText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_EQ(model->numVertices, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model->normalArray[i].x, 0.0f);
        EXPECT_EQ(model->normalArray[i].y, 0.0f);
        EXPECT_FLOAT_EQ(model->normalArray[i].z, 1.0f);
    }
}

// A triangle of one point adds nothing; a position used only by it keeps a zero normal.
TEST_F(Processing, DegenerateTrianglesAreTolerated)
{
    MeshPtr mesh = Triangles("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nv 0 0 0\n"
                             "f 1 2 3\nf 4 4 4\nf 1 5 2\n");
    GenerateNormals(mesh.get());
    ASSERT_EQ(mesh->normalsCount, 5);
    const vec3 alone = mesh->vertexNormals[3];
    EXPECT_EQ(alone.x, 0.0f);
    EXPECT_EQ(alone.y, 0.0f);
    EXPECT_EQ(alone.z, 0.0f);
    for (int i : {0, 1, 2}) {
        EXPECT_FALSE(std::isnan(mesh->vertexNormals[i].z)) << i;
        EXPECT_NEAR(Length(mesh->vertexNormals[i]), 1.0f, 1e-6) << i;
    }
}

// The normal of every position worked out step by step as the loader is to
// take them, in the variant's precision, each sum left to right: the loader's
// results must be these bits exactly, however its vector arithmetic is built.
namespace {

#if MESHWICK_PROGRAM_VARIANT
typedef float RootReal;
#else
typedef double RootReal;
#endif

struct Steps {
    static float Dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static vec3 Sub(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static float EdgeLength(float squared)
    {
        return squared >= 1e-6 ? static_cast<float>(std::sqrt(static_cast<RootReal>(squared))) : 0.001f;
    }
    static float Angle(float cosine)
    {
        if (cosine >= 1)
            return 0.0f;
        if (cosine <= -1)
            return static_cast<float>(3.141592653589793);
        return static_cast<float>(std::acos(static_cast<RootReal>(cosine)));
    }
    static std::vector<vec3> Normals(const Mesh *mesh)
    {
        std::vector<vec3> sums(mesh->vertexCount, vec3{0, 0, 0});
        for (int t = 0; t + 2 < mesh->coordCount; t += 3) {
            const int i[3] = {mesh->coordIndex[t], mesh->coordIndex[t + 1], mesh->coordIndex[t + 2]};
            const vec3 p0 = mesh->vertices[i[0]], p1 = mesh->vertices[i[1]], p2 = mesh->vertices[i[2]];
            const vec3 v0 = Sub(p1, p0), v1 = Sub(p2, p0), v2 = Sub(p2, p1);
            const float l0 = EdgeLength(Dot(v0, v0)), l1 = EdgeLength(Dot(v1, v1)), l2 = EdgeLength(Dot(v2, v2));
            const float angle[3] = {Angle(Dot(v0, v1) / (l0 * l1)), Angle(-Dot(v0, v2) / (l0 * l2)),
                                    Angle(Dot(v1, v2) / (l1 * l2))};
            const vec3 n = {v0.y * v1.z - v0.z * v1.y, v0.z * v1.x - v0.x * v1.z, v0.x * v1.y - v0.y * v1.x};
            for (int k = 0; k < 3; ++k) {
                vec3 &sum = sums[i[k]];
                sum = {sum.x + n.x * angle[k], sum.y + n.y * angle[k], sum.z + n.z * angle[k]};
            }
        }
        for (vec3 &n : sums) {
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            if (length > 0.01) {
                const float scale = 1 / length;
                n = {n.x * scale, n.y * scale, n.z * scale};
            }
        }
        return sums;
    }
};

bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// An uneven 7 x 5 grid of quads, a triangle of one point, and one with an
// edge shorter than 0.001; its references of the form "a" or "a/a".
std::string UnevenGrid(const std::string &form = "a")
{
    std::string text;
    unsigned seed = 12345;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            seed = seed * 1103515245u + 12345u;
            const float jitter = static_cast<float>((seed >> 8) % 1000) / 3000.0f;
            text += "v " + std::to_string(x * 0.7 + jitter) + " " + std::to_string(y * 1.3 - jitter) + " " +
                    std::to_string(std::sin(x * 0.9 + y) * 0.6 + jitter) + "\n";
            text += form == "a" ? "" : "vt " + std::to_string(x * 0.1) + " " + std::to_string(jitter) + "\n";
        }
    text += "v 3 3 3\nv 3.0001 3 3\n";
    text += form == "a" ? "" : "vt 0 0\nvt 1 1\n";
    const auto reference = [&](int a) {
        return " " + std::to_string(a) + (form == "a" ? "" : "/" + std::to_string(a));
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const int a = y * 8 + x + 1;
            text += "f" + reference(a) + reference(a + 1) + reference(a + 9) + reference(a + 8) + "\n";
        }
    return text + "f" + reference(49) + reference(49) + reference(49) + "\nf" + reference(49) + reference(50) +
           reference(1) + "\n";
}

TEST_F(Processing, GeneratedNormalsAreTheWrittenStepsBitForBit)
{
    const std::string text = UnevenGrid();
    MeshPtr mesh = Triangles(text);
    ASSERT_EQ(mesh->coordCount, (7 * 5 * 2 + 2) * 3);
    const std::vector<vec3> expected = Steps::Normals(mesh.get());
    GenerateNormals(mesh.get());
    ASSERT_EQ(mesh->normalsCount, static_cast<int>(expected.size()));
    for (int i = 0; i < mesh->normalsCount; ++i) {
        const vec3 got = mesh->vertexNormals[i];
        EXPECT_TRUE(SameBits(got.x, expected[i].x) && SameBits(got.y, expected[i].y) && SameBits(got.z, expected[i].z))
            << "normal " << i << ": (" << got.x << ", " << got.y << ", " << got.z << ") against (" << expected[i].x
            << ", " << expected[i].y << ", " << expected[i].z << ")";
    }
}

// LoadModel makes the normals of a mesh without normals or texture
// coordinates of its own in the model, in vertex order: the model is the
// one that the mesh's generated normals, carried to its vertices, make, bit
// for bit, on one thread and on several. Also with texture coordinates that
// follow the positions, positions first used out of order, a seam of texture
// coordinates (its positions two vertices each: the mesh's way), and sums that
// overflow where the largest coordinate is a position no face uses (the
// sums are made again at the scale of every position).
TEST_F(Processing, NormalsMadeInTheModelAreTheMeshsCarriedToItsVertices)
{
    const std::string cases[] = {
        UnevenGrid(),
        UnevenGrid("a/a"),
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0.5\nv 2 2 2\nf 5 3 1\nf 4 2 3 1\nf 3 5 4\n",
        "v 0 0 0\nv 1 0 0\nv 1 1 0.5\nv 0 1 1\nvt 0 0\nvt 1 1\nf 1/1 2/1 3/1\nf 1/2 3/2 4/2\n",
        "v 0 0 0\nv 3e30 0 0\nv 0 2e30 1e30\nv 1e30 1e30 -1e30\nv 3e38 0 0\nv 1e-20 3e-20 0\nv 2e-20 1e-20 1e-20\n"
        "f 1 2 3\nf 1 3 4\nf 2 4 3\nf 1 6 7\nf 6 2 7\n",
    };
    for (const std::string &text : cases)
        for (int threads : {1, 3}) {
            setenv("MESHWICK_THREADS", std::to_string(threads).c_str(), 1);
            gThreadedReferences = 1;
            MeshPtr mesh = Triangles(text);
            GenerateNormals(mesh.get());
            ModelPtr expected(GenerateModel(mesh.get()));
            ModelPtr model = ModelOfText(text);
            unsetenv("MESHWICK_THREADS");
            gThreadedReferences = 1 << 18;
            const std::string what = std::to_string(threads) + " threads, the file beginning " + text.substr(0, 30);
            ASSERT_EQ(model->numVertices, expected->numVertices) << what;
            ASSERT_EQ(model->numIndices, expected->numIndices) << what;
            const size_t vertices = static_cast<size_t>(model->numVertices) + 1;  // and the zero after them
            EXPECT_EQ(memcmp(model->normalArray, expected->normalArray, vertices * sizeof(vec3)), 0) << what;
            EXPECT_EQ(memcmp(model->vertexArray, expected->vertexArray, vertices * sizeof(vec3)), 0) << what;
            EXPECT_EQ(model->texCoordArray == nullptr, expected->texCoordArray == nullptr) << what;
            if (model->texCoordArray != nullptr && expected->texCoordArray != nullptr) {
                EXPECT_EQ(memcmp(model->texCoordArray, expected->texCoordArray, vertices * sizeof(vec2)), 0) << what;
            }
            EXPECT_EQ(memcmp(model->indexArray, expected->indexArray, model->numIndices * sizeof(GLuint)), 0) << what;
        }
}

// Cosines of every kind, 4n + 3 of them so that each form's lanes leave a
// tail: a spread over [-1, 1], both zeros, the ends and just inside them, the
// smallest floats, beyond the ends, NaN, and four whose angle lies so near a
// float's rounding boundary that an arc cosine good to 2^-42 rounds it the
// other way (about 0, towards -1 and towards +1).
std::vector<float> CornerCosines()
{
    std::vector<float> cosines = {0.0f,
                                  -0.0f,
                                  1.0f,
                                  -1.0f,
                                  std::nextafter(1.0f, 0.0f),
                                  std::nextafter(-1.0f, 0.0f),
                                  0.5f,
                                  -0.5f,
                                  std::nextafter(0.5f, 1.0f),
                                  std::numeric_limits<float>::denorm_min(),
                                  -std::numeric_limits<float>::min(),
                                  1.5f,
                                  -2.0f,
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(),
                                  -0x1.591f7ep-2f,
                                  -0x1.16bd6p-1f,
                                  0x1.222b1ap-1f,
                                  0x1.3fa9cep-1f};
    for (int k = -2000; k <= 2000; ++k)
        cosines.push_back(static_cast<float>(k) / 2000.0f + 0.000123f);
    while (cosines.size() % 4 != 3)
        cosines.push_back(0.25f);
    return cosines;
}

TEST_F(Processing, CornerAnglesAreTheWrittenStepsBitForBit)
{
    const std::vector<float> cosines = CornerCosines();
    std::vector<float> angles(cosines.size());
    const int count = static_cast<int>(cosines.size());
    const auto expectSteps = [&](const char *form) {
        for (size_t i = 0; i < cosines.size(); ++i)
            EXPECT_TRUE(SameBits(angles[i], Steps::Angle(cosines[i])))
                << form << ": the angle of " << cosines[i] << " is " << angles[i] << ", not "
                << Steps::Angle(cosines[i]);
    };
    CornerAngles(cosines.data(), angles.data(), count);
    expectSteps("CornerAngles");
#if !MESHWICK_PROGRAM_VARIANT
    std::fill(angles.begin(), angles.end(), -1.0f);
    DoubleArcCosinesInPairs(cosines.data(), angles.data(), count);
    expectSteps("two at a time");
    std::fill(angles.begin(), angles.end(), -1.0f);
    if (DoubleArcCosinesInFours(cosines.data(), angles.data(), count))
        expectSteps("four at a time");
    std::fill(angles.begin(), angles.end(), -1.0f);
    if (DoubleArcCosinesInEights(cosines.data(), angles.data(), count))
        expectSteps("eight at a time");
#endif
}

TEST_F(Processing, ExistingNormalsAreKept)
{
    MeshPtr mesh = Triangles("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0.6 0 0.8\nf 1//1 2//1 3//1\n");
    vec3 *before = mesh->vertexNormals;
    GenerateNormals(mesh.get());
    EXPECT_EQ(mesh->vertexNormals, before);
    EXPECT_EQ(mesh->normalsCount, 1);
    EXPECT_EQ(mesh->vertexNormals[0].x, 0.6f);
}

TEST_F(Processing, CubeUnifiesByIndexCombination)
{
    ModelPtr faceted = ModelOfText(Cube(true));
    EXPECT_EQ(faceted->numVertices, 24);
    EXPECT_EQ(faceted->numIndices, 36);

    ModelPtr smooth = ModelOfText(Cube(false));
    EXPECT_EQ(smooth->numVertices, 8);
    EXPECT_EQ(smooth->numIndices, 36);
    // Generated normals are unit length and point out of the cube, along its diagonals.
    for (int i = 0; i < smooth->numVertices; ++i) {
        const vec3 p = smooth->vertexArray[i], n = smooth->normalArray[i];
        EXPECT_NEAR(Length(n), 1.0f, 1e-6) << i;
        EXPECT_NEAR(n.x * p.x + n.y * p.y + n.z * p.z, std::sqrt(3.0f), 1e-5) << i;
    }
}

TEST_F(Processing, VerticesAreNumberedInOrderOfFirstUse)
{
    const std::string square = kSquare + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 0.5\nvn 0 0 1\n";
    ModelPtr shared = ModelOfText(square + "f 3/3/1 1/1/1 2/2/1\nf 1/1/1 3/3/1 4/4/1\n");
    EXPECT_EQ(shared->numVertices, 4);
    EXPECT_EQ(std::vector<GLuint>(shared->indexArray, shared->indexArray + 6), (std::vector<GLuint>{0, 1, 2, 1, 0, 3}));
    EXPECT_EQ(shared->vertexArray[0].x, 1.0f);  // position 3 came first
    EXPECT_EQ(shared->vertexArray[0].y, 1.0f);

    ModelPtr seam = ModelOfText(square + "f 1/1/1 2/2/1 3/3/1\nf 1/5/1 3/3/1 4/4/1\n");
    EXPECT_EQ(seam->numVertices, 5);
    EXPECT_EQ(seam->texCoordArray[3].x, 0.5f);
}

// A position's own combination (its normal and texture coordinate of the same
// index, as "f 1/1/1" and generated normals give) is taken from the head of
// its list without a look at the list; the position's other combinations
// come before and after it here, with normals alone and with both.
TEST_F(Processing, OwnCombinationsAndOthersOfAPositionUnifyInEitherOrder)
{
    // Each corner: its position, then the index of its normal (and texture coordinate).
    const char *faces[4][3] = {{"12", "22", "33"}, {"11", "23", "33"}, {"11", "22", "31"}, {"12", "23", "33"}};
    for (bool withTexture : {false, true}) {
        std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 1 0 0\nvn 0 1 0\nvn 0 0 1\nvt 0 0\nvt 0 1\nvt 0 2\n";
        for (const auto &face : faces) {
            text += "f";
            for (const char *corner : face) {
                const std::string position(1, corner[0]), other(1, corner[1]);
                text += " " + position + "/" + (withTexture ? other : "") + "/" + other;
            }
            text += "\n";
        }
        SCOPED_TRACE(text);
        ModelPtr model = ModelOfText(text);
        ASSERT_EQ(model->numVertices, 6);
        EXPECT_EQ(std::vector<GLuint>(model->indexArray, model->indexArray + 12),
                  (std::vector<GLuint>{0, 1, 2, 3, 4, 2, 3, 1, 5, 0, 4, 2}));
        const float positionX[6] = {0, 1, 0, 0, 1, 0}, normalZ[6] = {0, 0, 1, 0, 1, 0}, normalX[6] = {0, 0, 0, 1, 0, 1};
        const float textureY[6] = {1, 1, 2, 0, 2, 0};
        for (int v = 0; v < 6; ++v) {
            EXPECT_EQ(model->vertexArray[v].x, positionX[v]) << v;
            EXPECT_EQ(model->normalArray[v].z, normalZ[v]) << v;
            EXPECT_EQ(model->normalArray[v].x, normalX[v]) << v;
            if (withTexture) {
                EXPECT_EQ(model->texCoordArray[v].y, textureY[v]) << v;
            }
        }
    }
    // The normal of a position's index alone does not make its own combination.
    ModelPtr model =
        ModelOfText("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nvt 0 1\nf 1/2/1 2/2/1 3/2/1\nf 1/1/1 2/2/1 3/2/1\n");
    EXPECT_EQ(model->numVertices, 4);
    EXPECT_EQ(std::vector<GLuint>(model->indexArray, model->indexArray + 6), (std::vector<GLuint>{0, 1, 2, 3, 1, 2}));
}

// Elements the faces never index read as zero instead of being taken from
// outside their arrays.
TEST_F(Processing, ElementsWithoutIndicesReadAsZero)
{
    ModelPtr model = ModelOfText("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvt 0.5 0.5\nf 1 2 3\n");
    ASSERT_EQ(model->numVertices, 3);
    ASSERT_NE(model->normalArray, nullptr);
    ASSERT_NE(model->texCoordArray, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model->normalArray[i].z, 0.0f);
        EXPECT_EQ(model->texCoordArray[i].x, 0.0f);
    }
}

TEST_F(Processing, SplitGivesOneMeshPerGroup)
{
    MeshPtr mesh = LoadText("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\n"
                            "usemtl Left\nf 1/1 2/1 3/2\nusemtl Right\nf 3/2 4/2 1/1 2/2\n");
    Mesh **parts = SplitToMeshes(mesh.get());
    ASSERT_NE(parts, nullptr);
    ASSERT_NE(parts[0], nullptr);
    ASSERT_NE(parts[1], nullptr);
    EXPECT_EQ(parts[2], nullptr);
    EXPECT_STREQ(parts[0]->materialName, "Left");
    EXPECT_STREQ(parts[1]->materialName, "Right");
    EXPECT_EQ(gMtlNameList[0], nullptr);  // moved, not copied

    EXPECT_EQ(parts[0]->vertexCount, 3);
    EXPECT_EQ(ListOf(parts[0]->coordIndex, parts[0]->coordCount), (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(ListOf(parts[0]->textureIndex, parts[0]->coordCount), (std::vector<int>{0, 0, 1, -1}));
    EXPECT_EQ(parts[1]->vertexCount, 4);
    EXPECT_EQ(ListOf(parts[1]->coordIndex, parts[1]->coordCount), (std::vector<int>{0, 1, 2, 3, -1}));
    EXPECT_EQ(ListOf(parts[1]->textureIndex, parts[1]->coordCount), (std::vector<int>{0, 0, 1, 0, -1}));
    EXPECT_EQ(parts[1]->texCount, 2);
    EXPECT_EQ(parts[1]->textureCoords[1].x, 0.0f);  // vt 1 came second in this group
    EXPECT_EQ(parts[1]->vertices[0].x, 1.0f);       // position 3 came first
    EXPECT_EQ(parts[1]->vertices[0].y, 1.0f);
    EXPECT_EQ(parts[0]->groupCount, 0);
    for (int i = 0; parts[i] != nullptr; ++i)
        DisposeMesh(parts[i]);
    free(parts);
}

TEST_F(Processing, SplitKeepsOutOfRangeIndicesOutOfRange)
{
    MeshPtr mesh;
    CapturedStderr([&] { mesh = LoadText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 7\n"); });
    Mesh **parts = SplitToMeshes(mesh.get());
    ASSERT_NE(parts, nullptr);
    DecomposeToTriangles(parts[0]);
    EXPECT_EQ(ListOf(parts[0]->coordIndex, parts[0]->coordCount), (std::vector<int>{0, 1, 2}));
    DisposeMesh(parts[0]);
    free(parts);
}

TEST_F(Processing, SplitRefusesMeshesWithoutPositions)
{
    MeshPtr empty = LoadText("f 1 2 3\n");
    for (Mesh *refused : {static_cast<Mesh *>(nullptr), empty.get()}) {
        Mesh **parts = reinterpret_cast<Mesh **>(1);
        const std::string out = CapturedStdout([&] { parts = SplitToMeshes(refused); });
        EXPECT_EQ(out, "Illegal mesh!\n");
        EXPECT_EQ(parts, nullptr);
    }
}

TEST(Transform, CenterAndScaleMoveOnlyPositions)
{
    vec3 positions[2], normals[2];
    positions[0].x = 2;
    positions[0].y = 0;
    positions[0].z = -3;
    positions[1].x = 4;
    positions[1].y = 1;
    positions[1].z = -1;
    normals[0].x = normals[1].x = 1;
    normals[0].y = normals[1].y = normals[0].z = normals[1].z = 0;
    Model model;
    memset(static_cast<void *>(&model), 0, sizeof model);
    model.vertexArray = positions;
    model.normalArray = normals;
    model.numVertices = 2;
    CenterModel(&model);
    EXPECT_EQ(positions[0].x, -1.0f);
    EXPECT_EQ(positions[0].y, -0.5f);
    EXPECT_EQ(positions[0].z, -1.0f);
    EXPECT_EQ(positions[1].x, 1.0f);
    EXPECT_EQ(positions[1].y, 0.5f);
    EXPECT_EQ(positions[1].z, 1.0f);
    ScaleModel(&model, 2, 2, 2);
    EXPECT_EQ(positions[0].x, -2.0f);
    EXPECT_EQ(positions[1].z, 2.0f);
    ScaleModel(&model, 1, -3, 0.5f);
    EXPECT_EQ(positions[1].y, -3.0f);
    EXPECT_EQ(positions[1].z, 1.0f);
    EXPECT_EQ(normals[0].x, 1.0f);
    CenterModel(nullptr);
    ScaleModel(nullptr, 1, 1, 1);
}

namespace {

// The unit normal of the triangle p0 p1 p2 worked out in double precision.
vec3 UnitNormalInDouble(const double p[3][3])
{
    const double a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {static_cast<float>(n[0] / length), static_cast<float>(n[1] / length), static_cast<float>(n[2] / length)};
}

}  // namespace

// Coordinates whose products overflow a float still give the triangle's
// direction; a huge triangle without one (collinear corners) gives zero; and
// a triangle of ordinary size beside them keeps the bits it has on its own.
TEST_F(Processing, HugeCoordinatesGiveFiniteNormals)
{
    const double kTilted[3][3] = {{3e38, 3e38, 3e38}, {-3e38, 3e38, -3e38}, {3e38, -3e38, 0}};
    const double kFlatOnZ[3][3] = {{-2e38, -2e38, 1}, {2e38, -2e38, 1}, {-2e38, 2e38, 1}};
    const double kEdgeToEdge[3][3] = {{-3e38, 0, 0}, {3e38, 0, 0}, {0, 0, 0}};
    const std::string kSmall = "v 0.1 0.2 0.3\nv 1.3 0.1 -0.2\nv 0.4 1.1 0.6\n";
    const struct {
        const char *name;
        const double (*corners)[3];
        bool hasDirection;
    } kCases[] = {{"tilted", kTilted, true}, {"flat on z", kFlatOnZ, true}, {"collinear", kEdgeToEdge, false}};
    MeshPtr alone = Triangles(kSmall + "f 1 2 3\n");
    GenerateNormals(alone.get());
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int k = 0; k < 3; ++k) {
            char line[128];
            snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", c.corners[k][0], c.corners[k][1], c.corners[k][2]);
            text += line;
        }
        MeshPtr mesh = Triangles(text + kSmall + "f 1 2 3\nf 4 5 6\n");
        GenerateNormals(mesh.get());
        ASSERT_EQ(mesh->normalsCount, 6);
        const vec3 expected = c.hasDirection ? UnitNormalInDouble(c.corners) : vec3{0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const vec3 n = mesh->vertexNormals[i];
            EXPECT_NEAR(n.x, expected.x, 1e-6) << "corner " << i;
            EXPECT_NEAR(n.y, expected.y, 1e-6) << "corner " << i;
            EXPECT_NEAR(n.z, expected.z, 1e-6) << "corner " << i;
        }
        for (int i = 0; i < 3; ++i) {
            const vec3 got = mesh->vertexNormals[3 + i], own = alone->vertexNormals[i];
            EXPECT_TRUE(SameBits(got.x, own.x) && SameBits(got.y, own.y) && SameBits(got.z, own.z)) << "small " << i;
        }
    }
}
