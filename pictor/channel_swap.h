// Exchanging bytes 0 and 2 of every pixel: files hold B, G, R(, A), buffers R, G, B(, A).
#ifndef PICTOR_CHANNEL_SWAP_H
#define PICTOR_CHANNEL_SWAP_H

#include <cstddef>

namespace pictor {

// Exchanges bytes 0 and 2 of each of count pixels of bytesPerPixel (3 or more) bytes, in place.
void swapRedBlue(unsigned char *pixels, size_t count, size_t bytesPerPixel);

// Copies count pixels from source to destination with bytes 0 and 2 of each exchanged.
void copySwappingRedBlue(unsigned char *destination, const unsigned char *source, size_t count,
                         size_t bytesPerPixel);

}  // namespace pictor

#endif
