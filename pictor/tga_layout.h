// Where the rows of a TGA file go in the pixel buffer.
#ifndef PICTOR_TGA_LAYOUT_H
#define PICTOR_TGA_LAYOUT_H

#include <cstddef>

namespace pictor {

struct Layout {
    size_t bytesPerPixel;
    size_t rowSize;
    size_t height;
    size_t imageSize;
    bool flipped;  // the first stored row is the top row of the picture
};

// Buffer offset of the n-th row in file order, so that buffer row 0 is the bottom row.
inline size_t rowOffset(const Layout &layout, size_t fileRow)
{
    const size_t bufferRow = layout.flipped ? layout.height - 1 - fileRow : fileRow;
    return bufferRow * layout.rowSize;
}

}  // namespace pictor

#endif
