/* The headers are valid C: write an image, read it back from the file and from memory,
   and report by exit status. */
#include "pictor/Pictor.h"
#include "pictor/tga_source.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Exits with 0 when all checks pass, 1 when some failed and 2 when no scratch folder could be
   made. */
int main(void)
{
    /* A writable array, because mkdtemp replaces the X's in place. */
    char folder[] = "/tmp/pictor_c_test_XXXXXX";
    char path[64];
    const unsigned char pixels[6] = {1, 2, 3, 4, 5, 6};
    TextureData texture;
    int failures = 0;

    if (mkdtemp(folder) == NULL)
        return 2;
    snprintf(path, sizeof path, "%s/c.tga", folder);
    PictorSetMipmapping(0);
    if (gMipmap != 0 || TGAuncompressedheader[2] != 2 || TGAcompressedbwheader[2] != 11)
        ++failures;
    /* Saving reports success as 0, while the two reads below report it as 1. */
    if (SaveDataToTGA(path, 2, 1, 24, pixels) != 0)
        ++failures;
    memset(&texture, 0, sizeof texture);
    /* The order matters: the pixels are compared only once the read has succeeded and the size
       matches. */
    if (PictorTextureData(path, &texture) != 1 || texture.width != 2 || texture.height != 1 || texture.bpp != 24 ||
        memcmp(texture.imageData, pixels, sizeof pixels) != 0)
        ++failures;
    free(texture.imageData);

    {
        /* 18 header bytes, then one pixel byte, 42, which must come back first. */
        const unsigned char file[] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 42};
        PictorMemory memory = {file, sizeof file, 0};
        memset(&texture, 0, sizeof texture);
        if (PictorReadTGA(PictorMemorySource(&memory), "memory", &texture) != 1 || texture.imageData[0] != 42)
            ++failures;
        free(texture.imageData);
    }
    /* rmdir removes only an empty folder, so the file goes first. */
    remove(path);
    rmdir(folder);
    if (failures)
        fprintf(stderr, "pictor_c_test: %d checks failed\n", failures);
    return failures ? 1 : 0;
}
