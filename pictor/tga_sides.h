// The widths and heights a TGA file can hold.
#ifndef PICTOR_TGA_SIDES_H
#define PICTOR_TGA_SIDES_H

namespace pictor {

// The file's width and height fields are unsigned 16-bit.
inline bool sidesFitTGA(long long width, long long height)
{
    return width >= 0 && height >= 0 && width <= 0xFFFF && height <= 0xFFFF;
}

}  // namespace pictor

#endif
