#include "pictor/channel_swap.h"

#include <cstdint>
#include <cstring>

namespace pictor {

namespace {

// Whole words let the compiler vectorise the common 32-bit case.
inline uint32_t swappedWord(uint32_t bgra)
{
    return (bgra & 0xFF00FF00u) | ((bgra >> 16) & 0xFFu) | ((bgra & 0xFFu) << 16);
}

void copySwapped4(unsigned char *destination, const unsigned char *source, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, source + i * 4, 4);
        word = swappedWord(word);
        std::memcpy(destination + i * 4, &word, 4);
    }
}

void copySwapped3(unsigned char *destination, const unsigned char *source, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const unsigned char b = source[i * 3], g = source[i * 3 + 1], r = source[i * 3 + 2];
        destination[i * 3] = r;
        destination[i * 3 + 1] = g;
        destination[i * 3 + 2] = b;
    }
}

void copySwappedAny(unsigned char *destination, const unsigned char *source, size_t count,
                    size_t bytesPerPixel)
{
    for (size_t i = 0; i < count; ++i) {
        const unsigned char *from = source + i * bytesPerPixel;
        unsigned char *to = destination + i * bytesPerPixel;
        const unsigned char b = from[0];
        std::memmove(to, from, bytesPerPixel);
        to[0] = to[2];
        to[2] = b;
    }
}

}  // namespace

void copySwappingRedBlue(unsigned char *destination, const unsigned char *source, size_t count,
                         size_t bytesPerPixel)
{
    if (bytesPerPixel == 4)
        copySwapped4(destination, source, count);
    else if (bytesPerPixel == 3)
        copySwapped3(destination, source, count);
    else
        copySwappedAny(destination, source, count, bytesPerPixel);
}

void swapRedBlue(unsigned char *pixels, size_t count, size_t bytesPerPixel)
{
    copySwappingRedBlue(pixels, pixels, count, bytesPerPixel);
}

}  // namespace pictor
