// readFile of a shader file made from the input: the whole file, byte for
// byte, followed by one NUL.
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "shadrel/Shadrel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = FuzzPath("shader.glsl");
    FuzzWriteFile(path, data, size);
    char *text = readFile(path.c_str());
    // Inputs stay far below the 64 MiB a source may have, so every one is read.
    FUZZ_CHECK(text != nullptr);
    FUZZ_CHECK(size == 0 || memcmp(text, data, size) == 0);
    FUZZ_CHECK(text[size] == '\0');
    free(text);
    return 0;
}
