// The bits of LoadModel's and LoadModelSet's work (without GL) for each file
// named: every count, a hash of every array and material record, and the
// globals after each, one line each; the load's own messages go to the
// process's output as usual. A change that must keep the bits keeps this
// program's output, with the messages, on every input and thread count
// (load_hashes.sh).
//
// usage: meshwick_load_hashes FILE...
//        meshwick_load_hashes --spheres FOLDER   writes the benchmark's two spheres
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "spheres.h"

namespace {

const uint64_t kFnvStart = 1469598103934665603ull;

uint64_t Hashed(const void *bytes, size_t size, uint64_t hash = kFnvStart)
{
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const unsigned char *>(bytes)[i]) * 1099511628211ull;
    return hash;
}

// "present:hash" of an array of count elements of size bytes, "0:0" when null.
void PrintArray(const char *name, const void *array, int count, size_t size)
{
    const size_t bytes = count > 0 ? static_cast<size_t>(count) * size : 0;
    printf(" %s=%d:%016llx", name, array != nullptr,
           static_cast<unsigned long long>(array != nullptr ? Hashed(array, bytes) : 0));
}

void PrintModel(const char *tag, const Model *m)
{
    if (m == nullptr) {
        printf("%s null\n", tag);
        return;
    }
    printf("%s vertices=%d indices=%d", tag, m->numVertices, m->numIndices);
    PrintArray("positions", m->vertexArray, m->numVertices, sizeof(vec3));
    PrintArray("normals", m->normalArray, m->numVertices, sizeof(vec3));
    PrintArray("texCoords", m->texCoordArray, m->numVertices, sizeof(vec2));
    PrintArray("indices", m->indexArray, m->numIndices, sizeof(GLuint));
    PrintArray("colors", m->colorArray, 0, 1);
    PrintArray("material", m->material, 1, sizeof(Mtl));
    printf("\n");
}

void PrintGlobals()
{
    uint64_t hash = kFnvStart;
    int count = 0;
    for (Mtl **m = gMaterials; m != nullptr && *m != nullptr; ++m, ++count)
        hash = Hashed(*m, sizeof(Mtl), hash);
    printf("gMaterials=%d:%d:%016llx gMtlLibName=%s gMtlNameList=%d\n", gMaterials != nullptr, count,
           static_cast<unsigned long long>(hash), gMtlLibName != nullptr ? gMtlLibName : "(null)",
           gMtlNameList != nullptr);
    fflush(stdout);
}

void ReleaseGlobals()
{
    DisposeMtlList(gMaterials);
    gMaterials = nullptr;
    free(gMtlLibName);
    gMtlLibName = nullptr;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--spheres") == 0) {
        WriteBenchmarkSpheres(argv[2]);
        return 0;
    }
    for (int a = 1; a < argc; ++a) {
        printf("== %s\n", argv[a]);
        fflush(stdout);
        Model *model = ModelFromOBJ(argv[a]);
        PrintModel("LoadModel", model);
        PrintGlobals();
        DisposeModel(model);
        ReleaseGlobals();
        Model **set = ModelsFromOBJGroups(argv[a]);
        int count = 0;
        for (; set != nullptr && set[count] != nullptr; ++count)
            PrintModel("LoadModelSet part", set[count]);
        printf("LoadModelSet parts=%d list=%d\n", count, set != nullptr);
        PrintGlobals();
        for (int i = 0; i < count; ++i)
            DisposeModel(set[i]);
        free(set);
        ReleaseGlobals();
    }
    return 0;
}
