/* Proves Tensorik.h is valid C11 and the module links from C: calls one
   function of each family and checks a result each. Exit status 0 = pass. */
#include "tensorik/Tensorik.h"

#include <math.h>
#include <stdio.h>

/* Failures are counted rather than ending the run, so one run reports them all. */
static int failures = 0;

static void check(int ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        failures++;
    }
}

int main(void)
{
    vec3 z = CrossProduct(SetVector(1, 0, 0), SetVec3(0, 1, 0));
    vec3 n = Normalize(SetVector(3, 0, 4));
    vec2 t = SetVec2(1, 2);
    vec3 vn, vp;
    mat4 m = Mult(T(1, 2, 3), S(2, 2, 2));
    mat4 inv = InvertMat4(m);
    mat3 it = InverseTranspose(m);
    mat4 r = ArbRotate(SetVector(0, 0, 0), 0.5f);
    vec4 p = MultVec4(m, vec3tovec4(SetVector(1, 1, 1)));

    check(z.z == 1.0f && DotProduct(z, z) == 1.0f, "CrossProduct, DotProduct");
    /* (3, 0, 4) has length 5, so its unit vector is (0.6, 0, 0.8). */
    check(n.x == 0.6f && n.z == 0.8f && Norm(n) > 0.99f, "Normalize, Norm");
    check(t.y == 2.0f, "SetVec2");
    /* Along the z axis, (1, 2, 3) has a part with z 3, and the remainder has z 0. */
    SplitVector(SetVector(1, 2, 3), SetVector(0, 0, 2), &vn, &vp);
    check(vn.z == 3.0f && vp.z == 0.0f, "SplitVector");
    /* Scaling by 2 and then moving by 1 takes x to 2x + 1; the inverse is x/2 - 0.5, hence the
       -0.5. */
    check(m.m[3] == 1.0f && m.m[0] == 2.0f && inv.m[3] == -0.5f, "Mult, T, S, InvertMat4");
    check(it.m[0] == 0.5f, "InverseTranspose");
    check(r.m[1] == Rz(-0.5f).m[1], "ArbRotate special case");
    check(p.x == 3.0f && p.w == 1.0f, "MultVec4");
    /* The second row is twice the first, so the determinant is 0 and no inverse exists. */
    check(isnan(InvertMat3(SetMat3(1, 2, 3, 2, 4, 6, 1, 1, 1)).m[4]), "InvertMat3 singular");
    SetTransposed(1);
    /* The x translation sits at index 3 in row-major storage and at index 12 in column-major. */
    check(T(1, 2, 3).m[12] == 1.0f && transposed == 1, "SetTransposed");
    SetTransposed(0);
    /* 2 * near / (right - left) = 2 * 1 / 1 = 2. */
    check(frustum(-0.5f, 0.5f, -0.5f, 0.5f, 1, 30).m[0] == 2.0f, "frustum");
    printf("C11 module test: %d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
