// Meshwick's LoadModel (its CPU work: both passes, triangulation, normals,
// one index per vertex) against the peer loaders, each load in a process of
// its own pinned to 1 core, 2 cores and all cores with taskset, in
// interleaved rounds: fast_obj and rapidobj (parse only) where their sources
// were found, tinyobjloader's LoadObj followed by the same unification, and
// the streaming floor (the file read once and its lines counted, on the
// threads a Meshwick load takes: the least any loader can cost).
// Inputs: generated UV spheres (v/vt/vn triangles, positions-only quads, a
// scaling series) and every model of the shared data. Peak memory is each
// process's high-water mark.
//
// usage: meshwick_bench [ROUNDS]            the tables (markdown)
//        meshwick_bench --load LOADER FILE  one load: prints "ms peak-KiB vertices indices"
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <tiny_obj_loader.h>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "spheres.h"
#if MESHWICK_BENCH_FAST_OBJ
#include "fast_obj.h"
#endif
#if MESHWICK_BENCH_RAPIDOBJ
#include "rapidobj.hpp"
#endif

namespace {

// ---- the loaders, each run once in a process of its own ----

struct Loaded {
    // The counts go out on the child's result line; RunChild parses them to know the line is
    // complete but keeps just time and memory.
    size_t vertices = 0, indices = 0;
};

// Freeing the model falls inside the time LoadMode takes. The other loaders release their data
// before they return too, so the comparison stays even.
Loaded MeshwickLoad(const char *path)
{
    Model *model = ModelFromOBJ(path);
    const Loaded result = {static_cast<size_t>(model->numVertices), static_cast<size_t>(model->numIndices)};
    DisposeModel(model);
    return result;
}

// Two corners share a vertex only if all three indices agree. An absent normal or texture
// coordinate is a negative index and compares like any other number.
struct IndexKey {
    int v, n, t;
    bool operator==(const IndexKey &o) const { return v == o.v && n == o.n && t == o.t; }
};
struct IndexKeyHash {
    size_t operator()(const IndexKey &k) const
    {
        // Three different multipliers keep two equal indices from cancelling out in the xor, which
        // matters for faces written as a/a/a. A negative index converts to a large size_t, which
        // is well defined.
        return (static_cast<size_t>(k.v) * 73856093u) ^ (static_cast<size_t>(k.n) * 19349663u) ^
               (static_cast<size_t>(k.t) * 83492791u);
    }
};

// LoadObj, then one vertex per distinct index combination, numbered in order
// of first use, with its position, normal and texture coordinate copied out.
Loaded TinyObjLoad(const char *path)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    const std::string folder = std::filesystem::path(path).parent_path().string() + "/";
    // The last argument asks for triangulation, so a quad arrives here as six corners, not four.
    tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path, folder.c_str(), true);
    std::unordered_map<IndexKey, unsigned, IndexKeyHash> numbers;
    std::vector<float> positions, normals, texCoords;
    std::vector<unsigned> indices;
    for (const tinyobj::shape_t &shape : shapes) {
        indices.reserve(indices.size() + shape.mesh.indices.size());
        for (const tinyobj::index_t &i : shape.mesh.indices) {
            const IndexKey key = {i.vertex_index, i.normal_index, i.texcoord_index};
            // The size is read before the insertion, so a new key gets the next free number; a
            // known key leaves the map as it is and keeps its old one. Corners A, B, A get the
            // numbers 0, 1, 0.
            auto found = numbers.emplace(key, static_cast<unsigned>(numbers.size()));
            if (found.second) {
                positions.insert(positions.end(), &attrib.vertices[3 * i.vertex_index],
                                 &attrib.vertices[3 * i.vertex_index] + 3);
                // A negative index means the corner has no normal; without the test the copy would
                // start before the array. Texture coordinates follow the same rule with two floats
                // each, so index 3 copies floats 6 and 7.
                if (i.normal_index >= 0)
                    normals.insert(normals.end(), &attrib.normals[3 * i.normal_index],
                                   &attrib.normals[3 * i.normal_index] + 3);
                if (i.texcoord_index >= 0)
                    texCoords.insert(texCoords.end(), &attrib.texcoords[2 * i.texcoord_index],
                                     &attrib.texcoords[2 * i.texcoord_index] + 2);
            }
            indices.push_back(found.first->second);
        }
    }
    return {numbers.size(), indices.size()};
}

#if MESHWICK_BENCH_FAST_OBJ
// Both counts are taken before the mesh is destroyed, and a null mesh reports zeros. Positions are
// counted as parsed, not as unified vertices, so this number is not comparable with Meshwick's.
Loaded FastObjLoad(const char *path)
{
    fastObjMesh *mesh = fast_obj_read(path);
    const Loaded result = {mesh != nullptr ? mesh->position_count : 0, mesh != nullptr ? mesh->index_count : 0};
    if (mesh != nullptr)
        fast_obj_destroy(mesh);
    return result;
}
#endif

#if MESHWICK_BENCH_RAPIDOBJ
Loaded RapidObjLoad(const char *path)
{
    // ParseFile leaves polygons as they are, so a quad adds four indices here. Positions are a
    // flat list of floats, three to a vertex.
    rapidobj::Result result = rapidobj::ParseFile(path);
    size_t indices = 0;
    for (const rapidobj::Shape &shape : result.shapes)
        indices += shape.mesh.indices.size();
    return {result.attributes.positions.size() / 3, indices};
}
#endif

// The streaming floor: the file read once, each of the threads a Meshwick
// load of it takes (one below 512 KiB) reading its share of the bytes with
// pread through a reused 256 KiB buffer and counting its lines with memchr.
// No loader that reads every byte beats it; "vertices" are the lines.
Loaded StreamingFloor(const char *path)
{
    const int fd = open(path, O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0)
            close(fd);
        return {};
    }
    const size_t size = static_cast<size_t>(info.st_size);
    const int threads = size < (512u << 10) ? 1 : LoadThreadCount();
    std::vector<size_t> lines(static_cast<size_t>(threads), 0);
    const auto read = [&](int k) {
        std::vector<char> buffer(256u << 10);
        const size_t to = ShareStart(size, threads, k + 1);
        for (size_t at = ShareStart(size, threads, k); at < to;) {
            const ssize_t got = pread(fd, buffer.data(), std::min(buffer.size(), to - at), static_cast<off_t>(at));
            if (got <= 0)
                break;
            const char *end = buffer.data() + got;
            for (const char *p = buffer.data(); (p = static_cast<const char *>(memchr(p, '\n', end - p))) != nullptr;
                 ++p)
                ++lines[static_cast<size_t>(k)];
            at += static_cast<size_t>(got);
        }
    };
    std::vector<std::thread> workers;
    for (int k = 1; k < threads; ++k)
        workers.emplace_back(read, k);
    read(0);
    for (std::thread &worker : workers)
        worker.join();
    close(fd);
    size_t total = 0;
    for (size_t n : lines)
        total += n;
    return {total, 0};
}

const std::map<std::string, std::function<Loaded(const char *)>> &Loaders()
{
    static const std::map<std::string, std::function<Loaded(const char *)>> loaders = {
        {"meshwick", MeshwickLoad},
        {"floor", StreamingFloor},
        {"tinyobjloader", TinyObjLoad},
#if MESHWICK_BENCH_FAST_OBJ
        {"fast_obj", FastObjLoad},
#endif
#if MESHWICK_BENCH_RAPIDOBJ
        {"rapidobj", RapidObjLoad},
#endif
    };
    return loaders;
}

// The VmHWM line of /proc/self/status, in KiB.
long HighWaterKilobytes()
{
    FILE *status = fopen("/proc/self/status", "r");
    char line[256];
    long kilobytes = -1;
    // sscanf returns 1 only on the line that starts with VmHWM, so the other lines pass by. If no
    // line matches, or the file can't be opened, the result stays -1.
    while (status != nullptr && fgets(line, sizeof line, status) != nullptr)
        if (sscanf(line, "VmHWM: %ld", &kilobytes) == 1)
            break;
    if (status != nullptr)
        fclose(status);
    return kilobytes;
}

int LoadMode(const char *loader, const char *path)
{
    const auto found = Loaders().find(loader);
    if (found == Loaders().end())
        return 1;
    // The lookup is done before the clock starts, so the time holds the load and the release of
    // its data, but neither process start-up nor the map.
    const auto start = std::chrono::steady_clock::now();
    const Loaded loaded = found->second(path);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The high-water mark never falls, so reading it after the load still shows memory that has
    // already been freed. That is also why a process makes just one load: a second would inherit
    // the first one's peak.
    printf("%.3f %ld %zu %zu\n", ms, HighWaterKilobytes(), loaded.vertices, loaded.indices);
    return 0;
}

// ---- generated inputs ----

// N materials with a Kd line each, and N groups of one face, each using one.
void WriteMaterialSet(const std::string &folder, int groups)
{
    FILE *mtl = fopen((folder + "/set.mtl").c_str(), "w");
    FILE *obj = fopen((folder + "/set.obj").c_str(), "w");
    fprintf(obj, "mtllib set.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n");
    // Group i names material i, so a lookup that walked the list from its start would take about 5
    // billion steps for 100,000 groups. The groups share three vertices, which keeps the geometry
    // small beside the lookups.
    for (int i = 0; i < groups; ++i) {
        fprintf(mtl, "newmtl m%d\nKd 0.5 0.5 0.5\n", i);
        fprintf(obj, "usemtl m%d\nf 1 2 3\n", i);
    }
    fclose(mtl);
    fclose(obj);
}

// ---- measurement in child processes ----

struct Run {
    // NAN stands for a load that gave no result; Summarise leaves such runs out.
    double ms = NAN;
    double peakMiB = NAN;
};

// One load in a child process pinned to cpus.
Run RunChild(const char *self, const std::string &cpus, const std::string &loader, const std::string &path)
{
    // taskset sets the core mask before it starts the program, so threads made by the loader
    // inherit it. The quotes hold paths with spaces together.
    const std::string command = "taskset -c " + cpus + " '" + self + "' --load " + loader + " '" + path + "'";
    FILE *child = popen(command.c_str(), "r");
    Run run;
    double ms;
    long kilobytes;
    size_t vertices, indices;
    // All four numbers must be read before any is used. A child that fails before printing leaves
    // the run at NAN, and the benchmark goes on.
    if (child != nullptr && fscanf(child, "%lf %ld %zu %zu", &ms, &kilobytes, &vertices, &indices) == 4) {
        run.ms = ms;
        run.peakMiB = kilobytes / 1024.0;
    }
    // pclose waits for the child to end, so two measured loads don't overlap.
    if (child != nullptr)
        pclose(child);
    return run;
}

// The times are the minimum and median of the runs, while the peak is the largest seen in any of
// them.
struct Summary {
    double min = NAN, median = NAN, peakMiB = NAN;
};

Summary Summarise(std::vector<Run> runs)
{
    Summary s;
    std::vector<double> times;
    for (const Run &r : runs)
        if (!std::isnan(r.ms)) {
            times.push_back(r.ms);
            // The first peak has to replace NAN outright: std::max with NAN as its first argument
            // returns NAN, and the value would stick.
            s.peakMiB = std::isnan(s.peakMiB) ? r.peakMiB : std::max(s.peakMiB, r.peakMiB);
        }
    // With no successful run everything stays NAN and the table shows it as nan.
    if (times.empty())
        return s;
    std::sort(times.begin(), times.end());
    s.min = times.front();
    // With 11 times this is the sixth; with an even number it is the upper of the two middle ones,
    // such as the third of four.
    s.median = times[times.size() / 2];
    return s;
}

// The cores this process may run on, as taskset lists: the first, the first
// two, all of them.
std::vector<std::pair<std::string, std::string>> CoreSets()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Core numbers come from the process's own mask because they need not start at 0 or be
    // contiguous. If cores 2, 3 and 6 are allowed, list(2) gives "2,3".
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            cores.push_back(c);
    auto list = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n && i < cores.size(); ++i)
            s += (i > 0 ? "," : "") + std::to_string(cores[i]);
        return s;
    };
    std::vector<std::pair<std::string, std::string>> sets = {{"1 core", list(1)}};
    if (cores.size() >= 2)
        sets.push_back({"2 cores", list(2)});
    // On a two-core machine "2 cores" already means all of them, so a third set is added only
    // above that. The last set is thus the widest one, which main relies on for the growth table.
    if (cores.size() > 2)
        sets.push_back({std::to_string(cores.size()) + " cores", list(cores.size())});
    return sets;
}

struct Input {
    std::string name, path;
};

// Every loader on every input and core set, rounds interleaved: round r runs
// each (input, cores, loader) once before round r + 1 begins.
std::map<std::string, Summary> Measure(const char *self, const std::vector<Input> &inputs,
                                       const std::vector<std::pair<std::string, std::string>> &coreSets,
                                       const std::vector<std::string> &loaders, int rounds)
{
    // Results are filed under "input|cores|loader". PrintTable, PrintSums and main build the same
    // key to find them, so a change to its form must be made in all four places, and input names
    // must be distinct within one call.
    std::map<std::string, std::vector<Run>> runs;
    for (int round = 0; round < rounds; ++round)
        for (const Input &input : inputs)
            for (const auto &cores : coreSets)
                for (const std::string &loader : loaders)
                    runs[input.name + "|" + cores.first + "|" + loader].push_back(
                        RunChild(self, cores.second, loader, input.path));
    std::map<std::string, Summary> summaries;
    for (const auto &entry : runs)
        summaries[entry.first] = Summarise(entry.second);
    return summaries;
}

std::string Cell(const Summary &s)
{
    char text[64];
    snprintf(text, sizeof text, "%.1f / %.1f", s.min, s.median);
    return text;
}

// The lists must be those given to Measure, or a part of them: at() throws for a combination that
// was not measured.
void PrintTable(const std::string &title, const std::vector<Input> &inputs,
                const std::vector<std::pair<std::string, std::string>> &coreSets,
                const std::vector<std::string> &loaders, const std::map<std::string, Summary> &s)
{
    printf("\n%s (ms, min / median; peak MiB)\n\n| input | cores |", title.c_str());
    for (const std::string &loader : loaders)
        printf(" %s ms | %s MiB |", loader.c_str(), loader.c_str());
    printf("\n|---|---|");
    for (size_t i = 0; i < loaders.size(); ++i)
        printf("---:|---:|");
    printf("\n");
    for (const Input &input : inputs)
        for (const auto &cores : coreSets) {
            printf("| %s | %s |", input.name.c_str(), cores.first.c_str());
            for (const std::string &loader : loaders) {
                const Summary &m = s.at(input.name + "|" + cores.first + "|" + loader);
                printf(" %s | %.0f |", Cell(m).c_str(), m.peakMiB);
            }
            printf("\n");
        }
}

// The sums over the inputs of each loader's minimum and median.
void PrintSums(const std::string &title, const std::vector<Input> &inputs,
               const std::vector<std::pair<std::string, std::string>> &coreSets,
               const std::vector<std::string> &loaders, const std::map<std::string, Summary> &s)
{
    printf("\n%s, summed over the inputs (ms, min / median)\n\n| cores |", title.c_str());
    for (const std::string &loader : loaders)
        printf(" %s |", loader.c_str());
    printf("\n|---|");
    for (size_t i = 0; i < loaders.size(); ++i)
        printf("---:|");
    printf("\n");
    for (const auto &cores : coreSets) {
        printf("| %s |", cores.first.c_str());
        for (const std::string &loader : loaders) {
            // The sum starts from explicit zeros because the default NAN would swallow every
            // addition. For the same reason a loader that failed on one input shows nan here
            // instead of a total that looks too fast.
            Summary sum = {0, 0, 0};
            for (const Input &input : inputs) {
                const Summary &m = s.at(input.name + "|" + cores.first + "|" + loader);
                sum.min += m.min;
                sum.median += m.median;
            }
            printf(" %s |", Cell(sum).c_str());
        }
        printf("\n");
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "--load") == 0)
        return LoadMode(argv[2], argv[3]);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    const char *self = argv[0];
    char dir[] = "/tmp/meshwick_bench_XXXXXX";
    if (mkdtemp(dir) == nullptr)
        return 1;
    const std::string folder = dir;

    std::vector<std::string> loaders = {"meshwick"};
#if MESHWICK_BENCH_FAST_OBJ
    loaders.push_back("fast_obj");
#else
    printf("fast_obj: its sources were not found at configure time; its rows are left out.\n");
#endif
#if MESHWICK_BENCH_RAPIDOBJ
    loaders.push_back("rapidobj");
#else
    printf("rapidobj: its sources were not found at configure time; its rows are left out.\n");
#endif
    loaders.push_back("tinyobjloader");
    loaders.push_back("floor");
    const auto coreSets = CoreSets();

    const std::vector<Input> spheres = {{"sphere v/vt/vn, 998,000 triangles", VtVnSpherePath(folder)},
                                        {"sphere v only, 500,000 quads", QuadsSpherePath(folder)}};
    WriteBenchmarkSpheres(folder);
    const auto sphereRuns = Measure(self, spheres, coreSets, loaders, rounds);
    PrintTable("Spheres", spheres, coreSets, loaders, sphereRuns);
    printf("\nMeshwick over the streaming floor (medians):");
    for (const Input &input : spheres)
        for (const auto &cores : coreSets) {
            const std::string key = input.name + "|" + cores.first + "|";
            printf(" %s on %s %.2fx;", input.name.c_str(), cores.first.c_str(),
                   sphereRuns.at(key + "meshwick").median / sphereRuns.at(key + "floor").median);
        }
    printf("\n");

    std::vector<Input> models;
    std::error_code error;
    for (const auto &entry :
         std::filesystem::directory_iterator(std::string(MESHWICK_BENCH_SHARED_DATA) + "/models", error))
        if (entry.path().extension() == ".obj")
            models.push_back({entry.path().filename().string(), entry.path().string()});
    std::sort(models.begin(), models.end(), [](const Input &a, const Input &b) { return a.name < b.name; });
    if (models.empty()) {
        printf("\nThe shared models were not found in %s/models: their rows are left out.\n",
               MESHWICK_BENCH_SHARED_DATA);
    } else {
        const auto s = Measure(self, models, coreSets, loaders, rounds);
        PrintTable("Shared models", models, coreSets, loaders, s);
        PrintSums("Shared models", models, coreSets, loaders, s);
    }

    // Growth: v/vt/vn spheres of about 10k, 100k, 1M and 4M triangles.
    const struct {
        const char *name;
        int slices, stacks;
    } kSeries[] = {{"10k", 100, 50}, {"100k", 316, 158}, {"1M", 1000, 500}, {"4M", 2000, 1000}};
    std::vector<Input> series;
    for (const auto &step : kSeries) {
        series.push_back({std::string("sphere ") + step.name, folder + "/series_" + step.name + ".obj"});
        WriteSphere(series.back().path, step.slices, step.stacks, true, false);
    }
    const std::vector<std::pair<std::string, std::string>> allCores = {coreSets.back()};
    const std::vector<std::string> growthLoaders = {loaders[0], loaders[1]};
    const auto g = Measure(self, series, allCores, growthLoaders, rounds);
    PrintTable("Growth, " + allCores[0].first, series, allCores, growthLoaders, g);
    printf("\nMeshwick per million triangles (median): ");
    for (size_t i = 0; i < series.size(); ++i) {
        const double triangles = 2.0 * kSeries[i].slices * (kSeries[i].stacks - 1);
        printf("%s %.1f ms%s", kSeries[i].name,
               g.at(series[i].name + "|" + allCores[0].first + "|meshwick").median / (triangles / 1e6),
               i + 1 < series.size() ? ", " : "\n");
    }

    // LoadModelSet's CPU work on many groups: one material lookup per group.
    const int kGroups = 100000;
    WriteMaterialSet(folder, kGroups);
    const std::string set = folder + "/set.obj";
    std::vector<double> setTimes;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        Model **models = ModelsFromOBJGroups(set.c_str());
        for (int i = 0; models != nullptr && models[i] != nullptr; ++i)
            DisposeModel(models[i]);
        free(models);
        free(gMtlLibName);
        gMtlLibName = nullptr;
        setTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(setTimes.begin(), setTimes.end());
    printf("\nLoadModelSet's CPU work on %d groups of one face, each with its own material: %.0f / %.0f ms\n", kGroups,
           setTimes.front(), setTimes[setTimes.size() / 2]);
    printf("\n%d interleaved rounds; each load in a process of its own, pinned with taskset; peak memory is the\n"
           "process's VmHWM. fast_obj and rapidobj only parse; tinyobjloader parses and unifies; Meshwick parses,\n"
           "triangulates, makes normals where the file has none and unifies.\n",
           rounds);
    std::filesystem::remove_all(folder, error);
    return 0;
}
