// Helpers for the image library's tests: hand-made TGA bytes and their hashes.
#ifndef PICTOR_TEST_SUPPORT_H
#define PICTOR_TEST_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "scratch.h"

using Bytes = std::vector<uint8_t>;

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

// The line an unsupported file's first twelve bytes are dumped as.
std::string headerDump(const Bytes &fileBytes);

// FNV-1a, 32 bits, as 8 lower-case hex digits.
std::string fnv1a(const uint8_t *data, size_t size);

#endif
