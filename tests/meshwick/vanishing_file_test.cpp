// A file that cannot be opened again for the second pass, with the library's
// open wrapped at link time: the mesh must not keep the first pass's counts
// over arrays that were never filled.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <string>

#include "meshwick/load/load.h"
#include "meshwick/runtime/runtime.h"
#include "scratch.h"

namespace {
std::string sVanishing;  // the path whose second open fails
int sOpens = 0;
}  // namespace

extern "C" int __real_open(const char *path, int flags, ...);
extern "C" int __wrap_open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (path == sVanishing && ++sOpens == 2) {
        errno = ENOENT;
        return -1;
    }
    return __real_open(path, flags, mode);
}

TEST(VanishingFile, SecondPassUnreadLeavesAnEmptyMesh)
{
    TempDir dir;
    sVanishing = dir.write("gone.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nf 1/1/1 2/1/1 3/1/1\n");
    // The two passes, which a load on threads takes, as does one that a
    // single pass gives back.
    gOnePassLoads = false;
    OutputCapture capture(2);
    Mesh *mesh = LoadOBJ(sVanishing.c_str());
    const std::string err = capture.text();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(sOpens, 2);
    EXPECT_EQ(err, "File \"" + sVanishing + "\" could not be opened\n");
    EXPECT_EQ(mesh->vertexCount, 0);
    EXPECT_EQ(mesh->texCount, 0);
    EXPECT_EQ(mesh->normalsCount, 0);
    EXPECT_EQ(mesh->coordCount, 0);
    EXPECT_EQ(mesh->groupCount, 0);
    DisposeMesh(mesh);
    DisposeMtlList(gMaterials);
    gMaterials = nullptr;
}
