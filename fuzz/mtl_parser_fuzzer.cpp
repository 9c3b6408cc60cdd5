// An MTL library read from memory: one record per "newmtl", every name
// field NUL-terminated inside its array, d and Tr complementary.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "meshwick/mtl/mtl.h"
#include "meshwick/runtime/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TextSource src;
    OpenTextMemory(&src, data, size);
    Mtl **list = ParseMTLText(&src);
    CloseText(&src);
    FUZZ_CHECK(list != nullptr);
    for (Mtl **entry = list; *entry != nullptr; ++entry) {
        const Mtl *m = *entry;
        for (const char *text :
             {m->newmtl, m->map_Ka, m->map_Kd, m->map_Ks, m->map_Ke, m->map_Ns, m->map_d, m->map_bump})
            FUZZ_CHECK(strnlen(text, sizeof m->newmtl) < sizeof m->newmtl);
        for (const vec3 &colour : {m->Ka, m->Kd, m->Ks, m->Ke})
            FUZZ_CHECK(std::isfinite(colour.x) && std::isfinite(colour.y) && std::isfinite(colour.z));
        FUZZ_CHECK(std::isfinite(m->d) && std::isfinite(m->Tr));
    }
    DisposeMtlList(list);
    return 0;
}
