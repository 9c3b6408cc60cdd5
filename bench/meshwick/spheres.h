// The benchmark's UV spheres, written as OBJ files: also the inputs whose
// load bits meshwick_load_hashes records.
#ifndef MESHWICK_BENCH_SPHERES_H
#define MESHWICK_BENCH_SPHERES_H

#include <cmath>
#include <cstdio>
#include <string>

// A UV sphere of slices x stacks cells: two triangles per cell but one at
// the poles, or one quad per cell.
inline void WriteSphere(const std::string &path, int slices, int stacks, bool allAttributes, bool quads)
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
            if (quads) {
                fprintf(out, "f %d %d %d %d\n", a, b, c, d);
                continue;
            }
            if (row > 0)
                triangle(a, b, c);
            if (row < stacks - 1)
                triangle(a, c, d);
        }
    fclose(out);
}

// The two spheres of the benchmark's first table, in folder.
inline std::string VtVnSpherePath(const std::string &folder) { return folder + "/sphere_v_vt_vn.obj"; }
inline std::string QuadsSpherePath(const std::string &folder) { return folder + "/sphere_v_quads.obj"; }
inline void WriteBenchmarkSpheres(const std::string &folder)
{
    WriteSphere(VtVnSpherePath(folder), 1000, 500, true, false);
    WriteSphere(QuadsSpherePath(folder), 1000, 500, false, true);
}

#endif
