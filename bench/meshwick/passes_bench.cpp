// LoadOBJ's reading of an OBJ file (on one thread its single pass), on one
// thread unless MESHWICK_THREADS says otherwise, timed once: built once with the SSE2
// sweeps and once with their portable forms, so that interleaved runs of the
// two give the fast paths' gain.
//
// usage: meshwick_passes_bench FILE     prints the milliseconds of one load
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 1;
    setenv("MESHWICK_THREADS", "1", 0);  // one thread unless the caller chooses
    const auto start = std::chrono::steady_clock::now();
    Mesh *mesh = LoadOBJ(argv[1]);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("%.2f %d\n", ms, mesh->coordCount);
    DisposeMesh(mesh);
    return 0;
}
