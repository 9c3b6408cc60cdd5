// cglm's side of the Tensorik benchmark: every row GLM has, and
// perspective. A unit of its own, as cglm's mat4, vec4 and vec3 would clash
// with Tensorik's records; cglm's functions are inline, so each timing loop
// here inlines them as the main unit's loops inline Tensorik and GLM.
#include <cglm/cglm.h>

#include "harness.hpp"

namespace {

using harness::Entries;
using harness::kPool;
using harness::run;

// cglm's matrices are arrays of columns: A(r, c) at [c][r].
struct Matrix {
    mat4 m;
};
struct Matrix3 {
    mat3 m;
};
struct Vector {
    vec4 v;
};

struct Inputs {
    std::vector<Matrix> mats;
    std::vector<Vector> vecs;

    Inputs() : mats(kPool), vecs(kPool)
    {
        const harness::Pool &p = harness::pool();
        for (size_t i = 0; i < kPool; i++) {
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 4; c++)
                    mats[i].m[c][r] = p.rows[i][r * 4 + c];
            for (int k = 0; k < 4; k++)
                vecs[i].v[k] = p.vecs[i][k];
        }
    }
};

const Inputs in;

ROW_OPERATION Matrix mult(size_t a, size_t b)
{
    Matrix r;
    glm_mat4_mul(const_cast<vec4 *>(in.mats[a].m), const_cast<vec4 *>(in.mats[b].m), r.m);
    return r;
}

ROW_OPERATION Vector multVec4(size_t a, size_t b)
{
    Vector r;
    glm_mat4_mulv(const_cast<vec4 *>(in.mats[a].m), const_cast<float *>(in.vecs[b].v), r.v);
    return r;
}

ROW_OPERATION Matrix invertMat4(size_t a, size_t)
{
    Matrix r;
    glm_mat4_inv(const_cast<vec4 *>(in.mats[a].m), r.m);
    return r;
}

ROW_OPERATION Matrix3 invertMat3(size_t a, size_t)
{
    Matrix3 upperLeft, r;
    glm_mat4_pick3(const_cast<vec4 *>(in.mats[a].m), upperLeft.m);
    glm_mat3_inv(upperLeft.m, r.m);
    return r;
}

ROW_OPERATION Matrix3 inverseTranspose(size_t a, size_t)
{
    Matrix3 upperLeft, inverse, r;
    glm_mat4_pick3(const_cast<vec4 *>(in.mats[a].m), upperLeft.m);
    glm_mat3_inv(upperLeft.m, inverse.m);
    glm_mat3_transpose_to(inverse.m, r.m);
    return r;
}

ROW_OPERATION Matrix frustum(size_t a, size_t b)
{
    const harness::FrustumPlanes f = harness::frustumPlanes(a, b);
    Matrix r;
    glm_frustum(f.left, f.right, f.bottom, f.top, f.znear, f.zfar, r.m);
    return r;
}

ROW_OPERATION Matrix lookAtv(size_t a, size_t b)
{
    harness::Camera c = harness::camera(a, b);
    Matrix r;
    glm_lookat(c.eye, c.target, c.up, r.m);
    return r;
}

ROW_OPERATION Matrix perspective(size_t a, size_t b)
{
    const harness::Projection p = harness::projection(a, b);
    Matrix r;
    glm_perspective(p.fovyRadians, p.aspect, p.znear, p.zfar, r.m);
    return r;
}

void cglm_Mult(benchmark::State &s) { run<mult>(s); }
void cglm_MultVec4(benchmark::State &s) { run<multVec4>(s); }
void cglm_InvertMat4(benchmark::State &s) { run<invertMat4>(s); }
void cglm_InvertMat3(benchmark::State &s) { run<invertMat3>(s); }
void cglm_InverseTranspose(benchmark::State &s) { run<inverseTranspose>(s); }
void cglm_frustum(benchmark::State &s) { run<frustum>(s); }
void cglm_lookAtv(benchmark::State &s) { run<lookAtv>(s); }
void cglm_perspective(benchmark::State &s) { run<perspective>(s); }

BENCH(cglm_Mult);
BENCH(cglm_MultVec4);
BENCH(cglm_InvertMat4);
BENCH(cglm_InvertMat3);
BENCH(cglm_InverseTranspose);
BENCH(cglm_frustum);
BENCH(cglm_lookAtv);
BENCH(cglm_perspective);

// ---- the results, row by row, for the check ----
Entries entriesOf(const Matrix &r)
{
    Entries e{16, {}};
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++)
            e.e[row * 4 + col] = r.m[col][row];
    return e;
}

Entries entriesOf(const Matrix3 &r)
{
    Entries e{9, {}};
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            e.e[row * 3 + col] = r.m[col][row];
    return e;
}

Entries entriesOf(const Vector &r)
{
    Entries e{4, {}};
    for (int k = 0; k < 4; k++)
        e.e[k] = r.v[k];
    return e;
}

template <auto op>
Entries side(size_t a, size_t b)
{
    return entriesOf(op(a, b));
}

}  // namespace

const harness::CglmSides &harness::cglmSides()
{
    static const CglmSides sides = {side<mult>,       side<multVec4>,         side<invertMat4>,
                                    side<invertMat3>, side<inverseTranspose>, side<frustum>,
                                    side<lookAtv>,    side<perspective>};
    return sides;
}
