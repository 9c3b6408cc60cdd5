// Reading TGA images: header checks and uncompressed rows; run-length packets in tga_run_length.cpp.
#include "common/page_hints.h"
#include "pictor/channel_swap.h"
#include "pictor/messages.h"
#include "pictor/tga_layout.h"
#include "pictor/tga_run_length.h"
#include "pictor/tga_source.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using pictor::Layout;
using pictor::rowOffset;

const GLubyte *const kTemplates[] = {TGAuncompressedheader, TGAcompressedheader, TGAuncompressedbwheader,
                                     TGAcompressedbwheader};

// Only the ID length, colour map and image type bytes are compared; the origin is not examined.
bool matchesTemplate(const GLubyte actualHeader[12])
{
    for (const GLubyte *candidate : kTemplates)
        if (std::memcmp(actualHeader, candidate, 8) == 0)
            return true;
    return false;
}

void printHeaderDump(const GLubyte actualHeader[12])
{
    for (int i = 0; i < 12; ++i)
        std::printf(PICTOR_MSG_HEADER_BYTE, actualHeader[i]);
    std::printf(PICTOR_MSG_HEADER_END);
}

bool isRunLength(GLubyte imageType)
{
    return imageType == TGAcompressedheader[2] || imageType == TGAcompressedbwheader[2];
}

// Exchanges red and blue in pixels just read, while they are still in the cache.
void toRGB(unsigned char *pixels, size_t bytes, const Layout &layout)
{
    if (layout.bytesPerPixel >= 3)
        pictor::swapRedBlue(pixels, (bytes + layout.bytesPerPixel - 1) / layout.bytesPerPixel, layout.bytesPerPixel);
}

bool readUncompressed(PictorSource source, unsigned char *image, const Layout &layout)
{
    // Bottom-first rows lie in buffer order, so they are read many rows to a call.
    const size_t rowsPerRead = layout.flipped ? 1 : std::max<size_t>(1, (size_t(1) << 18) / layout.rowSize);
    for (size_t row = 0; row < layout.height; row += rowsPerRead) {
        const size_t rows = std::min(rowsPerRead, layout.height - row);
        unsigned char *start = image + (layout.flipped ? rowOffset(layout, row) : row * layout.rowSize);
        const size_t bytes = rows * layout.rowSize;
        // Faults taken inside read(2) made half the loads of a 67 MB picture on huge pages four times slower.
        globeshine::MapForWriting(start, bytes);
        if (source.read(source.context, start, bytes) != bytes)
            return false;
        toRGB(start, bytes, layout);
    }
    return true;
}

// A file's sides are 16-bit: no picture goes beyond this.
const GLuint kAnySide = 0xFFFF;

bool isAcceptedDepth(GLubyte depth) { return depth == 8 || depth == 24 || depth == 32; }

}  // namespace

extern "C" char PictorReadTGAWithin(PictorSource source, const char *name, GLuint maxSide, TextureData *texture)
{
    texture->imageData = nullptr;
    GLubyte actualHeader[12];
    if (source.read(source.context, actualHeader, sizeof actualHeader) != sizeof actualHeader) {
        std::printf(PICTOR_MSG_SHORT_HEADER, name);
        return 0;
    }
    if (!matchesTemplate(actualHeader)) {
        printHeaderDump(actualHeader);
        std::printf(PICTOR_MSG_UNSUPPORTED, name);
        return 0;
    }
    GLubyte header[6];
    if (source.read(source.context, header, sizeof header) != sizeof header) {
        std::printf(PICTOR_MSG_SHORT_FILE, name);
        return 0;
    }
    texture->width = header[0] + 256u * header[1];
    texture->height = header[2] + 256u * header[3];
    if (texture->width == 0 || texture->height == 0 || !isAcceptedDepth(header[4]))
        return 0;
    texture->bpp = header[4];
    if (texture->width > maxSide || texture->height > maxSide) {
        std::printf(PICTOR_MSG_SIDE_LIMIT, name, texture->width, texture->height, maxSide);
        return 0;
    }

    Layout layout;
    layout.bytesPerPixel = texture->bpp / 8;
    layout.rowSize = texture->width * layout.bytesPerPixel;
    layout.height = texture->height;
    layout.flipped = (header[5] & 0x20u) != 0;
    // The byte size must fit 32 bits; 16-bit sides at 4 bytes per pixel can exceed it.
    const uint64_t imageSize = uint64_t(layout.rowSize) * layout.height;
    if (imageSize > UINT32_MAX) {
        std::printf(PICTOR_MSG_TOO_LARGE, name);
        return 0;
    }
    layout.imageSize = size_t(imageSize);

    unsigned char *image = static_cast<unsigned char *>(std::calloc(layout.imageSize, 1));
    if (image == nullptr)
        return 0;
    globeshine::AdviseHugePages(image, layout.imageSize);
    if (isRunLength(actualHeader[2])) {
        pictor::decodeRunLength(source, image, layout);
    } else if (!readUncompressed(source, image, layout)) {
        std::free(image);
        return 0;
    }
    texture->imageData = image;
    return 1;
}

extern "C" char PictorReadTGA(PictorSource source, const char *name, TextureData *texture)
{
    return PictorReadTGAWithin(source, name, kAnySide, texture);
}

extern "C" char PictorTextureDataWithin(const char *filename, GLuint maxSide, TextureData *texture)
{
    FILE *file = std::fopen(filename, "rb");
    if (file == nullptr) {
        texture->imageData = nullptr;
        std::printf(PICTOR_MSG_CANNOT_OPEN, filename);
        return 0;
    }
    const char loaded = PictorReadTGAWithin(PictorFileSource(file), filename, maxSide, texture);
    std::fclose(file);
    return loaded;
}

extern "C" char PictorTextureData(const char *filename, TextureData *texture)
{
    return PictorTextureDataWithin(filename, kAnySide, texture);
}
