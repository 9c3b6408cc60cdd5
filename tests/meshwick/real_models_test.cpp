// Every real model of the shared data loads with the positions, triangles and
// distinct vertex index combinations that tinyobjloader reports.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <tuple>

#include <tiny_obj_loader.h>

#include "support.h"

namespace {

// Returns an empty list when the models folder is absent: the error_code overload then yields an
// end iterator instead of throwing. Sorting makes the order the same on every run, as directory
// order is unspecified.
std::vector<std::string> SharedModels()
{
    std::vector<std::string> paths;
    const std::filesystem::path dir = std::filesystem::path(MESHWICK_TEST_SHARED_DATA) / "models";
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(dir, error))
        if (entry.path().extension() == ".obj")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// What tinyobjloader found in one file; coordinates is flat, so position i occupies elements 3 * i
// to 3 * i + 2.
struct PeerCounts {
    size_t positions = 0, triangles = 0, combinations = 0;
    std::vector<float> coordinates;
};

PeerCounts TinyObjCounts(const std::string &path)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    const std::string folder = std::filesystem::path(path).parent_path().string() + "/";
    // The final true asks for triangulation, so each entry of num_face_vertices below stands for
    // one triangle; a quad counts as two.
    EXPECT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), folder.c_str(), true)) << err;
    PeerCounts counts;
    counts.positions = attrib.vertices.size() / 3;
    counts.coordinates = attrib.vertices;
    // A set keeps each index triple once. Corners 1/1/1 and 1/2/1 share a position but count as
    // two combinations, and an index the file omits is -1.
    std::set<std::tuple<int, int, int>> combinations;
    for (const tinyobj::shape_t &shape : shapes) {
        counts.triangles += shape.mesh.num_face_vertices.size();
        for (const tinyobj::index_t &index : shape.mesh.indices)
            combinations.insert({index.vertex_index, index.normal_index, index.texcoord_index});
    }
    counts.combinations = combinations.size();
    return counts;
}

class RealModels : public MeshwickTest {};

}  // namespace

TEST_F(RealModels, LoadLikeTinyObjLoader)
{
    const std::vector<std::string> paths = SharedModels();
    if (paths.empty())
        GTEST_SKIP() << "no models in " << MESHWICK_TEST_SHARED_DATA
                     << "/models (the shared third-party data is not part of a clone)";
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        const PeerCounts peer = TinyObjCounts(path);
        ReleaseLoadLeftovers();
        MeshPtr mesh;
        const std::string err = CapturedStderr([&] { mesh.reset(LoadOBJ(path.c_str())); });
        EXPECT_EQ(err, "");
        // Stops the test on a mismatch, because the loop below indexes the peer's coordinates by
        // this mesh's count.
        ASSERT_EQ(static_cast<size_t>(mesh->vertexCount), peer.positions);
        for (int i = 0; i < mesh->vertexCount; ++i) {
            const float *p = &peer.coordinates[3 * static_cast<size_t>(i)];
            const vec3 v = mesh->vertices[i];
            // The tolerance grows with the coordinate: 1e-6 near 0, about 1.01e-4 at 100.
            ASSERT_NEAR(v.x, p[0], 1e-6 * (1 + std::fabs(p[0]))) << "position " << i;
            ASSERT_NEAR(v.y, p[1], 1e-6 * (1 + std::fabs(p[1]))) << "position " << i;
            ASSERT_NEAR(v.z, p[2], 1e-6 * (1 + std::fabs(p[2]))) << "position " << i;
        }
        mesh.reset();

        // The file is loaded a second time for the model, so the first load's materials and names
        // go first.
        ReleaseLoadLeftovers();
        ModelPtr model(ModelFromOBJ(path.c_str()));
        EXPECT_EQ(static_cast<size_t>(model->numIndices), 3 * peer.triangles);
        EXPECT_EQ(static_cast<size_t>(model->numVertices), peer.combinations);
        // Dividing a zero vector by its length gives NaN in every component, so checking x is
        // enough.
        for (int i = 0; i < model->numVertices; ++i)
            ASSERT_FALSE(std::isnan(model->normalArray[i].x)) << "normal " << i;
    }
}
