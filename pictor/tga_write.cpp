// Writing pixel buffers as uncompressed TGA files.
#include "pictor/channel_swap.h"
#include "pictor/Pictor.h"
#include "pictor/messages.h"
#include "pictor/tga_sides.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Results of SaveDataToTGA; kNotWritten covers missing pixels as well as a failed write or close.
const int kWritten = 0;
const int kCannotOpen = -5;
const int kNotWritten = -6;

// Red and blue are exchanged a block at a time in a copy, so the caller's buffer stays as it was.
bool writePixels(FILE *file, const unsigned char *pixels, size_t count, size_t bytesPerPixel)
{
    const size_t size = count * bytesPerPixel;
    // Pixels this small hold no separate red and blue bytes, so they go out straight from the
    // caller's buffer. A depth below 8 gives size 0, which fwrite matches by returning 0.
    if (bytesPerPixel < 3)
        return std::fwrite(pixels, 1, size, file) == size;
    unsigned char block[1 << 15];
    // Rounded down to whole pixels so that none is split between two blocks: 3-byte pixels use
    // 32766 of the 32768 bytes.
    const size_t blockSize = sizeof block / bytesPerPixel * bytesPerPixel;
    for (size_t offset = 0; offset < size; offset += blockSize) {
        const size_t bytes = std::min(size - offset, blockSize);
        pictor::copySwappingRedBlue(block, pixels + offset, bytes / bytesPerPixel, bytesPerPixel);
        if (std::fwrite(block, 1, bytes, file) != bytes)
            return false;
    }
    return true;
}

void fillHeader(unsigned char header[18], unsigned width, unsigned height, unsigned char pixelDepth)
{
    std::memcpy(header, TGAuncompressedheader, 12);
    // Sides are stored low byte first: a width of 300 (0x012C) becomes 0x2C, 0x01.
    header[12] = (unsigned char)(width & 0xFF);
    header[13] = (unsigned char)(width >> 8);
    header[14] = (unsigned char)(height & 0xFF);
    header[15] = (unsigned char)(height >> 8);
    header[16] = pixelDepth;
    header[17] = 0;  // the first stored row is the bottom row
}

}  // namespace

extern "C" int SaveDataToTGA(const char *filename, short width, short height, unsigned char pixelDepth,
                             const unsigned char *imageData)
{
    // The file holds unsigned 16-bit sides; the same bits are taken here.
    const unsigned columns = (unsigned short)width, rows = (unsigned short)height;
    const size_t bytesPerPixel = pixelDepth / 8;
    const size_t pixels = size_t(columns) * rows;
    // Tested before fopen, whose "wb" mode would already have emptied an existing file.
    if (imageData == nullptr && pixels * bytesPerPixel > 0)
        return kNotWritten;
    FILE *file = std::fopen(filename, "wb");
    if (file == nullptr)
        return kCannotOpen;
    unsigned char header[18];
    fillHeader(header, columns, rows, pixelDepth);
    bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                   writePixels(file, imageData, pixels, bytesPerPixel);
    // fclose stands first so that it runs even after a failed write; buffered bytes may fail only
    // when it flushes them.
    written = std::fclose(file) == 0 && written;
    return written ? kWritten : kNotWritten;
}

extern "C" void SaveTGA(const TextureData *tex, const char *filename)
{
    // Must precede the casts to short, which would turn 65537 into 1. A side of 40000 becomes
    // -25536 there and is 40000 again once SaveDataToTGA casts it to unsigned short.
    if (!pictor::sidesFitTGA(tex->width, tex->height)) {
        std::printf(PICTOR_MSG_SAVE_SIZE, tex->width, tex->height, filename);
        return;
    }
    SaveDataToTGA(filename, (short)tex->width, (short)tex->height, (unsigned char)tex->bpp, tex->imageData);
}
