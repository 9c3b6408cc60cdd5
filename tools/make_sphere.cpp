// Writes a UV sphere of radius 1 about the origin as a Wavefront OBJ file, with
// positions, texture coordinates and normals, faces counter-clockwise seen from
// outside. Longitude 0 faces +z; east is +x; the texture's left edge is 180 W.
//
// usage: make_sphere OUTPUT.obj [SLICES STACKS]

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const double kPi = 3.14159265358979323846;

struct Grid {
    int slices;  // columns around the axis; the seam column is doubled for the texture
    int stacks;  // rows from the south pole to the north pole
};

int vertexIndex(const Grid &grid, int column, int row)
{
    return row * (grid.slices + 1) + column + 1;  // OBJ counts from 1
}

void writeVertices(FILE *out, const Grid &grid)
{
    for (int row = 0; row <= grid.stacks; ++row) {
        const double v = double(row) / grid.stacks;
        const double latitude = (v - 0.5) * kPi;
        for (int column = 0; column <= grid.slices; ++column) {
            const double u = double(column) / grid.slices;
            const double longitude = (u - 0.5) * 2.0 * kPi;
            const double x = std::cos(latitude) * std::sin(longitude);
            const double y = std::sin(latitude);
            const double z = std::cos(latitude) * std::cos(longitude);
            std::fprintf(out, "v %.6f %.6f %.6f\n", x, y, z);
            std::fprintf(out, "vt %.6f %.6f\n", u, v);
            std::fprintf(out, "vn %.6f %.6f %.6f\n", x, y, z);
        }
    }
}

void writeTriangle(FILE *out, int i, int j, int k)
{
    std::fprintf(out, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", i, i, i, j, j, j, k, k, k);
}

// Each cell is split into two triangles; at the poles one of them has no area and is left out.
void writeFaces(FILE *out, const Grid &grid)
{
    for (int row = 0; row < grid.stacks; ++row) {
        for (int column = 0; column < grid.slices; ++column) {
            const int lowerLeft = vertexIndex(grid, column, row);
            const int lowerRight = vertexIndex(grid, column + 1, row);
            const int upperRight = vertexIndex(grid, column + 1, row + 1);
            const int upperLeft = vertexIndex(grid, column, row + 1);
            if (row > 0)
                writeTriangle(out, lowerLeft, lowerRight, upperRight);
            if (row < grid.stacks - 1)
                writeTriangle(out, lowerLeft, upperRight, upperLeft);
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.obj [SLICES STACKS]\n", argv[0]);
        return 2;
    }
    Grid grid{96, 48};
    if (argc == 4) {
        grid.slices = std::atoi(argv[2]);
        grid.stacks = std::atoi(argv[3]);
    }
    if (grid.slices < 3 || grid.stacks < 2 || grid.slices > 100000 || grid.stacks > 100000) {
        std::fprintf(stderr, "%s: slices must be 3 to 100000 and stacks 2 to 100000\n", argv[0]);
        return 2;
    }
    // Binary, so that Windows writes the same bytes as Linux: no CR before each newline.
    FILE *out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "# UV sphere, radius 1, %d slices, %d stacks\n", grid.slices, grid.stacks);
    writeVertices(out, grid);
    writeFaces(out, grid);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
