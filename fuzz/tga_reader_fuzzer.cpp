// A TGA file through PictorTextureData, and the same bytes through the
// memory source: both give the same answer, and a loaded image holds
// width x height pixels of a depth the library accepts. With a side limit
// (as for textures) the memory reader gives the same image when it is within
// the limit and refuses it otherwise.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "pictor/tga_source.h"

namespace {

// The side limit the limited read is given; small, so that fuzzed headers reach both sides of it.
const GLuint kSideLimit = 64;

// Beyond this the images are compared at their two ends only, to keep a run fast.
const size_t kWholeCompareLimit = size_t(64) << 20;

size_t ImageBytes(const TextureData &t) { return size_t(t.width) * t.height * (t.bpp / 8); }

void CheckImage(const TextureData &t)
{
    FUZZ_CHECK(t.imageData != nullptr);
    FUZZ_CHECK(t.bpp == 8 || t.bpp == 24 || t.bpp == 32);
    FUZZ_CHECK(t.width > 0 && t.width <= 65535 && t.height > 0 && t.height <= 65535);
    const size_t bytes = ImageBytes(t);
    // The sanitizer sees a block shorter than the image at either end.
    volatile unsigned char sink = t.imageData[0];
    sink = sink + t.imageData[bytes - 1];
}

bool SameImage(const TextureData &a, const TextureData &b)
{
    if (a.width != b.width || a.height != b.height || a.bpp != b.bpp)
        return false;
    const size_t bytes = ImageBytes(a);
    if (bytes <= kWholeCompareLimit)
        return memcmp(a.imageData, b.imageData, bytes) == 0;
    const size_t end = std::min(bytes, size_t(1) << 20);
    return memcmp(a.imageData, b.imageData, end) == 0 &&
           memcmp(a.imageData + bytes - end, b.imageData + bytes - end, end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = FuzzPath("image.tga");
    FuzzWriteFile(path, data, size);

    TextureData fromFile = {};
    const char loaded = PictorTextureData(path.c_str(), &fromFile);
    PictorMemory memory = {data, size, 0};
    TextureData fromMemory = {};
    const char loadedFromMemory = PictorReadTGA(PictorMemorySource(&memory), path.c_str(), &fromMemory);

    memory.position = 0;
    TextureData limited = {};
    const char loadedWithin = PictorReadTGAWithin(PictorMemorySource(&memory), path.c_str(), kSideLimit, &limited);

    FUZZ_CHECK(loaded == loadedFromMemory);
    FUZZ_CHECK(loadedWithin == (loaded && fromMemory.width <= kSideLimit && fromMemory.height <= kSideLimit));
    if (loadedWithin)
        FUZZ_CHECK(SameImage(limited, fromMemory));
    else
        FUZZ_CHECK(limited.imageData == nullptr);
    free(limited.imageData);
    FUZZ_CHECK(loaded == 0 || loaded == 1);
    if (loaded) {
        CheckImage(fromFile);
        CheckImage(fromMemory);
        FUZZ_CHECK(SameImage(fromFile, fromMemory));
    } else {
        FUZZ_CHECK(fromFile.imageData == nullptr && fromMemory.imageData == nullptr);
    }
    free(fromFile.imageData);
    free(fromMemory.imageData);
    return 0;
}
