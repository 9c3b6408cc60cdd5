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

#include "meshwick/internal.h"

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
    const char *names[] = {"passes", "triangles", "normals", "unification", "release", "threads' end"};
    double best[6] = {1e300, 1e300, 1e300, 1e300, 1e300, 1e300};
    for (int round = 0; round < rounds; ++round) {
        double t[7];
        auto crew = std::make_unique<LoadThreadsScope>();  // as ModelFromOBJ keeps its threads from step to step
        t[0] = Now();
        FollowingLists following;  // left out as LoadModel leaves them
        Mesh *mesh = LoadOBJLeavingFollowers(argv[1], &following);
        t[1] = Now();
        DecomposeToTriangles(mesh);
        t[2] = Now();
        GenerateNormalsFollowing(mesh, &following);
        t[3] = Now();
        Model *model = GenerateModelFollowing(mesh, following);
        t[4] = Now();
        DisposeMesh(mesh);
        t[5] = Now();
        crew.reset();
        t[6] = Now();
        for (int k = 0; k < 6; ++k)
            best[k] = std::min(best[k], t[k + 1] - t[k]);
        free(model->vertexArray);
        free(model->normalArray);
        free(model->texCoordArray);
        free(model->indexArray);
        free(model);
        DisposeMtlList(gMaterials);
        gMaterials = nullptr;
    }
    for (int k = 0; k < 6; ++k)
        printf("%s %.1f ms%s", names[k], best[k], k < 5 ? ", " : "\n");
    return 0;
}
