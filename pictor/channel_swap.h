// Exchanging bytes 0 and 2 of every pixel: files hold B, G, R(, A), buffers R, G, B(, A).
#ifndef PICTOR_CHANNEL_SWAP_H
#define PICTOR_CHANNEL_SWAP_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pictor {

// The word forms below read bytes in memory order from the low end of a word.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pixel word forms assume a little-endian machine");

inline uint64_t load64(const unsigned char *bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline void store64(unsigned char *bytes, uint64_t word) { std::memcpy(bytes, &word, sizeof word); }

// Two 3-byte pixels in bytes 0-5 of a word, each with bytes 0 and 2 exchanged; bytes 6 and 7 pass
// unchanged, so a word stored back in place leaves the next pixel as it was.
inline uint64_t swapPairOf3(uint64_t word)
{
    return (word & 0xFFFF00FF0000FF00u) | ((word >> 16) & 0x00000000FF0000FFu) | ((word << 16) & 0x0000FF0000FF0000u);
}

// A word with 0xFF in the bytes named by the bits of mask (bit n: byte n).
constexpr uint64_t bytesOf(unsigned mask)
{
    uint64_t word = 0;
    for (unsigned n = 0; n < 8; ++n)
        if (mask & (1u << n))
            word |= uint64_t(0xFF) << (8 * n);
    return word;
}

// Eight 3-byte pixels in three words (24 bytes), each with bytes 0 and 2 exchanged. Whole words
// are read and written, none overlapping, so that a store never stands in the way of a later
// load of the bytes beside it, as an in-place pass would have it.
inline void swapEightOf3(uint64_t &first, uint64_t &second, uint64_t &third)
{
    const uint64_t a = first, b = second, c = third;
    first = (a & bytesOf(0x92)) | ((a >> 16) & bytesOf(0x09)) | ((a << 16) & bytesOf(0x24)) | (b << 48 & bytesOf(0x40));
    second = (b & bytesOf(0x24)) | (a >> 48 & bytesOf(0x01)) | ((b >> 16) & bytesOf(0x12)) |
             ((b << 16) & bytesOf(0x48)) | (c << 48 & bytesOf(0x80));
    third = (c & bytesOf(0x49)) | (b >> 48 & bytesOf(0x02)) | ((c >> 16) & bytesOf(0x24)) | ((c << 16) & bytesOf(0x90));
}

// Two 4-byte pixels in a word, each with bytes 0 and 2 exchanged.
inline uint64_t swapPairOf4(uint64_t word)
{
    return (word & 0xFF00FF00FF00FF00u) | ((word >> 16) & 0x000000FF000000FFu) | ((word << 16) & 0x00FF000000FF0000u);
}

// Exchanges bytes 0 and 2 of each of count pixels of bytesPerPixel (3 or more) bytes, in place.
void swapRedBlue(unsigned char *pixels, size_t count, size_t bytesPerPixel);

// Copies count pixels from source to destination (apart) with bytes 0 and 2 of each exchanged.
void copySwappingRedBlue(unsigned char *destination, const unsigned char *source, size_t count, size_t bytesPerPixel);

}  // namespace pictor

#endif
