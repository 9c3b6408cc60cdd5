// OpenGL textures from TGA files.
#include "pictor/Pictor.h"
#include "pictor/pixel_store.h"
#include "pictor/tga_source.h"

#include <cstdlib>

extern "C" {

char gMipmap = 1;

void PictorSetMipmapping(char active) { gMipmap = active; }

}  // extern "C"

namespace {

GLenum formatForDepth(GLuint bpp)
{
    if (bpp == 8)
        return GL_RED;
    if (bpp == 24)
        return GL_RGB;
    return GL_RGBA;
}

// The buffer is read tightly packed from its start, whatever pixel-store settings the caller has.
void uploadImage(const TextureData *texture, GLenum format)
{
    const pictor::SavedPixelStore saved = pictor::packTightly(pictor::PixelTransfer::Upload);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(texture->width), GLsizei(texture->height), 0, format,
                 GL_UNSIGNED_BYTE, texture->imageData);
    pictor::restorePixelStore(saved);
}

// GL refuses a level 0 with a side beyond this, and would leave an empty texture.
GLuint largestTextureSide()
{
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return GLuint(side > 0 ? side : 0);
}

}  // namespace

extern "C" char PictorTexture(const char *filename, TextureData *texture)
{
    if (!PictorTextureDataWithin(filename, largestTextureSide(), texture))
        return 0;
    glGenTextures(1, &texture->texID);
    // Left bound on the active unit: callers rely on it.
    glBindTexture(GL_TEXTURE_2D, texture->texID);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    uploadImage(texture, formatForDepth(texture->bpp));
    if (gMipmap) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, 9987.0f);  // GL_LINEAR_MIPMAP_LINEAR
    }
    return 1;
}

extern "C" void PictorTextureSimple(const char *filename, GLuint *tex)
{
    TextureData texture = {};
    if (PictorTexture(filename, &texture)) {
        std::free(texture.imageData);
        *tex = texture.texID;
    } else {
        *tex = 0;
    }
}
