// Saving a rectangle of the frame buffer as a TGA file.
#include "pictor/Pictor.h"
#include "pictor/PictorMessages.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The file's sides are 16-bit.
bool fitsTGA(GLint w, GLint h)
{
    return w >= 0 && h >= 0 && w <= 0xFFFF && h <= 0xFFFF;
}

// Rows come back to back whatever their byte length: read with an alignment of 1.
void readRGB(GLint x, GLint y, GLint w, GLint h, unsigned char *buffer)
{
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
}

}  // namespace

extern "C" void SaveFramebufferToTGA(const char *filename, GLint x, GLint y, GLint w, GLint h)
{
    if (!fitsTGA(w, h)) {
        std::printf(PICTOR_MSG_CAPTURE_SIZE, w, h, filename);
        return;
    }
    const size_t size = size_t(w) * size_t(h) * 3;
    // One byte at least, so that an empty capture is not taken for a failed allocation.
    unsigned char *buffer = static_cast<unsigned char *>(std::malloc(size > 0 ? size : 1));
    if (buffer == nullptr) {
        std::printf(PICTOR_MSG_CAPTURE_MEMORY, w, h, filename);
        return;
    }
    readRGB(x, y, w, h, buffer);
    const int result = SaveDataToTGA(filename, (short)w, (short)h, 24, buffer);
    std::printf(PICTOR_MSG_SAVE_RESULT, result);
    std::free(buffer);
}
