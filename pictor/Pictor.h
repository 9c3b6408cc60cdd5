/* Pictor: reads uncompressed and run-length encoded TGA images into pixel
   buffers and OpenGL textures, and writes pixel buffers and the frame buffer
   as uncompressed TGA files.

   Pixel buffers hold the bottom row of the picture first, rows back to back,
   each pixel as R, G, B (24-bit), R, G, B, A (32-bit) or one value (8-bit).
   Diagnostics are lines on standard output. Not thread-safe: one thread,
   with the GL context current for the texture and framebuffer calls. */
#ifndef PICTOR_PICTOR_H
#define PICTOR_PICTOR_H

#include <GL/gl.h>
#include <GL/glext.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An image and, once made, its texture. */
typedef struct TextureData {
    GLubyte *imageData; /* width * height * bpp / 8 bytes; the owner frees it */
    GLuint bpp;         /* bits per pixel: 8, 24 or 32 */
    GLuint width;       /* in pixels */
    GLuint height;      /* in pixels */
    GLuint w;           /* for the caller; the library leaves it alone */
    GLuint h;           /* likewise */
    GLuint texID;       /* texture name, set by PictorTexture */
    GLfloat texWidth;   /* for the caller; the library leaves it alone */
    GLfloat texHeight;  /* likewise */
} TextureData;

/* The first twelve bytes of the accepted image types: 0, 0, the type, nine 0. */
extern const GLubyte TGAuncompressedheader[12];   /* type 2: true colour */
extern const GLubyte TGAcompressedheader[12];     /* type 10: run-length true colour */
extern const GLubyte TGAuncompressedbwheader[12]; /* type 3: black and white */
extern const GLubyte TGAcompressedbwheader[12];   /* type 11: run-length black and white */

/* Non-zero (the start value): texture creation builds mipmaps. */
extern char gMipmap;

/* Sets gMipmap to active. */
void PictorSetMipmapping(char active);

/* Reads a TGA file (types 2, 3, 10, 11; 8, 24 or 32 bits per pixel) and
   fills imageData, bpp, width and height. Returns 1 on success; the buffer
   then belongs to the caller (release it with free). Returns 0 on failure,
   with imageData NULL and a line on standard output for an unreadable or
   unsupported file (none for a zero size, another depth, a short
   uncompressed file or a failed allocation). A run-length file that ends
   early loads, with zeros for the missing pixels. */
char PictorTextureData(const char *filename, TextureData *texture);

/* As PictorTextureData, then creates a 2D texture of the image's size, bound
   to GL_TEXTURE_2D on the active unit, and stores its name in texID. The
   texture and the pixel buffer belong to the caller. The caller's pixel-store
   settings and bound pixel unpack buffer do not apply to the upload and are
   left as they were. Returns 1, or 0 when the file does not load (then no GL
   object is made). A picture with a side above GL_MAX_TEXTURE_SIZE does not
   load: it is refused with a line naming the file and the limit, before its
   pixels are allocated or read. */
char PictorTexture(const char *filename, TextureData *texture);

/* Loads a texture as PictorTexture does and keeps no pixel buffer. Writes the
   texture name (the caller's) into *tex, or 0 when the file does not load. */
void PictorTextureSimple(const char *filename, GLuint *tex);

/* Writes width * height pixels of pixelDepth bits from imageData (bottom row
   first, R, G, B(, A)) as an uncompressed type-2 TGA file, overwriting any
   file of that name. Width and height are taken as unsigned 16-bit values.
   The caller's buffer is not changed. Prints nothing. Returns 0 when
   written, -5 when the file does not open, -6 when a write or the close
   fails or imageData is NULL for a non-empty image. */
int SaveDataToTGA(const char *filename, short width, short height, unsigned char pixelDepth,
                  const unsigned char *imageData);

/* Writes the record's image with SaveDataToTGA; the result is dropped. A side
   above 65535 cannot be stored in the file: then it prints a line naming the
   file and writes nothing. */
void SaveTGA(const TextureData *tex, const char *filename);

/* Saves the w by h rectangle at x, y of the current read framebuffer as a
   24-bit TGA file and prints "SaveDataToTGA returned %d" with the result.
   Pixels of the rectangle outside the read framebuffer are saved as zero.
   The caller's pixel-store settings and bound pixel pack buffer do not apply
   and are left as they were. When the size is out of range, the buffer cannot
   be allocated or the read framebuffer cannot be read (incomplete, no colour
   buffer to read, integer colours, a multisampled framebuffer object) it
   prints a line naming the file and writes nothing. */
void SaveFramebufferToTGA(const char *filename, GLint x, GLint y, GLint w, GLint h);

#ifdef __cplusplus
}
#endif

#endif
