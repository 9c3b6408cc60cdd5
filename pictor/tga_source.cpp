/*
 * Makes an open stdio stream or a block of memory readable through one callback, with the stream
 * or block record as its context.
 */
#include "pictor/tga_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

size_t readFile(void *context, void *destination, size_t size)
{
    return std::fread(destination, 1, size, static_cast<FILE *>(context));
}

size_t readMemory(void *context, void *destination, size_t size)
{
    PictorMemory *memory = static_cast<PictorMemory *>(context);
    // Clamping the position first keeps the unsigned subtraction from wrapping: size 10 at
    // position 12 leaves 0 bytes.
    const size_t available = memory->size - std::min(memory->position, memory->size);
    const size_t count = std::min(size, available);
    if (count > 0)
        std::memcpy(destination, memory->data + memory->position, count);
    memory->position += count;
    return count;
}

}  // namespace

extern "C" PictorSource PictorFileSource(FILE *file) { return PictorSource{readFile, file}; }

extern "C" PictorSource PictorMemorySource(PictorMemory *memory) { return PictorSource{readMemory, memory}; }
