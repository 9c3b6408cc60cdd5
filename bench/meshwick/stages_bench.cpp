// Where LoadModel's CPU time goes: each stage of the whole-file load timed on
// its own, the fastest of ROUNDS loads in this process (the thread count as
// MESHWICK_THREADS or the process's cores give it).
//
// usage: meshwick_stages_bench FILE [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"

namespace {

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 1;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const char *names[] = {"passes", "triangles", "normals and unification", "release", "threads' end"};
    const int stages = sizeof names / sizeof names[0];
    double best[stages];
    std::fill(best, best + stages, 1e300);
    for (int round = 0; round < rounds; ++round) {
        double took[stages];
        auto crew = std::make_unique<LoadThreadsScope>();  // as ModelFromOBJ keeps its threads from step to step
        double at = Now();
        const auto lap = [&at](double *into) {
            const double now = Now();
            *into = now - at;
            at = now;
        };
        FollowingLists following;  // left out as LoadModel leaves them
        Mesh *mesh = LoadOBJLeavingFollowers(argv[1], &following);
        lap(&took[0]);
        DecomposeToTriangles(mesh);
        lap(&took[1]);
        Model *model = GenerateModelWithNormals(mesh, nullptr, following);
        lap(&took[2]);
        DisposeMesh(mesh);
        lap(&took[3]);
        crew.reset();
        lap(&took[4]);
        for (int k = 0; k < stages; ++k)
            best[k] = std::min(best[k], took[k]);
        free(model->vertexArray);
        free(model->normalArray);
        free(model->texCoordArray);
        free(model->indexArray);
        free(model);
        DisposeMtlList(gMaterials);
        gMaterials = nullptr;
    }
    for (int k = 0; k < stages; ++k)
        printf("%s %.1f ms%s", names[k], best[k], k + 1 < stages ? ", " : "\n");
    return 0;
}
