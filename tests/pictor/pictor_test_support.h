// Helpers for the image library's tests: temp folders, hand-made TGA bytes, captured output.
#ifndef PICTOR_TEST_SUPPORT_H
#define PICTOR_TEST_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    std::string path(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The 18 header bytes of a TGA file.
struct TgaHeader {
    uint8_t imageType = 2;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint16_t colourMapLength = 0;
    uint8_t colourMapEntrySize = 0;
};

Bytes headerBytes(const TgaHeader &header);
Bytes concat(const std::vector<Bytes> &parts);

void writeFile(const std::string &path, const Bytes &bytes);
Bytes readFile(const std::string &path);

// Everything written to standard output (through stdio or the descriptor) while it lives.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Ends the capture (once) and returns what was written.
    std::string finish();

private:
    int savedDescriptor_;
    std::string path_;
    bool finished_ = false;
    std::string text_;
};

// The line an unsupported file's first twelve bytes are dumped as.
std::string headerDump(const Bytes &fileBytes);

// FNV-1a, 32 bits, as 8 lower-case hex digits.
std::string fnv1a(const uint8_t *data, size_t size);

#endif
