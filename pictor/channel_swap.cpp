#include "pictor/channel_swap.h"

namespace pictor {

namespace {

// Two pixels a word while a whole word lies within the pixels, the rest one at a time. In place
// (destination == source) too: each word is read before the store that overlaps the next one.
template <size_t BytesPerPixel>
void copySwappedPairs(unsigned char *destination, const unsigned char *source, size_t count)
{
    const size_t pairBytes = 2 * BytesPerPixel;
    size_t i = 0;
    for (; (i + 2) * BytesPerPixel + (8 - pairBytes) <= count * BytesPerPixel; i += 2) {
        const uint64_t word = load64(source + i * BytesPerPixel);
        store64(destination + i * BytesPerPixel, BytesPerPixel == 3 ? swapPairOf3(word) : swapPairOf4(word));
    }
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
        copySwappedPairs<4>(destination, source, count);
    else if (bytesPerPixel == 3)
        copySwappedPairs<3>(destination, source, count);
    else
        copySwappedAny(destination, source, count, bytesPerPixel);
}

void swapRedBlue(unsigned char *pixels, size_t count, size_t bytesPerPixel)
{
    copySwappingRedBlue(pixels, pixels, count, bytesPerPixel);
}

}  // namespace pictor
