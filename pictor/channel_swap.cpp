#include "pictor/channel_swap.h"

namespace pictor {

namespace {

// Eight 3-byte pixels or two 4-byte pixels a step while whole words lie within the pixels, the rest
// one at a time. In place (destination == source) too: the words of a step are read before they
// are written, and no step writes what a later one reads.
template <size_t BytesPerPixel>
void copySwappedWords(unsigned char *destination, const unsigned char *source, size_t count)
{
    size_t i = 0;
    if (BytesPerPixel == 3)
        for (; i + 8 <= count; i += 8) {
            uint64_t a = load64(source + i * 3), b = load64(source + i * 3 + 8), c = load64(source + i * 3 + 16);
            swapEightOf3(a, b, c);
            store64(destination + i * 3, a);
            store64(destination + i * 3 + 8, b);
            store64(destination + i * 3 + 16, c);
        }
    else
        for (; i + 2 <= count; i += 2)
            store64(destination + i * 4, swapPairOf4(load64(source + i * 4)));
    for (; i < count; ++i) {
        const unsigned char *from = source + i * BytesPerPixel;
        unsigned char *to = destination + i * BytesPerPixel;
        const unsigned char b = from[0], r = from[2];
        to[1] = from[1];
        if (BytesPerPixel == 4)
            to[3] = from[3];
        to[0] = r;
        to[2] = b;
    }
}

void copySwappedAny(unsigned char *destination, const unsigned char *source, size_t count, size_t bytesPerPixel)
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

void copySwappingRedBlue(unsigned char *destination, const unsigned char *source, size_t count, size_t bytesPerPixel)
{
    if (bytesPerPixel == 4)
        copySwappedWords<4>(destination, source, count);
    else if (bytesPerPixel == 3)
        copySwappedWords<3>(destination, source, count);
    else
        copySwappedAny(destination, source, count, bytesPerPixel);
}

void swapRedBlue(unsigned char *pixels, size_t count, size_t bytesPerPixel)
{
    copySwappingRedBlue(pixels, pixels, count, bytesPerPixel);
}

}  // namespace pictor
