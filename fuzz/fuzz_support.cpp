/*
 * Gives the fuzz targets files on disk and a check that aborts. The first FuzzPath call creates
 * the folder, caches its name in sFolder and registers RemoveFolder. That handler runs at normal
 * exit only, so after FuzzFail aborts the files remain.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

std::string sFolder;

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(sFolder, ignored);
}

const std::string &Folder()
{
    if (sFolder.empty()) {
        const char *base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/globeshine_fuzz_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        sFolder = pattern;
        std::atexit(RemoveFolder);
    }
    return sFolder;
}

}  // namespace

std::string FuzzPath(const char *name) { return Folder() + "/" + name; }

void FuzzWriteFile(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    // An empty input skips fwrite, so data may be null then.
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
    // Closing flushes buffered bytes, so a write error may surface only here.
    FUZZ_CHECK(std::fclose(file) == 0);
}

void FuzzFail(const char *file, int line, const char *condition)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}
