// Writes the demo's colour map "Earth.tga" (24-bit) and gloss map "Earthgloss.tga"
// (8-bit: bright where water shines, dark on land) into a folder.
// The colour map comes from an equirectangular Earth picture where one is given
// and can be read; otherwise a procedural planet stands in.
//
// usage: make_earth_textures OUTPUT_DIR [EARTH_PICTURE]

#include "pictor/Pictor.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// rgb holds width * height * 3 bytes. An empty rgb means "no picture", which main uses to choose
// the procedural planet.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // bottom row first, as the TGA writer expects
};

Picture readPicture(const char *path)
{
    Picture picture;
    int channels = 0;
    // The final 3 makes stb deliver RGB whatever the file holds, so rowBytes can rely on 3 bytes
    // per pixel; channels only receives the file's own count.
    unsigned char *pixels = stbi_load(path, &picture.width, &picture.height, &channels, 3);
    if (pixels == nullptr) {
        std::fprintf(stderr, "%s: %s; using a procedural planet\n", path, stbi_failure_reason());
        return Picture{};
    }
    // Widened to size_t before multiplying, so the product is not formed in int.
    const size_t rowBytes = size_t(picture.width) * 3;
    picture.rgb.resize(rowBytes * picture.height);
    // stb gives the top row first, so rows are copied in reverse: with a height of 4, row 0 takes
    // source row 3.
    for (int row = 0; row < picture.height; ++row)
        std::copy_n(pixels + size_t(picture.height - 1 - row) * rowBytes, rowBytes,
                    picture.rgb.begin() + size_t(row) * rowBytes);
    stbi_image_free(pixels);
    return picture;
}

// Smooth value noise on the unit sphere, so continents do not tear at the seam.
double hashNoise(int x, int y, int z)
{
    // Unsigned arithmetic wraps, so negative coordinates are well defined. The same lattice point
    // gives the same value each time, which is what makes neighbouring cells agree on their shared
    // corners.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 24 bits over their maximum: a value from 0 to 1, both included.
    return (h & 0xffffff) / double(0xffffff);
}

double valueNoise(double x, double y, double z)
{
    // floor, not a plain cast: a cast rounds towards zero and would put -0.3 in cell 0 instead of
    // cell -1.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y)), z0 = int(std::floor(z));
    // Maps 0 to 0 and 1 to 1 with zero slope at both ends, so the noise has no creases at cell
    // borders.
    auto fade = [](double t) { return t * t * (3 - 2 * t); };
    const double fx = fade(x - x0), fy = fade(y - y0), fz = fade(z - z0);
    double sum = 0;
    // The bits of corner pick the offsets: 5 is binary 101, so dx = 1, dy = 0, dz = 1. The eight
    // weights sum to 1, which keeps the result between 0 and 1.
    for (int corner = 0; corner < 8; ++corner) {
        const int dx = corner & 1, dy = (corner >> 1) & 1, dz = corner >> 2;
        const double weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * (dz ? fz : 1 - fz);
        sum += weight * hashNoise(x0 + dx, y0 + dy, z0 + dz);
    }
    return sum;
}

double terrainHeight(double x, double y, double z)
{
    double height = 0, amplitude = 0.5, frequency = 2.0;
    // Each octave halves the strength and doubles the detail. The amplitudes add up to 0.984375,
    // so the height stays below 1.
    for (int octave = 0; octave < 6; ++octave) {
        height += amplitude * valueNoise(x * frequency + 17, y * frequency + 5, z * frequency + 11);
        amplitude *= 0.5;
        frequency *= 2.0;
    }
    return height;
}

Picture proceduralPlanet(int width, int height)
{
    const double pi = 3.14159265358979323846;
    Picture picture{width, height, std::vector<unsigned char>(size_t(width) * height * 3)};
    for (int row = 0; row < height; ++row) {
        // Row 0 is the southernmost, matching the bottom-first order of Picture. The added 0.5
        // samples pixel centres: at height 1024 the first row lies at about -89.9 degrees.
        const double latitude = ((row + 0.5) / height - 0.5) * pi;
        for (int column = 0; column < width; ++column) {
            const double longitude = ((column + 0.5) / width - 0.5) * 2 * pi;
            const double x = std::cos(latitude) * std::sin(longitude);
            const double y = std::sin(latitude);
            const double z = std::cos(latitude) * std::cos(longitude);
            const double land = terrainHeight(x, y, z) - 0.5;
            unsigned char *pixel = &picture.rgb[(size_t(row) * width + column) * 3];
            // y is the sine of the latitude, so at sea level ice starts at 0.92, about 67 degrees;
            // higher ground freezes a little nearer the equator. Testing ice first lets it cover
            // both sea and land.
            const bool ice = std::fabs(y) > 0.92 - 0.1 * land;
            if (ice) {
                pixel[0] = 235, pixel[1] = 240, pixel[2] = 245;
            } else if (land < 0) {
                // Full depth is reached at land = -1/6, going from (10, 50, 120) at the shore to
                // (10, 20, 70).
                const double depth = std::min(1.0, -land * 6);
                pixel[0] = 10, pixel[1] = (unsigned char)(50 - 30 * depth),
                pixel[2] = (unsigned char)(120 - 50 * depth);
            } else {
                // Full height is reached at land = 0.2, going from (60, 110, 40) to (150, 120,
                // 70).
                const double rise = std::min(1.0, land * 5);
                pixel[0] = (unsigned char)(60 + 90 * rise), pixel[1] = (unsigned char)(110 + 10 * rise),
                pixel[2] = (unsigned char)(40 + 30 * rise);
            }
        }
    }
    return picture;
}

// Water is where blue stands clearly above red and green; it gets a strong gloss.
std::vector<unsigned char> glossFromColour(const Picture &picture)
{
    std::vector<unsigned char> gloss(size_t(picture.width) * picture.height);
    for (size_t i = 0; i < gloss.size(); ++i) {
        const int r = picture.rgb[i * 3], g = picture.rgb[i * 3 + 1], b = picture.rgb[i * 3 + 2];
        // Shore water (10, 50, 120) gives (120 - 50 - 4) / 24, clamped to 1, so gloss 240. Ice
        // (235, 240, 245) gives 1 / 24, so gloss 33. Low land is negative, clamps to 0 and gets
        // 25.
        const double water = std::clamp((b - std::max(r, g) - 4) / 24.0, 0.0, 1.0);
        gloss[i] = (unsigned char)(25 + 215 * water);
    }
    return gloss;
}

// picture supplies only the size here; data must hold width * height * depth / 8 bytes. The casts
// to short depend on the size check in main.
bool save(const std::string &path, const Picture &picture, int depth, std::vector<unsigned char> &data)
{
    const int result =
        SaveDataToTGA(path.c_str(), short(picture.width), short(picture.height), (unsigned char)depth, data.data());
    if (result != 0)
        std::fprintf(stderr, "%s: could not be written (%d)\n", path.c_str(), result);
    return result == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [EARTH_PICTURE]\n", argv[0]);
        return 2;
    }
    Picture picture;
    if (argc == 3)
        picture = readPicture(argv[2]);
    // TGA sides are 16-bit signed; anything larger cannot be stored.
    if (picture.width > 32767 || picture.height > 32767) {
        // argv[2] exists here: without a picture argument both sides are still 0 and this branch
        // is not reached.
        std::fprintf(stderr, "%s: picture larger than a TGA file holds; using a procedural planet\n", argv[2]);
        picture = Picture{};
    }
    // Covers three cases at once: no picture given, one that could not be read, and one that was
    // too large.
    if (picture.rgb.empty())
        picture = proceduralPlanet(2048, 1024);
    // Derived before the first save, which hands picture.rgb on as writable data.
    std::vector<unsigned char> gloss = glossFromColour(picture);
    const std::string folder = argv[1];
    bool saved = save(folder + "/Earth.tga", picture, 24, picture.rgb);
    // save stands to the left of &&, so the gloss map is attempted even when the colour map
    // failed.
    saved = save(folder + "/Earthgloss.tga", picture, 8, gloss) && saved;
    return saved ? 0 : 1;
}
