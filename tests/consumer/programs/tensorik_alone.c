/* Tensorik's module variant in a C program that links nothing else: a point
   turned a quarter about y and moved, and a normal from a cross product. */
#include <stdio.h>

#include "tensorik/Tensorik.h"

int main(void)
{
    const mat4 m = Mult(T(1, 2, 3), Ry(1.57079637f));
    const vec3 p = MultVec3(m, SetVector(1, 0, 0));
    const vec3 n = Normalize(CrossProduct(SetVector(2, 0, 0), SetVector(0, 3, 0)));
    /* cos of the float nearest pi/2 is -4.37e-8: within 1e-6 of 0. */
    const int turned = p.x > 0.999999f && p.x < 1.000001f && p.y == 2 && p.z < 2.000001f && p.z > 1.999999f;
    if (!turned || n.x != 0 || n.y != 0 || n.z != 1) {
        fprintf(stderr, "tensorik_alone: (%g, %g, %g) and (%g, %g, %g)\n", p.x, p.y, p.z, n.x, n.y, n.z);
        return 1;
    }
    return 0;
}
