// Reading TGA images: header checks, uncompressed rows and run-length packets.
#include "pictor/channel_swap.h"
#include "pictor/messages.h"
#include "pictor/tga_source.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace {

const GLubyte *const kTemplates[] = {TGAuncompressedheader, TGAcompressedheader,
                                     TGAuncompressedbwheader, TGAcompressedbwheader};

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

struct Layout {
    size_t bytesPerPixel;
    size_t rowSize;
    size_t height;
    size_t imageSize;
    bool flipped;  // the first stored row is the top row of the picture
};

// Buffer offset of the n-th row in file order, so that buffer row 0 is the bottom row.
size_t rowOffset(const Layout &layout, size_t fileRow)
{
    const size_t bufferRow = layout.flipped ? layout.height - 1 - fileRow : fileRow;
    return bufferRow * layout.rowSize;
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
        if (source.read(source.context, start, bytes) != bytes)
            return false;
        toRGB(start, bytes, layout);
    }
    return true;
}

// Packets are decoded from a block of the input rather than a byte at a time.
class PacketInput {
public:
    explicit PacketInput(PictorSource source) : source_(source) {}

    // Copies up to size bytes; fewer only when the input has ended.
    size_t take(unsigned char *destination, size_t size)
    {
        size_t copied = 0;
        while (copied < size) {
            if (position_ == end_ && !refill())
                break;
            const size_t count = std::min(size - copied, end_ - position_);
            std::memcpy(destination + copied, block_ + position_, count);
            position_ += count;
            copied += count;
        }
        return copied;
    }

private:
    bool refill()
    {
        end_ = source_.read(source_.context, block_, sizeof block_);
        position_ = 0;
        return end_ > 0;
    }

    PictorSource source_;
    unsigned char block_[1 << 16];
    size_t position_ = 0;
    size_t end_ = 0;
};

// The write position of the packet stream: rows in file order, each filled
// from its start; a packet that reaches a row end carries on in the next row.
class RowCursor {
public:
    RowCursor(unsigned char *image, const Layout &layout) : image_(image), layout_(layout) {}

    bool done() const { return fileRow_ == layout_.height; }
    unsigned char *position() const { return image_ + rowOffset(layout_, fileRow_) + filled_; }
    size_t roomInRow() const { return layout_.rowSize - filled_; }

    void advance(size_t bytes)
    {
        filled_ += bytes;
        if (filled_ == layout_.rowSize) {
            filled_ = 0;
            ++fileRow_;
        }
    }

private:
    unsigned char *image_;
    const Layout &layout_;
    size_t fileRow_ = 0;
    size_t filled_ = 0;
};

void fillPixels(unsigned char *destination, const unsigned char *pixel, size_t bytesPerPixel, size_t count)
{
    if (bytesPerPixel == 1) {
        std::memset(destination, pixel[0], count);
        return;
    }
    // Long runs go out in 48-byte blocks (16 pixels of 3 bytes or 12 of 4).
    unsigned char pattern[48];
    const size_t pixelsPerBlock = sizeof pattern / bytesPerPixel;
    const size_t patternPixels = std::min(count, pixelsPerBlock);
    for (size_t i = 0; i < patternPixels; ++i)
        std::memcpy(pattern + i * bytesPerPixel, pixel, bytesPerPixel);
    for (; count >= pixelsPerBlock; count -= pixelsPerBlock, destination += sizeof pattern)
        std::memcpy(destination, pattern, sizeof pattern);
    std::memcpy(destination, pattern, count * bytesPerPixel);
}

// Pixels a run reaches beyond the last row are dropped.
void writeRun(RowCursor &out, const unsigned char *pixel, size_t bytesPerPixel, size_t count)
{
    while (count > 0 && !out.done()) {
        const size_t pixels = std::min(count, out.roomInRow() / bytesPerPixel);
        fillPixels(out.position(), pixel, bytesPerPixel, pixels);
        out.advance(pixels * bytesPerPixel);
        count -= pixels;
    }
}

// Returns false when the input ends inside the packet; the bytes it did hold are kept,
// and a pixel cut short is exchanged like the others, its missing bytes zero.
bool copyRaw(PacketInput &in, RowCursor &out, size_t bytes, const Layout &layout)
{
    while (bytes > 0 && !out.done()) {
        const size_t wanted = std::min(bytes, out.roomInRow());
        unsigned char *start = out.position();
        const size_t got = in.take(start, wanted);
        toRGB(start, got, layout);
        out.advance(got);
        if (got < wanted)
            return false;
        bytes -= got;
    }
    return true;
}

// Decodes until the last row is complete or the input ends; what is not decoded stays zero.
void decodeRunLength(PictorSource source, unsigned char *image, const Layout &layout)
{
    PacketInput in(source);
    RowCursor out(image, layout);
    const size_t bytesPerPixel = layout.bytesPerPixel;
    while (!out.done()) {
        unsigned char header;
        if (in.take(&header, 1) != 1)
            return;
        const size_t count = (header & 0x7Fu) + 1;
        if (header & 0x80u) {
            unsigned char pixel[4];
            if (in.take(pixel, bytesPerPixel) != bytesPerPixel)
                return;
            toRGB(pixel, bytesPerPixel, layout);
            writeRun(out, pixel, bytesPerPixel, count);
        } else if (!copyRaw(in, out, count * bytesPerPixel, layout)) {
            return;
        }
    }
}

// A big picture is written once from end to end; on huge pages it costs a fraction of the
// page faults. Only a hint: the block stays an ordinary one that its owner frees.
void adviseHugePages(unsigned char *image, size_t size)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t page = 4096, huge = uintptr_t(2) << 20;
    if (size < 2 * huge)
        return;
    const uintptr_t start = (uintptr_t(image) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(image) + size) & ~(page - 1);
    madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
    (void)image;
    (void)size;
#endif
}

// A file's sides are 16-bit: no picture goes beyond this.
const GLuint kAnySide = 0xFFFF;

bool isAcceptedDepth(GLubyte depth)
{
    return depth == 8 || depth == 24 || depth == 32;
}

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
    adviseHugePages(image, layout.imageSize);
    if (isRunLength(actualHeader[2])) {
        decodeRunLength(source, image, layout);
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
