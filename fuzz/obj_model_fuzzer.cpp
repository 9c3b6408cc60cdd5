// An OBJ file through every CPU stage of Meshwick up to a finished model's
// arrays: the two-pass load, the split into material groups, triangulation,
// generated normals and the one-index-per-vertex model, for the whole file
// (LoadModel's work) and per group (LoadModelSet's), then centring and
// scaling. The input is also the file's fallback MTL library, so that the
// materials and the models' copies of them come from the same bytes. The
// whole-file load runs on one thread (in one pass where that serves, and in
// the two passes) and on two and four, in chunks of a size the input's first
// byte picks, and all must give the same bytes.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "meshwick/load/load.h"
#include "meshwick/load/chunked_parse.h"

namespace {

void CheckText(const char *text, size_t size) { FUZZ_CHECK(strnlen(text, size) < size); }

void CheckMaterial(const Mtl *m)
{
    CheckText(m->newmtl, sizeof m->newmtl);
    for (const char *map : {m->map_Ka, m->map_Kd, m->map_Ks, m->map_Ke, m->map_Ns, m->map_d, m->map_bump})
        CheckText(map, sizeof m->newmtl);
}

// Every index names a vertex, and every array holds every vertex: reading
// them all lets the sanitizer see a short array. Positions and normals are finite.
void CheckModel(const Model *model)
{
    FUZZ_CHECK(model != nullptr);
    FUZZ_CHECK(model->numIndices >= 0 && model->numIndices % 3 == 0);
    FUZZ_CHECK(model->numVertices >= 0 && model->numVertices <= model->numIndices);
    FUZZ_CHECK(model->numIndices == 0 || model->indexArray != nullptr);
    for (int i = 0; i < model->numIndices; ++i)
        FUZZ_CHECK(model->indexArray[i] < static_cast<GLuint>(model->numVertices));
    volatile float sink = 0;
    for (int i = 0; i < model->numVertices; ++i) {
        if (model->vertexArray != nullptr) {
            const vec3 p = model->vertexArray[i];
            FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
        if (model->normalArray != nullptr) {
            const vec3 n = model->normalArray[i];
            FUZZ_CHECK(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
        }
        if (model->texCoordArray != nullptr)
            sink = sink + model->texCoordArray[i].x + model->texCoordArray[i].y;
    }
    if (model->numVertices > 0)
        FUZZ_CHECK(model->vertexArray != nullptr && model->normalArray != nullptr);
    if (model->material != nullptr)
        CheckMaterial(model->material);
}

// What DisposeModel frees, without the GL calls: these models have no GL objects.
void FreeModel(Model *model)
{
    free(model->vertexArray);
    free(model->normalArray);
    free(model->texCoordArray);
    free(model->colorArray);
    free(model->indexArray);
    free(model->material);
    free(model);
}

template <class T>
void Append(std::string *bytes, const T *array, int count)
{
    if (array != nullptr && count > 0)
        bytes->append(reinterpret_cast<const char *>(array), sizeof(T) * static_cast<size_t>(count));
    bytes->push_back(array != nullptr ? '+' : '-');
}

// Every byte a whole-file load leaves: the model, the counters and flags,
// the library name and the material list.
std::string BytesOfLoad(const Model *model)
{
    std::string bytes;
    const int counts[] = {model->numVertices, model->numIndices,         gParse.vertCount,
                          gParse.texCount,    gParse.normalsCount,       gParse.coordCount,
                          gParse.zeroFix,     gParse.hasTexCoordIndices, gParse.hasNormalIndices};
    Append(&bytes, counts, 9);
    Append(&bytes, model->vertexArray, model->numVertices);
    Append(&bytes, model->normalArray, model->numVertices);
    Append(&bytes, model->texCoordArray, model->numVertices);
    Append(&bytes, model->indexArray, model->numIndices);
    if (gMtlLibName != nullptr)
        bytes += gMtlLibName;
    for (Mtl **m = gMaterials; m != nullptr && *m != nullptr; ++m)
        Append(&bytes, *m, 1);
    return bytes;
}

void FinishModel(Model *model)
{
    CheckModel(model);
    CenterModel(model);
    ScaleModel(model, 2.0f, -0.5f, 1e30f);
    FreeModel(model);
}

// LoadModelSet short of the GL upload.
void ModelsPerGroup(const char *path)
{
    Model **models = ModelsFromOBJGroups(path);
    FUZZ_CHECK(models != nullptr);
    for (int i = 0; models[i] != nullptr; ++i)
        FinishModel(models[i]);
    free(models);
}

// What a load leaves to its caller.
void ReleaseLeftovers()
{
    DisposeMtlList(gMaterials);
    gMaterials = nullptr;
    free(gMtlLibName);
    gMtlLibName = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string obj = FuzzPath("model.obj");
    static const std::string mtl = FuzzPath("model.mtl");
    FuzzWriteFile(obj, data, size);
    FuzzWriteFile(mtl, data, size);

    setenv("MESHWICK_THREADS", "1", 1);
    Model *one = ModelFromOBJ(obj.c_str());
    const std::string oneThread = BytesOfLoad(one);
    FinishModel(one);
    ReleaseLeftovers();
    gOnePassLoads = false;
    Model *twoPasses = ModelFromOBJ(obj.c_str());
    FUZZ_CHECK(BytesOfLoad(twoPasses) == oneThread);
    FinishModel(twoPasses);
    ReleaseLeftovers();
    gOnePassLoads = true;
    // Two threads read the chunks once, four count them and fill them.
    gChunkBytes = size > 0 ? 1 + data[0] % 97 : 1;
    gThreadedReferences = 1;
    for (const char *threads : {"2", "4"}) {
        setenv("MESHWICK_THREADS", threads, 1);
        Model *chunked = ModelFromOBJ(obj.c_str());
        FUZZ_CHECK(BytesOfLoad(chunked) == oneThread);
        FinishModel(chunked);
        ReleaseLeftovers();
    }
    gChunkBytes = 0;
    gThreadedReferences = 1 << 18;
    unsetenv("MESHWICK_THREADS");
    ModelsPerGroup(obj.c_str());
    ReleaseLeftovers();
    return 0;
}
