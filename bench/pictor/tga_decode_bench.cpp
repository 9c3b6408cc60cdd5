// PictorTextureData against stb_image and against the memory limit, on 4096 x 4096 TGA files
// written here. Each load runs in a process of its own (fresh heap and fresh pages, as in a
// program that loads one image), the file in the page cache; the three take turns within every
// round, the order turning from round to round. Prints a Markdown table of min and median times.
// Usage: pictor_bench [rounds [words a file label must contain]]
//        pictor_bench --write folder      writes the input files there, for comparing decodes
//        pictor_bench --child kind path   one timed load (kind: limit, pictor, stb), prints ms
#include "pictor/Pictor.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// makeFile splits this into two header bytes, low then high: 4096 is 0x1000, stored as 0x00, 0x10.
// photoChannel divides by 4096.0 on its own, so another side here would show more or less of the
// pattern instead of scaling it.
const int kSide = 4096;

// Noise fills pixels from a random generator, so equal neighbours are rare; Photo gives the mix of
// runs and texture that the run-length packets need.
enum class Content { Noise, Photo };

// The depth is in bits and has to be 8, 24 or 32, the layouts makePixels can fill. The file names
// must differ, because the files of one run share a folder.
struct Case {
    const char *label;
    const char *fileName;
    int depth;
    bool runLength;
    Content content;
    bool topFirst;
};

const Case kCases[] = {
    {"uncompressed 24-bit", "raw24.tga", 24, false, Content::Noise, false},
    {"uncompressed 32-bit", "raw32.tga", 32, false, Content::Noise, false},
    {"RLE photo 24-bit", "photo24.tga", 24, true, Content::Photo, false},
    {"RLE photo 24-bit, top-first", "photo24top.tga", 24, true, Content::Photo, true},
    {"RLE photo 32-bit", "photo32.tga", 32, true, Content::Photo, false},
    {"RLE photo 8-bit grey", "photo8.tga", 8, true, Content::Photo, false},
};

// Every step can be undone modulo 2^32 (shifted xors and multiplications by odd numbers), so
// different inputs never share a hash. The unsigned products wrap by definition.
uint32_t hashOf(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// A photograph's packets without a photograph: shading that steps every few pixels (runs of a few
// pixels), and fine texture over half of the picture (raw packets, broken by short runs). On
// 24 bits about 1.45 million run and 0.63 million raw packets, a 29 MB file.
uint8_t photoChannel(int x, int y, int channel)
{
    const double fx = x / 4096.0, fy = y / 4096.0;
    // The two waves keep the shade between 10 and 230. With at most 5 of noise on top, the clamp
    // at the end is never reached.
    const double shade =
        120 + 70 * std::sin(17.0 * fx + 1.3 * channel) * std::cos(1.7 * fy + channel) + 40 * std::sin(5.3 * fy + fx);
    // Texture where a slow pattern is positive: about half of the picture.
    const double texture = std::sin(9.0 * fx + 3.0 * std::sin(7.0 * fy)) * std::cos(6.0 * fy) > 0.0 ? 1.0 : 0.0;
    // The hash depends on position and channel alone, so the texture comes out the same in every
    // run and the files can be reproduced.
    const uint32_t h = hashOf(uint32_t(y) * 4099u + uint32_t(x) * 7u + uint32_t(channel));
    const double noise = texture * double(h % 6);
    // Rounding down to a multiple of 3 is what makes runs: slow shading stays on one step for
    // several pixels. A shade of 100.4 gives 99 without noise, 102 with noise 2 and 105 with noise
    // 5, so texture breaks the runs.
    const double value = std::floor((shade + noise) / 3.0) * 3.0;
    return uint8_t(std::min(255.0, std::max(0.0, value)));
}

// Stored pixels (B, G, R(, A) or grey) in file order.
Bytes makePixels(int bytesPerPixel, Content content)
{
    Bytes pixels(size_t(kSide) * kSide * bytesPerPixel);
    // The fixed seed makes the noise files identical from run to run. It must not be zero: the
    // shifts and xors below would then yield zero for ever.
    uint32_t state = 0x12345678u;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t *pixel = &pixels[(size_t(y) * kSide + x) * bytesPerPixel];
            if (content == Content::Noise) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // Copies the first bytes of the four-byte state, which is why a pixel may have
                // four bytes at most.
                std::memcpy(pixel, &state, bytesPerPixel);
            } else if (bytesPerPixel == 1) {
                // Weights 1, 2, 1 over 4. The sum is made in int, so it can't wrap: three channels
                // of 255 give 1020 / 4 = 255.
                pixel[0] = uint8_t((photoChannel(x, y, 0) + 2 * photoChannel(x, y, 1) + photoChannel(x, y, 2)) / 4);
            } else {
                for (int c = 0; c < 3; ++c)
                    pixel[c] = photoChannel(x, y, c);
                // A constant alpha never breaks a run, so the 32-bit photo has exactly the packets
                // of the 24-bit one.
                if (bytesPerPixel == 4)
                    pixel[3] = 255;
            }
        }
    return pixels;
}

bool samePixel(const uint8_t *a, const uint8_t *b, int bytesPerPixel) { return std::memcmp(a, b, bytesPerPixel) == 0; }

// encodeRow only adds to these, so the totals span all rows of a file and each file needs a fresh
// one.
struct PacketCounts {
    size_t runs = 0, raws = 0;
};

// Run packets for two or more equal pixels, raw packets between them, each ending at its row's end.
void encodeRow(const uint8_t *row, int bytesPerPixel, Bytes &out, PacketCounts &counts)
{
    // The first pixel not yet encoded. Each turn writes one packet and moves on by at least one
    // pixel, so the loop ends exactly at the row's end.
    int i = 0;
    while (i < kSide) {
        int run = 1;
        // The bound is tested before the pixels are compared, since in the last row the next pixel
        // would lie past the buffer. A packet holds 128 pixels at most because its length has
        // seven bits.
        while (i + run < kSide && run < 128 &&
               samePixel(row + (i + run) * bytesPerPixel, row + i * bytesPerPixel, bytesPerPixel))
            ++run;
        if (run >= 2) {
            // The high bit marks a run and the rest is the length less one: 5 equal pixels give
            // 0x84 and one pixel, 128 give 0xFF.
            out.push_back(uint8_t(0x80 | (run - 1)));
            out.insert(out.end(), row + i * bytesPerPixel, row + (i + 1) * bytesPerPixel);
            i += run;
            ++counts.runs;
            continue;
        }
        // Pixel i is known not to start a run, so it goes in unchecked. The packet stops before a
        // pixel that equals its successor, leaving that pair to the next turn: A B C C D becomes
        // 0x01 A B, 0x81 C, 0x00 D.
        int raw = 1;
        while (i + raw < kSide && raw < 128 &&
               !(i + raw + 1 < kSide &&
                 samePixel(row + (i + raw) * bytesPerPixel, row + (i + raw + 1) * bytesPerPixel, bytesPerPixel)))
            ++raw;
        out.push_back(uint8_t(raw - 1));
        out.insert(out.end(), row + i * bytesPerPixel, row + (i + raw) * bytesPerPixel);
        i += raw;
        ++counts.raws;
    }
}

// The counts change only for run-length files; the uncompressed path returns before any packet is
// written.
Bytes makeFile(const Case &c, PacketCounts &counts)
{
    const int bytesPerPixel = c.depth / 8;
    const Bytes pixels = makePixels(bytesPerPixel, c.content);
    // Type 2 is plain colour and 3 plain grey; adding 8 gives their run-length forms, 10 and 11.
    // The top-first case differs only in the descriptor bit 0x20: its pixels are stored in the
    // same order, so it decodes to the picture upside down.
    const uint8_t header[18] = {0,
                                0,
                                uint8_t(c.runLength ? (c.depth == 8 ? 11 : 10) : (c.depth == 8 ? 3 : 2)),
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                uint8_t(kSide & 0xFF),
                                uint8_t(kSide >> 8),
                                uint8_t(kSide & 0xFF),
                                uint8_t(kSide >> 8),
                                uint8_t(c.depth),
                                uint8_t(c.topFirst ? 0x20 : 0)};
    Bytes file;
    // Exact for an uncompressed file, only an estimate for an encoded one.
    file.reserve(sizeof header + pixels.size());
    file.assign(header, header + sizeof header);
    if (!c.runLength) {
        file.insert(file.end(), pixels.begin(), pixels.end());
        return file;
    }
    const size_t rowSize = size_t(kSide) * bytesPerPixel;
    for (int row = 0; row < kSide; ++row)
        encodeRow(&pixels[row * rowSize], bytesPerPixel, file, counts);
    return file;
}

bool writeWhole(const std::string &path, const Bytes &bytes)
{
    FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose flushes what is still buffered, so a full disk may show only here. It stands first in
    // the condition so that the file is closed after a short write too.
    return std::fclose(out) == 0 && written;
}

// The whole file, for stb's reading from memory.
bool readWhole(const std::string &path, Bytes *bytes)
{
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0)
        return false;
    bytes->resize(size_t(info.st_size));
    size_t got = 0;
    while (got < bytes->size()) {
        // read may return fewer bytes than asked for, hence the loop. End of file and an error
        // both leave it early, and the short count then makes the function return false.
        const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd);
    return got == bytes->size();
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor of any reader: read(2) of the file into a fresh buffer, then every pixel byte copied
// into a fresh image buffer (the file's bytes over again where the file is shorter).
double timeLimit(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0)
        return -1;
    // The header is read ahead of the clock, only to learn the size of the image. pread leaves the
    // file position alone.
    unsigned char header[18];
    if (pread(fd, header, sizeof header, 0) != ssize_t(sizeof header))
        return -1;
    const size_t imageSize =
        size_t(header[12] | header[13] << 8) * size_t(header[14] | header[15] << 8) * (header[16] / 8);
    const size_t fileSize = size_t(info.st_size);
    // The clock starts before both allocations, so the cost of touching fresh pages counts, as it
    // does for a real reader.
    const Clock::time_point start = Clock::now();
    unsigned char *file = static_cast<unsigned char *>(std::malloc(fileSize));
    size_t got = 0;
    while (got < fileSize) {
        const ssize_t n = pread(fd, file + got, fileSize - got, off_t(got));
        if (n <= 0)
            return -1;
        got += size_t(n);
    }
    unsigned char *image = static_cast<unsigned char *>(std::malloc(imageSize));
    // The last copy is cut to what is left. A 29 MB file fills a 50.3 MB image in two copies, of
    // 29 and 21.3 MB; an uncompressed file is 18 bytes longer than its image and needs one.
    for (size_t offset = 0; offset < imageSize; offset += fileSize)
        std::memcpy(image + offset, file, std::min(fileSize, imageSize - offset));
    const double ms = since(start);
    // Reading a byte back keeps the image in use, so the compiler has no ground to drop the copies
    // as dead.
    volatile unsigned char sink = image[imageSize / 2];
    (void)sink;
    close(fd);
    return ms;
}

// Unlike timeStb, this counts opening and reading the file. A negative time stands for a failed
// load here and in the other timing functions.
double timePictor(const std::string &path)
{
    TextureData texture{};
    const Clock::time_point start = Clock::now();
    const char loaded = PictorTextureData(path.c_str(), &texture);
    const double ms = since(start);
    return loaded ? ms : -1;
}

// stb decodes from memory: the file is read before the clock starts.
double timeStb(const std::string &path)
{
    Bytes file;
    if (!readWhole(path, &file))
        return -1;
    // Turns on the flip to bottom row first, the order Pictor returns; the flip itself happens
    // inside the timed call.
    stbi_set_flip_vertically_on_load(1);
    int width, height, channels;
    const Clock::time_point start = Clock::now();
    unsigned char *pixels = stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 0);
    const double ms = since(start);
    return pixels != nullptr ? ms : -1;
}

// Any kind other than limit and pictor runs stb. A failure shows twice, as a negative number and
// as exit status 1, and childTime looks at both.
int runChild(const std::string &kind, const std::string &path)
{
    const double ms = kind == "limit" ? timeLimit(path) : kind == "pictor" ? timePictor(path) : timeStb(path);
    std::printf("%.3f\n", ms);
    return ms < 0 ? 1 : 0;
}

// Both readers hand back the bottom row first, R, G, B(, A): the same bytes.
bool sameResult(const std::string &path)
{
    TextureData texture{};
    const bool ours = PictorTextureData(path.c_str(), &texture) == 1;
    stbi_set_flip_vertically_on_load(1);
    int width = 0, height = 0, channels = 0;
    unsigned char *theirs = stbi_load(path.c_str(), &width, &height, &channels, 0);
    // The order of the tests matters: the bytes are compared only once both loads succeeded and
    // the sizes agree, so memcmp stays within both buffers.
    const bool same = ours && theirs != nullptr && GLuint(width) == texture.width && GLuint(height) == texture.height &&
                      GLuint(channels) == texture.bpp / 8 &&
                      std::memcmp(texture.imageData, theirs, size_t(width) * height * channels) == 0;
    std::free(texture.imageData);
    stbi_image_free(theirs);
    return same;
}

double childTime(const std::string &self, const char *kind, const std::string &path)
{
    const std::string command = "'" + self + "' --child " + kind + " '" + path + "'";
    FILE *child = popen(command.c_str(), "r");
    double ms = -1;
    if (child == nullptr || std::fscanf(child, "%lf", &ms) != 1)
        ms = -1;
    // pclose waits for the child, so no two loads overlap. A bad exit status overrides a number
    // that was read.
    if (child != nullptr && pclose(child) != 0)
        ms = -1;
    return ms;
}

// Takes a copy, as sorting would disturb the caller's round order. The list must not be empty.
// Eleven values give the sixth; an even count gives the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double minimum(const std::vector<double> &values) { return *std::min_element(values.begin(), values.end()); }

// The folder has to exist already, and the first file that can't be written ends the work.
int writeInputs(const std::string &folder)
{
    for (const Case &c : kCases) {
        PacketCounts counts;
        if (!writeWhole(folder + "/" + c.fileName, makeFile(c, counts))) {
            std::fprintf(stderr, "could not write %s/%s\n", folder.c_str(), c.fileName);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child")
        return runChild(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--write")
        return writeInputs(argv[2]);
    // atoi gives 0 for text that is no number, which max raises to one round, so the lists of
    // times are never empty.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const std::string only = argc > 2 ? argv[2] : "";
    // The children are started by this path. Linux's link to the running program is resolved here
    // because argv[0] may be a bare name found through PATH.
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();

    std::string folder = (std::filesystem::temp_directory_path() / "pictor_bench_XXXXXX").string();
    // mkdtemp replaces the six X's in place, so from here on the string holds the real folder
    // name.
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    // The times are indexed by kind in the order of kinds below: limit, pictor, stb. The Case
    // pointer stays valid because kCases lives as long as the program.
    struct Input {
        const Case *c;
        std::string path;
        double megabytes;
        PacketCounts counts;
        bool same;
        std::vector<double> times[3];
    };
    std::vector<Input> inputs;
    for (const Case &c : kCases) {
        // A case-sensitive match anywhere in the label: "24-bit" keeps three of the six cases.
        if (std::string(c.label).find(only) == std::string::npos)
            continue;
        Input input{&c, folder + "/" + c.fileName, 0, {}, false, {}};
        const Bytes file = makeFile(c, input.counts);
        input.megabytes = file.size() / 1e6;
        if (!writeWhole(input.path, file)) {
            std::fprintf(stderr, "could not write %s\n", input.path.c_str());
            return 1;
        }
        input.same = sameResult(input.path);  // also brings the file into the page cache
        inputs.push_back(std::move(input));
    }

    const char *kinds[3] = {"limit", "pictor", "stb"};
    bool failed = false;
    for (int round = 0; round < rounds; ++round)
        for (Input &input : inputs)
            for (int k = 0; k < 3; ++k) {
                // Round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1, so no
                // reader always follows the same position in the round.
                const int kind = (k + round) % 3;
                const double ms = childTime(self, kinds[kind], input.path);
                failed = failed || ms < 0;
                input.times[kind].push_back(ms);
            }

    std::printf("%d x %d pixels, %d interleaved rounds, one process per load; min / median ms\n\n", kSide, kSide,
                rounds);
    std::printf("| file | MB | packets (run + raw) | limit | Pictor | stb_image | Pictor / limit | Pictor / stb |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    bool allSame = true;
    for (const Input &input : inputs) {
        const std::vector<double> &limit = input.times[0], &ours = input.times[1], &stb = input.times[2];
        char packets[64] = "-";
        // An uncompressed file keeps the dash, having no packets to count.
        if (input.c->runLength)
            std::snprintf(packets, sizeof packets, "%.2fM + %.2fM", input.counts.runs / 1e6, input.counts.raws / 1e6);
        // Below 1 in a ratio column means Pictor took less time: medians of 30 and 40 ms print
        // 0.75.
        std::printf("| %s | %.1f | %s | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f | %.2f | %.2f |%s\n", input.c->label,
                    input.megabytes, packets, minimum(limit), median(limit), minimum(ours), median(ours), minimum(stb),
                    median(stb), median(ours) / median(limit), median(ours) / median(stb),
                    input.same ? "" : " RESULTS DIFFER");
        allSame = allSame && input.same;
    }
    std::filesystem::remove_all(folder);
    std::printf("\nratios of medians; %s\n",
                allSame ? "identical buffers from both readers on every file" : "BUFFERS DIFFER");
    if (failed)
        std::printf("SOME LOADS FAILED\n");
    // Differing buffers or a single failed load make the exit status 1, so a script can notice
    // without reading the table.
    return allSame && !failed ? 0 : 1;
}
