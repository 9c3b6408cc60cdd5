/* The byte source the TGA reader takes its input from. PictorTextureData
   reads files through it; tests and fuzzers hand the same reader memory. */
#ifndef PICTOR_TGA_SOURCE_H
#define PICTOR_TGA_SOURCE_H

#include "pictor/Pictor.h"

#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PictorSource {
    /* Copies up to size bytes to destination and returns how many; fewer
       than size only when the data has ended or cannot be read. */
    size_t (*read)(void *context, void *destination, size_t size);
    void *context;
} PictorSource;

/* A block of memory read from the front; position advances as it is read. */
typedef struct PictorMemory {
    const unsigned char *data;
    size_t size;
    size_t position;
} PictorMemory;

/* A source over an open stdio stream; the stream stays the caller's. */
PictorSource PictorFileSource(FILE *file);

/* A source over memory; the block stays the caller's and must outlive reading. */
PictorSource PictorMemorySource(PictorMemory *memory);

/* Reads one TGA image from source as PictorTextureData does, naming it name
   in its messages. Returns 1 with imageData owned by the caller, or 0 with
   imageData NULL. */
char PictorReadTGA(PictorSource source, const char *name, TextureData *texture);

/* As PictorReadTGA, but a picture wider or taller than maxSide pixels is
   refused with a line naming it and the limit, before its pixels are
   allocated or read. */
char PictorReadTGAWithin(PictorSource source, const char *name, GLuint maxSide, TextureData *texture);

/* PictorTextureData with the side limit of PictorReadTGAWithin. */
char PictorTextureDataWithin(const char *filename, GLuint maxSide, TextureData *texture);

#ifdef __cplusplus
}
#endif

#endif
