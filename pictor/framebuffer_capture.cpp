// Saving a rectangle of the frame buffer as a TGA file.
#include "pictor/Pictor.h"
#include "pictor/messages.h"
#include "pictor/pixel_store.h"
#include "pictor/tga_sides.h"

#include <cstdio>
#include <cstdlib>

namespace {

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// A multisampled framebuffer object cannot be read from directly. GL reports the samples of the draw
// framebuffer only, so the read framebuffer is bound for drawing while asking.
bool readFramebufferIsMultisampled(GLint readFramebuffer)
{
    const GLint drawFramebuffer = integer(GL_DRAW_FRAMEBUFFER_BINDING);
    if (drawFramebuffer != readFramebuffer)
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(readFramebuffer));
    const GLint sampleBuffers = integer(GL_SAMPLE_BUFFERS);
    if (drawFramebuffer != readFramebuffer)
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    return sampleBuffers > 0;
}

GLint readAttachmentParameter(GLenum readBuffer, GLenum name)
{
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, readBuffer, name, &value);
    return value;
}

// Why glReadPixels would fail on the current read framebuffer and deliver nothing, or null when it can
// be read. Asked beforehand so that the caller's pending GL errors stay pending.
const char *whyFramebufferCannotBeRead()
{
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return PICTOR_REASON_INCOMPLETE;
    const GLint readBuffer = integer(GL_READ_BUFFER);
    if (readBuffer == GL_NONE)
        return PICTOR_REASON_NO_READ_BUFFER;
    const GLint readFramebuffer = integer(GL_READ_FRAMEBUFFER_BINDING);
    if (readFramebuffer == 0)
        return nullptr;  // the window's own buffers: multisampled ones are resolved while read
    if (readAttachmentParameter(GLenum(readBuffer), GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE)
        return PICTOR_REASON_NO_READ_BUFFER;
    const GLint componentType = readAttachmentParameter(GLenum(readBuffer), GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE);
    if (componentType == GL_INT || componentType == GL_UNSIGNED_INT)
        return PICTOR_REASON_INTEGER_COLOURS;
    if (readFramebufferIsMultisampled(readFramebuffer))
        return PICTOR_REASON_MULTISAMPLED;
    return nullptr;
}

// Rows come tightly packed into our buffer, whatever pixel-store settings the caller has.
void readRGB(GLint x, GLint y, GLint w, GLint h, unsigned char *buffer)
{
    const pictor::SavedPixelStore saved = pictor::packTightly(pictor::PixelTransfer::Read);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    pictor::restorePixelStore(saved);
}

}  // namespace

extern "C" void SaveFramebufferToTGA(const char *filename, GLint x, GLint y, GLint w, GLint h)
{
    if (!pictor::sidesFitTGA(w, h)) {
        std::printf(PICTOR_MSG_CAPTURE_SIZE, w, h, filename);
        return;
    }
    const size_t size = size_t(w) * size_t(h) * 3;
    // Zeroed: glReadPixels leaves the pixels outside the framebuffer unwritten, and they must not
    // carry what the heap held. One byte at least, so that an empty capture is not taken for a
    // failed allocation.
    unsigned char *buffer = static_cast<unsigned char *>(std::calloc(size > 0 ? size : 1, 1));
    if (buffer == nullptr) {
        std::printf(PICTOR_MSG_CAPTURE_MEMORY, w, h, filename);
        return;
    }
    if (const char *reason = whyFramebufferCannotBeRead()) {
        std::printf(PICTOR_MSG_CAPTURE_SOURCE, filename, reason);
        std::free(buffer);
        return;
    }
    readRGB(x, y, w, h, buffer);
    const int result = SaveDataToTGA(filename, (short)w, (short)h, 24, buffer);
    std::printf(PICTOR_MSG_SAVE_RESULT, result);
    std::free(buffer);
}
