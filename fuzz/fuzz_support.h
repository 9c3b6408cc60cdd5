// What the fuzz targets share: a private folder for the files made from an
// input, and a check that stops the run with a message.
#ifndef GLOBESHINE_FUZZ_SUPPORT_H
#define GLOBESHINE_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

// The path of name in a folder of this process's own, made at first use and
// removed with its files at exit.
std::string FuzzPath(const char *name);

// Writes size bytes to path, replacing the file. Aborts when it cannot.
void FuzzWriteFile(const std::string &path, const uint8_t *data, size_t size);

// A broken promise of the code under test: a finding like a sanitizer's.
[[noreturn]] void FuzzFail(const char *file, int line, const char *condition);

#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : FuzzFail(__FILE__, __LINE__, #condition))

#endif
