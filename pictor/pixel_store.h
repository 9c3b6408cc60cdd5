// Tightly packed client memory around one upload or read, whatever the caller has set.
#ifndef PICTOR_PIXEL_STORE_H
#define PICTOR_PIXEL_STORE_H

#include "pictor/Pictor.h"

namespace pictor {

enum class PixelTransfer { Upload, Read };

const int kPixelStoreParameters = 8;

// The caller's pixel-store values and pixel buffer binding for one direction.
struct SavedPixelStore {
    PixelTransfer transfer;
    GLint values[kPixelStoreParameters];
    GLint buffer;
};

// Saves the caller's settings, then makes rows lie back to back at the start of our pointer: no row
// length, no skipped rows, pixels or images, alignment 1, no swapping, and no pixel buffer bound
// (which would make the pointer an offset into it).
SavedPixelStore packTightly(PixelTransfer transfer);

// Puts back what packTightly saved.
void restorePixelStore(const SavedPixelStore &saved);

}  // namespace pictor

#endif
