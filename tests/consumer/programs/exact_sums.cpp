// Tensorik's sums as written, in a program compiled for a processor with
// fused multiply-add: the installed target must keep the compiler from fusing.
#include <cstdio>

#include "tensorik/Tensorik.hpp"

int main(int argc, char **)
{
    // a x a rounds to 1 + 2^-11, so a x a + e is 0; fused, it would be 2^-24.
    const float a = 1.0f + static_cast<float>(argc) / (1 << 12), e = -(1.0f + 1.0f / (1 << 11));
    mat4 m = IdentityMatrix(), n = IdentityMatrix();
    m.m[0] = a;
    m.m[1] = e;
    n.m[0] = a;
    n.m[4] = 1;
    const float sum = Mult(m, n).m[0];
    if (sum != 0.0f) {
        std::fprintf(stderr, "Mult gave %a where the sums as written give 0\n", static_cast<double>(sum));
        return 1;
    }
    return 0;
}
