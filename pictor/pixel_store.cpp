// Tightly packed client memory around one upload or read, whatever the caller has set.
#include "pictor/pixel_store.h"

namespace pictor {

namespace {

// Saves eight pixel-store values and the pixel buffer binding of one transfer direction, replaces
// them with tight settings, and later puts them back. The caller holds the saved state, so each
// packTightly needs a restorePixelStore with its result after the transfer. Both parameter tables
// and kTight are matched by index, so their order must stay the same.
const GLenum kUnpackParameters[kPixelStoreParameters] = {
    GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST,   GL_UNPACK_ROW_LENGTH,  GL_UNPACK_IMAGE_HEIGHT,
    GL_UNPACK_SKIP_ROWS,  GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_IMAGES, GL_UNPACK_ALIGNMENT};
const GLenum kPackParameters[kPixelStoreParameters] = {GL_PACK_SWAP_BYTES,   GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH,
                                                       GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS,
                                                       GL_PACK_SKIP_IMAGES,  GL_PACK_ALIGNMENT};
// Every value as GL starts, except the alignment: 1 lets rows of any byte length lie back to back.
const GLint kTight[kPixelStoreParameters] = {GL_FALSE, GL_FALSE, 0, 0, 0, 0, 0, 1};

// GL names directions from its own side: an upload unpacks client memory, a read packs into it.
const GLenum *parametersOf(PixelTransfer transfer)
{
    return transfer == PixelTransfer::Upload ? kUnpackParameters : kPackParameters;
}

GLenum bufferTargetOf(PixelTransfer transfer)
{
    return transfer == PixelTransfer::Upload ? GL_PIXEL_UNPACK_BUFFER : GL_PIXEL_PACK_BUFFER;
}

// The name glGetIntegerv takes to query the binding; glBindBuffer needs the target from
// bufferTargetOf instead.
GLenum bufferBindingOf(PixelTransfer transfer)
{
    return transfer == PixelTransfer::Upload ? GL_PIXEL_UNPACK_BUFFER_BINDING : GL_PIXEL_PACK_BUFFER_BINDING;
}

}  // namespace

SavedPixelStore packTightly(PixelTransfer transfer)
{
    SavedPixelStore saved = {};
    saved.transfer = transfer;
    const GLenum *parameters = parametersOf(transfer);
    for (int i = 0; i < kPixelStoreParameters; ++i) {
        // The query must precede the set, or the caller's value would be lost.
        glGetIntegerv(parameters[i], &saved.values[i]);
        glPixelStorei(parameters[i], kTight[i]);
    }
    glGetIntegerv(bufferBindingOf(transfer), &saved.buffer);
    if (saved.buffer != 0)
        glBindBuffer(bufferTargetOf(transfer), 0);
    return saved;
}

void restorePixelStore(const SavedPixelStore &saved)
{
    const GLenum *parameters = parametersOf(saved.transfer);
    for (int i = 0; i < kPixelStoreParameters; ++i)
        glPixelStorei(parameters[i], saved.values[i]);
    // Zero means packTightly found no buffer bound and unbound nothing, so there is nothing to
    // rebind.
    if (saved.buffer != 0)
        glBindBuffer(bufferTargetOf(saved.transfer), GLuint(saved.buffer));
}

}  // namespace pictor
