// Meshwick's LoadModel (CPU work: both passes, triangulation, normals,
// unification) against tinyobjloader's LoadObj followed by the same index
// unification, on generated UV spheres and the shared real models. The GL
// upload is timed on its own. Peak memory: each loader in a process of its own.
//
// usage: meshwick_bench [REPEATS]          the whole table (markdown)
//        meshwick_bench --peak LOADER FILE one load, for the peak measurement
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <tiny_obj_loader.h>

#include "meshwick/internal.h"
#if MESHWICK_BENCH_GL
#include "gl_context.h"
#endif

namespace {

// ---- the two loaders ----

struct Unified {
  size_t vertices = 0, indices = 0;
};

Unified MeshwickLoad(const char *path)
{
  Model *model = ModelFromOBJ(path);
  const Unified result = {static_cast<size_t>(model->numVertices), static_cast<size_t>(model->numIndices)};
  DisposeModel(model);
  DisposeMtlList(gMaterials);
  gMaterials = nullptr;
  free(gMtlLibName);
  gMtlLibName = nullptr;
  return result;
}

struct IndexKey {
  int v, n, t;
  bool operator==(const IndexKey &o) const { return v == o.v && n == o.n && t == o.t; }
};
struct IndexKeyHash {
  size_t operator()(const IndexKey &k) const
  {
    return (static_cast<size_t>(k.v) * 73856093u) ^ (static_cast<size_t>(k.n) * 19349663u) ^
           (static_cast<size_t>(k.t) * 83492791u);
  }
};

// LoadObj, then one vertex per distinct index combination, numbered in order
// of first use, with its position, normal and texture coordinate copied out.
Unified TinyObjLoad(const char *path)
{
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  const std::string folder = std::filesystem::path(path).parent_path().string() + "/";
  tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path, folder.c_str(), true);
  std::unordered_map<IndexKey, unsigned, IndexKeyHash> numbers;
  std::vector<float> positions, normals, texCoords;
  std::vector<unsigned> indices;
  for (const tinyobj::shape_t &shape : shapes) {
    indices.reserve(indices.size() + shape.mesh.indices.size());
    for (const tinyobj::index_t &i : shape.mesh.indices) {
      const IndexKey key = {i.vertex_index, i.normal_index, i.texcoord_index};
      auto found = numbers.emplace(key, static_cast<unsigned>(numbers.size()));
      if (found.second) {
        positions.insert(positions.end(), &attrib.vertices[3 * i.vertex_index], &attrib.vertices[3 * i.vertex_index] + 3);
        if (i.normal_index >= 0)
          normals.insert(normals.end(), &attrib.normals[3 * i.normal_index], &attrib.normals[3 * i.normal_index] + 3);
        if (i.texcoord_index >= 0)
          texCoords.insert(texCoords.end(), &attrib.texcoords[2 * i.texcoord_index], &attrib.texcoords[2 * i.texcoord_index] + 2);
      }
      indices.push_back(found.first->second);
    }
  }
  return {numbers.size(), indices.size()};
}

// ---- generated spheres ----

// A UV sphere of slices x stacks cells, two triangles per cell but one at the poles.
void WriteSphere(const std::string &path, int slices, int stacks, bool allAttributes)
{
  FILE *out = fopen(path.c_str(), "w");
  const double pi = 3.14159265358979323846;
  for (int row = 0; row <= stacks; ++row)
    for (int column = 0; column <= slices; ++column) {
      const double u = double(column) / slices, v = double(row) / stacks;
      const double latitude = (v - 0.5) * pi, longitude = (u - 0.5) * 2 * pi;
      const double x = cos(latitude) * sin(longitude), y = sin(latitude), z = cos(latitude) * cos(longitude);
      fprintf(out, "v %.6f %.6f %.6f\n", x, y, z);
      if (allAttributes)
        fprintf(out, "vt %.6f %.6f\nvn %.6f %.6f %.6f\n", u, v, x, y, z);
    }
  auto corner = [&](int column, int row) { return row * (slices + 1) + column + 1; };
  auto triangle = [&](int a, int b, int c) {
    if (allAttributes)
      fprintf(out, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
    else
      fprintf(out, "f %d %d %d\n", a, b, c);
  };
  for (int row = 0; row < stacks; ++row)
    for (int column = 0; column < slices; ++column) {
      const int a = corner(column, row), b = corner(column + 1, row);
      const int c = corner(column + 1, row + 1), d = corner(column, row + 1);
      if (row > 0)
        triangle(a, b, c);
      if (row < stacks - 1)
        triangle(a, c, d);
    }
  fclose(out);
}

// N materials with a Kd line each, and N groups of one face, each using one.
void WriteMaterialSet(const std::string &folder, int groups)
{
  FILE *mtl = fopen((folder + "/set.mtl").c_str(), "w");
  FILE *obj = fopen((folder + "/set.obj").c_str(), "w");
  fprintf(obj, "mtllib set.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n");
  for (int i = 0; i < groups; ++i) {
    fprintf(mtl, "newmtl m%d\nKd 0.5 0.5 0.5\n", i);
    fprintf(obj, "usemtl m%d\nf 1 2 3\n", i);
  }
  fclose(mtl);
  fclose(obj);
}

// ---- measurement ----

double Milliseconds(const std::function<void()> &run)
{
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times)
{
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double MedianMilliseconds(int repeats, const std::function<void()> &run)
{
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i)
    times.push_back(Milliseconds(run));
  return Median(times);
}

#if MESHWICK_BENCH_GL
double UploadMilliseconds(int repeats, const char *path)
{
  Model *model = ModelFromOBJ(path);
  const double ms = MedianMilliseconds(repeats, [&] {
    glDeleteBuffers(1, &model->vb);
    glDeleteBuffers(1, &model->ib);
    glDeleteBuffers(1, &model->nb);
    glDeleteBuffers(1, &model->tb);
    glDeleteVertexArrays(1, &model->vao);
    model->tb = 0;
    GenModelBuffers(model);
    glFinish();
  });
  DisposeModel(model);
  return ms;
}
#endif

// Peak resident memory of one load, in MiB: a fresh process (exec'd, so it
// starts with a memory map of its own) loads the file and reports its high-water mark.
double PeakMiB(const char *self, const char *loader, const std::string &path)
{
  const std::string command = std::string(self) + " --peak " + loader + " '" + path + "'";
  FILE *child = popen(command.c_str(), "r");
  double kilobytes = NAN;
  if (child == nullptr || fscanf(child, "%lf", &kilobytes) != 1)
    kilobytes = NAN;
  if (child != nullptr)
    pclose(child);
  return kilobytes / 1024;
}

// The VmHWM line of /proc/self/status, in kB.
long HighWaterKilobytes()
{
  FILE *status = fopen("/proc/self/status", "r");
  char line[256];
  long kilobytes = -1;
  while (status != nullptr && fgets(line, sizeof line, status) != nullptr)
    if (sscanf(line, "VmHWM: %ld", &kilobytes) == 1)
      break;
  if (status != nullptr)
    fclose(status);
  return kilobytes;
}

struct Row {
  std::string name;
  double megabytes, ours, peer, upload, oursPeak, peerPeak, baselinePeak;
  bool identical;
};

Row Measure(const char *self, const std::string &name, const std::string &path, int repeats)
{
  Row row;
  row.name = name;
  row.megabytes = std::filesystem::file_size(path) / 1e6;
  Unified ours, peer;
  // Taken in turns, so that a change in the machine's load touches both alike.
  std::vector<double> oursTimes, peerTimes;
  for (int i = 0; i < repeats; ++i) {
    oursTimes.push_back(Milliseconds([&] { ours = MeshwickLoad(path.c_str()); }));
    peerTimes.push_back(Milliseconds([&] { peer = TinyObjLoad(path.c_str()); }));
  }
  row.ours = Median(oursTimes);
  row.peer = Median(peerTimes);
  row.identical = ours.vertices == peer.vertices && ours.indices == peer.indices;
#if MESHWICK_BENCH_GL
  row.upload = UploadMilliseconds(repeats, path.c_str());
#else
  row.upload = NAN;
#endif
  row.oursPeak = PeakMiB(self, "meshwick", path);
  row.peerPeak = PeakMiB(self, "tinyobjloader", path);
  row.baselinePeak = PeakMiB(self, "none", path);
  return row;
}

int PeakMode(const char *loader, const char *path)
{
  if (strcmp(loader, "meshwick") == 0)
    MeshwickLoad(path);
  else if (strcmp(loader, "tinyobjloader") == 0)
    TinyObjLoad(path);
  printf("%ld\n", HighWaterKilobytes());
  return 0;
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc == 4 && strcmp(argv[1], "--peak") == 0)
    return PeakMode(argv[2], argv[3]);
  const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
#if MESHWICK_BENCH_GL
  if (!testGLContextCreate(16, 16))
    return 1;
#endif
  char dir[] = "/tmp/meshwick_bench_XXXXXX";
  if (mkdtemp(dir) == nullptr)
    return 1;
  const std::string full = std::string(dir) + "/sphere_v_vt_vn.obj";
  const std::string positions = std::string(dir) + "/sphere_v.obj";
  WriteSphere(full, 1000, 500, true);
  WriteSphere(positions, 1000, 500, false);

  std::vector<Row> rows;
  rows.push_back(Measure(argv[0], "sphere v/vt/vn (998,000 triangles)", full, repeats));
  rows.push_back(Measure(argv[0], "sphere v only (998,000 triangles)", positions, repeats));
  std::vector<std::string> models;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(std::string(MESHWICK_BENCH_SHARED_DATA) + "/models", error))
    if (entry.path().extension() == ".obj")
      models.push_back(entry.path().string());
  std::sort(models.begin(), models.end());
  for (const std::string &path : models)
    rows.push_back(Measure(argv[0], std::filesystem::path(path).filename().string(), path, repeats));
  // LoadModelSet's CPU work on many groups: one material lookup per group.
  const int kGroups = 100000;
  WriteMaterialSet(dir, kGroups);
  const std::string set = std::string(dir) + "/set.obj";
  const double setMs = MedianMilliseconds(repeats, [&] {
    Model **models = ModelsFromOBJGroups(set.c_str());
    for (int i = 0; models != nullptr && models[i] != nullptr; ++i)
      DisposeModel(models[i]);
    free(models);
    free(gMtlLibName);
    gMtlLibName = nullptr;
  });
  std::filesystem::remove_all(dir, error);

  printf("| file | MB | Meshwick ms | tinyobjloader ms | speed-up | Meshwick MB/s | GL upload ms |"
         " Meshwick peak MiB | tinyobjloader peak MiB | same counts |\n");
  printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
  for (const Row &r : rows)
    printf("| %s | %.1f | %.1f | %.1f | %.1fx | %.0f | %.1f | %.1f | %.1f | %s |\n", r.name.c_str(), r.megabytes,
           r.ours, r.peer, r.peer / r.ours, r.megabytes / (r.ours / 1000), r.upload, r.oursPeak - r.baselinePeak,
           r.peerPeak - r.baselinePeak, r.identical ? "yes" : "NO");
  printf("\nLoadModelSet's CPU work on %d groups of one face, each with its own material: %.0f ms\n", kGroups,
         setMs);
  printf("\nMedian of %d runs each, the two loaders in turns; peak memory (VmHWM) of a process of its own\n"
         "above one that loads nothing (%.1f MiB).\n", repeats,
         rows.empty() ? 0.0 : rows[0].baselinePeak);
  return 0;
}
