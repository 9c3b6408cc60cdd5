// ParseLine on a FILE: every line at most 2047 bytes and free of line
// breaks, at most 2047 bytes consumed per call, and the same lines as the
// buffered reader behind the parsers gives for the same bytes.
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "meshwick/obj/obj.h"

namespace {

// fmemopen refuses an empty block; an empty file is the same text.
FILE *OpenBytes(const uint8_t *data, size_t size)
{
    if (size == 0)
        return fopen("/dev/null", "rb");
    return fmemopen(const_cast<uint8_t *>(data), size, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *fp = OpenBytes(data, size);
    FUZZ_CHECK(fp != nullptr);
    TextSource src;
    OpenTextMemory(&src, data, size);
    // Filled alike before each call, so that the bytes after the NUL compare too.
    char fromFile[kLineSize], fromSource[kLineSize];
    bool fileEnded = false, sourceEnded = false;
    while (!fileEnded || !sourceEnded) {
        memset(fromFile, 0xA5, sizeof fromFile);
        memset(fromSource, 0xA5, sizeof fromSource);
        const long before = ftell(fp);
        gParse.atFileEnd = false;
        ParseLine(fp, fromFile);
        fileEnded = gParse.atFileEnd;
        FUZZ_CHECK(ftell(fp) - before <= kLineSize - 1);
        src.atEnd = false;
        ReadLine(&src, fromSource);
        sourceEnded = src.atEnd;
        FUZZ_CHECK(fileEnded == sourceEnded);
        FUZZ_CHECK(memcmp(fromFile, fromSource, sizeof fromFile) == 0);
        const void *end = memchr(fromFile, '\0', kLineSize);
        FUZZ_CHECK(end != nullptr);
        const size_t length = static_cast<size_t>(static_cast<const char *>(end) - fromFile);
        FUZZ_CHECK(memchr(fromFile, '\n', length) == nullptr && memchr(fromFile, '\r', length) == nullptr);
    }
    CloseText(&src);
    fclose(fp);
    return 0;
}
