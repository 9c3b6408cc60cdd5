// MTL libraries: the keyword table, opacity, maps, and which record a model takes.
#include <cstring>

#include "support.h"

namespace {

// Lets DisposeMtlList release the list; the default deleter would apply delete[] to the array and
// leave the records. The array form of unique_ptr gives list[i].
struct MtlListDeleter {
    void operator()(Mtl **list) const { DisposeMtlList(list); }
};
using MtlList = std::unique_ptr<Mtl *[], MtlListDeleter>;

// The comparison is exact, so text such as 0.1 must be read as the same float that the literal
// 0.1f gives.
void ExpectVec3(vec3 v, float x, float y, float z, const char *what)
{
    EXPECT_EQ(v.x, x) << what;
    EXPECT_EQ(v.y, y) << what;
    EXPECT_EQ(v.z, z) << what;
}

}  // namespace

TEST(MtlParser, ReadsTheKeywordTable)
{
    TempDir dir;
    const std::string path = dir.write("lib.mtl",
                                       "Kd 9 9 9\n"  // before any material: ignored
                                       "newmtl Earth\n"
                                       "\tKa 0.1 0.2 0.3\n\tKd 0.4 0.5 0.6\n\tKs 0.7 0.8 0.9\n\tKe 1 1.5 2\n"
                                       "\tNs 50\n\td 0.25\n\tillum 2\n"
                                       "\tmap_Ka ka.tga\n\tmap_Kd -s 2 2 1 maps/earth.tga\n"
                                       "\tmap_Ks ks.tga\n\tmap_Ke ke.tga\n\tmap_Ns ns.tga\n"
                                       "\tmap_d textures/alpha.tga\n\tmap_bump -bm 0.5 bump.tga\n"
                                       "newmtl Sea/Deep\n"
                                       "d 0.25\nTr 0.1\nillum\nbump sea_n.tga\n"
                                       "newmtl Plain\r\n");
    MtlList list(ParseMTL(path.c_str()));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[0], nullptr);
    ASSERT_NE(list[1], nullptr);
    ASSERT_NE(list[2], nullptr);
    EXPECT_EQ(list[3], nullptr);

    const Mtl &earth = *list[0];
    EXPECT_STREQ(earth.newmtl, "Earth");
    ExpectVec3(earth.Ka, 0.1f, 0.2f, 0.3f, "Ka");
    ExpectVec3(earth.Kd, 0.4f, 0.5f, 0.6f, "Kd");
    ExpectVec3(earth.Ks, 0.7f, 0.8f, 0.9f, "Ks");
    ExpectVec3(earth.Ke, 1.0f, 1.5f, 2.0f, "Ke");
    // The file says Ns 50 and names a map_Ns, yet both fields stay as if not given: the parser
    // does not take these two keywords.
    EXPECT_EQ(earth.Ns, 0.0f);
    EXPECT_EQ(earth.d, 0.25f);
    // d and Tr are kept as complements: d 0.25 sets Tr to 1 - 0.25.
    EXPECT_EQ(earth.Tr, 0.75f);
    EXPECT_EQ(earth.illum, 2);
    EXPECT_STREQ(earth.map_Ka, "ka.tga");
    EXPECT_STREQ(earth.map_Kd, "maps/earth.tga");  // the file name after the options, whole
    EXPECT_STREQ(earth.map_Ks, "ks.tga");
    EXPECT_STREQ(earth.map_Ke, "ke.tga");
    EXPECT_STREQ(earth.map_Ns, "");
    EXPECT_STREQ(earth.map_d, "textures/alpha.tga");
    EXPECT_STREQ(earth.map_bump, "bump.tga");
    EXPECT_EQ(earth.texidKd, 0);

    // The later of d and Tr wins: d 0.25 is replaced when Tr 0.1 sets d to 1 - 0.1. An illum
    // without a number reads as -1, and bump fills the same field as map_bump.
    const Mtl &sea = *list[1];
    EXPECT_STREQ(sea.newmtl, "Sea/Deep");
    EXPECT_FLOAT_EQ(sea.Tr, 0.1f);
    EXPECT_FLOAT_EQ(sea.d, 0.9f);
    EXPECT_EQ(sea.illum, -1);
    EXPECT_STREQ(sea.map_bump, "sea_n.tga");

    // The carriage return is not part of the name. With neither d nor Tr given both stay 0, a pair
    // that the complement rule does not give.
    const Mtl &plain = *list[2];
    EXPECT_STREQ(plain.newmtl, "Plain");
    EXPECT_EQ(plain.d, 0.0f);
    EXPECT_EQ(plain.Tr, 0.0f);
    ExpectVec3(plain.Kd, 0, 0, 0, "Plain Kd");
}

TEST(MtlParser, MissingAndEmptyLibraries)
{
    TempDir dir;
    // A file that cannot be opened gives null, one that opens without a material gives a list of
    // length 0. The OBJ loader's tests rely on the difference for its fallback names.
    EXPECT_EQ(ParseMTL((dir.folder() + "/absent.mtl").c_str()), nullptr);
    MtlList empty(ParseMTL(dir.write("empty.mtl", "Kd 1 1 1\n").c_str()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], nullptr);
}

namespace {

class Materials : public MeshwickTest {};

}  // namespace

// A group's model takes a copy of the last record of its material's name.
TEST_F(Materials, ModelOfAGroupCopiesTheLastRecordOfItsName)
{
    // Records 0 and 2 share the name, so the blue of the last one tells it from the red of the
    // first.
    dir_.write("lib.mtl", "newmtl Twice\nKd 1 0 0\nnewmtl Other\nKd 0 1 0\nnewmtl Twice\nKd 0 0 1\n");
    MeshPtr mesh = LoadText("mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Twice\nf 1 2 3\n");
    Mesh **parts = SplitToMeshes(mesh.get());
    ASSERT_NE(parts, nullptr);
    ASSERT_NE(parts[0], nullptr);
    DecomposeToTriangles(parts[0]);
    GenerateNormals(parts[0]);
    ModelPtr model(GenerateModel(parts[0]));
    ASSERT_NE(model->material, nullptr);
    EXPECT_STREQ(model->material->newmtl, "Twice");
    ExpectVec3(model->material->Kd, 0, 0, 1, "Kd");
    EXPECT_NE(model->material, gMaterials[2]);  // a copy, not the record
    DisposeMesh(parts[0]);
    free(parts);

    // The whole-file mesh has no material name: its model gets no material.
    ModelPtr whole = ModelOfText("mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Twice\nf 1 2 3\n");
    EXPECT_EQ(whole->material, nullptr);
    EXPECT_NE(gMaterials, nullptr);
}

// Each group of a model set takes the last record of its name, whatever the
// order of the groups and the records; a name the library lacks gives none.
TEST_F(Materials, EachGroupOfAModelSetTakesItsOwnMaterial)
{
    dir_.write("lib.mtl", "newmtl m0\nKd 0 0 1\nnewmtl m1\nKd 0 1 0\nnewmtl m2\nKd 1 0 0\nnewmtl m1\nKd 1 1 0\n");
    // The groups follow another order than the library, and m2 comes twice: matching goes by name,
    // and a record can serve more than one group.
    const struct {
        const char *group;
        const char *material;  // null: no material
        vec3 diffuse;
    } kGroups[] = {{"m2", "m2", {1, 0, 0}},
                   {"m1", "m1", {1, 1, 0}},
                   {"absent", nullptr, {0, 0, 0}},
                   {"m0", "m0", {0, 0, 1}},
                   {"m2", "m2", {1, 0, 0}}};
    std::string text = "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (const auto &group : kGroups)
        text += std::string("usemtl ") + group.group + "\nf 1 2 3\n";
    ReleaseLoadLeftovers();
    Model **models = ModelsFromOBJGroups(dir_.write("set.obj", text).c_str());
    ASSERT_NE(models, nullptr);
    int count = 0;
    for (; models[count] != nullptr; ++count) {
        ASSERT_LT(count, 5);
        SCOPED_TRACE(count);
        // Takes over the model, so it is disposed at the end of the round, also on the continue
        // below; the array is freed after the loop.
        ModelPtr model(models[count]);
        if (kGroups[count].material == nullptr) {
            EXPECT_EQ(model->material, nullptr);
            continue;
        }
        ASSERT_NE(model->material, nullptr);
        EXPECT_STREQ(model->material->newmtl, kGroups[count].material);
        ExpectVec3(model->material->Kd, kGroups[count].diffuse.x, kGroups[count].diffuse.y, kGroups[count].diffuse.z,
                   "Kd");
    }
    // Also fails when the list ends early, which the loop would pass over.
    EXPECT_EQ(count, 5);
    free(models);
}
