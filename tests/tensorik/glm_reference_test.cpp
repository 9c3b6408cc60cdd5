// GLM as an independent reference on random inputs, in both storage modes.
// GLM stores column-major: G[c][r] is entry (row r, column c).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "face.hpp"

using face::at;
using face::v3;

namespace {

// Samples for each test in each storage mode.
constexpr int kSamples = 10000;

// The parameter is the storage mode: false for row-major, true for column-major. Each test draws
// random input, builds the same matrix with Tensorik and with GLM, and compares them through
// matches().
class GlmReference : public ::testing::TestWithParam<bool> {
protected:
    bool cm() const { return GetParam(); }

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
    // C++ leaves the order of these three draws open, so the same seed can give a vector's
    // components in another order under another compiler.
    vec3 randomVec3(float lo, float hi) { return v3(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)); }

    // Every entry within tol * max(scale, |GLM's|); stops at the first mismatch
    // so a fault gives one readable failure, not thousands.
    template <class Ours, class Glm>
    bool matches(const Ours &ours, const Glm &ref, int n, float tol, float scale, const std::string &what, int sample)
    {
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++) {
                // Both sides are read by mathematical row and column, so the storage mode drops
                // out of the comparison.
                const float got = at(ours, r, c, cm()), want = ref[c][r];
                // Written as a negated <= so that a NaN fails too. With tol 1e-5 and scale 1, an
                // expected 0.2 may be off by 1e-5 and an expected 50 by 5e-4.
                if (!(std::fabs(got - want) <= tol * std::max(scale, std::fabs(want)))) {
                    ADD_FAILURE() << what << " sample " << sample << " entry (" << r << ", " << c << "): got " << got
                                  << ", GLM " << want;
                    return false;
                }
            }
        return true;
    }

    // A well-conditioned random matrix: entries in [-1, 1], diagonal pushed out.
    glm::mat4 randomInvertible()
    {
        glm::mat4 g;
        // Off-diagonal entries stay within 1 in size while the diagonal runs from 2 to 4: a draw
        // of -0.5 there becomes 2.5.
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < 4; r++)
                g[c][r] = uniform(-1, 1) + (r == c ? 3.0f : 0.0f);
        return g;
    }

    // Copies by row and column rather than by memory, since GLM's layout matches only one of the
    // two modes.
    mat4 ours(const glm::mat4 &g)
    {
        float rows[16];
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                rows[r * 4 + c] = g[c][r];
        return face::fromRows(rows, cm());
    }

    // A fixed seed in a fixture made anew for each test: a test's samples do not depend on which
    // other tests ran.
    std::mt19937 random_{20261223};
    // As a member, it sets the mode before the test body runs and restores row-major when the
    // fixture is destroyed, also after a failure.
    face::ModeScope mode_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(BothModes, GlmReference, ::testing::Values(false, true));

TEST_P(GlmReference, Frustum)
{
    for (int i = 0; i < kSamples; i++) {
        // Left and bottom are negative, right and top positive, and far lies at least 0.5 beyond
        // near, so no divisor in the projection gets close to zero.
        const float l = uniform(-10, -0.1f), r = uniform(0.1f, 10), b = uniform(-10, -0.1f), t = uniform(0.1f, 10),
                    n = uniform(0.01f, 10), f = n + uniform(0.5f, 1000);
        if (!matches(frustum(l, r, b, t, n, f), glm::frustum(l, r, b, t, n, f), 4, 1e-5f, 1, "frustum", i))
            return;
    }
}

TEST_P(GlmReference, Perspective)
{
    for (int i = 0; i < kSamples; i++) {
        const float fovy = uniform(5, 170), aspect = uniform(0.2f, 5), n = uniform(0.01f, 10),
                    f = n + uniform(0.5f, 1000);
        // GLM takes the angle in radians, perspective() in degrees.
        const glm::mat4 ref = glm::perspective(glm::radians(fovy), aspect, n, f);
        if (!matches(perspective(fovy, aspect, n, f), ref, 4, 1e-5f, 1, "perspective", i))
            return;
    }
}

TEST_P(GlmReference, Ortho)
{
    for (int i = 0; i < kSamples; i++) {
        // Each upper bound is its lower bound plus at least 0.1, so the box has a size but may lie
        // wholly to one side of the origin. Near may be negative, as a parallel projection does
        // not divide by it.
        const float l = uniform(-10, 9), r = l + uniform(0.1f, 10), b = uniform(-10, 9), t = b + uniform(0.1f, 10),
                    n = uniform(-10, 9), f = n + uniform(0.1f, 10);
        if (!matches(ortho(l, r, b, t, n, f), glm::ortho(l, r, b, t, n, f), 4, 1e-5f, 1, "ortho", i))
            return;
    }
}

TEST_P(GlmReference, LookAt)
{
    for (int i = 0; i < kSamples; i++) {
        const vec3 p = randomVec3(-10, 10), l = randomVec3(-10, 10), v = randomVec3(-1, 1);
        const glm::vec3 gp(p.x, p.y, p.z), gl(l.x, l.y, l.z), gv(v.x, v.y, v.z);
        // Keep clear of the degenerate cases: eye on target, up along the view.
        if (glm::length(gp - gl) < 0.5f ||
            glm::length(glm::cross(glm::normalize(gv), glm::normalize(gl - gp))) < 0.1f) {
            // Cancels the loop's increment, so a rejected draw is replaced and the number of
            // compared samples stays at kSamples. The cross product of unit vectors has the sine
            // of their angle as length, so the 0.1 limit rejects an up vector within about 6
            // degrees of the view line.
            i--;
            continue;
        }
        const glm::mat4 ref = glm::lookAt(gp, gl, gv);
        // The translation entries are dot products with an eye up to about 17.3 from the origin,
        // and rounding grows with that size; a scale of 20 allows 2e-4 for each entry.
        if (!matches(lookAtv(p, l, v), ref, 4, 1e-5f, 20, "lookAtv", i) ||
            !matches(lookAt(p.x, p.y, p.z, l.x, l.y, l.z, v.x, v.y, v.z), ref, 4, 1e-5f, 20, "lookAt", i))
            return;
    }
}

TEST_P(GlmReference, AxisRotations)
{
    const glm::mat4 id(1.0f);
    for (int i = 0; i < kSamples; i++) {
        // Seven radians is more than a full turn, so both directions and angles past 2 pi are
        // covered.
        const float a = uniform(-7, 7);
        if (!matches(Rx(a), glm::rotate(id, a, glm::vec3(1, 0, 0)), 4, 1e-6f, 1, "Rx", i) ||
            !matches(Ry(a), glm::rotate(id, a, glm::vec3(0, 1, 0)), 4, 1e-6f, 1, "Ry", i) ||
            !matches(Rz(a), glm::rotate(id, a, glm::vec3(0, 0, 1)), 4, 1e-6f, 1, "Rz", i))
            return;
    }
}

// GLM's rotate builds the axis-angle (Rodrigues) matrix directly.
TEST_P(GlmReference, ArbRotateIsTheAxisAngleRotation)
{
    const glm::mat4 id(1.0f);
    for (int i = 0; i < kSamples; i++) {
        const vec3 axis = randomVec3(-2, 2);
        const float a = uniform(-7, 7);
        const glm::vec3 g(axis.x, axis.y, axis.z);
        // An axis this short has no dependable direction, so another is drawn in its place.
        if (glm::length(g) < 0.05f) {
            i--;
            continue;
        }
        // ArbRotate gets the axis at its random length and GLM the unit axis, so the results agree
        // only if the length has no effect.
        if (!matches(ArbRotate(axis, a), glm::rotate(id, a, glm::normalize(g)), 4, 1e-5f, 1, "ArbRotate", i))
            return;
    }
}

TEST_P(GlmReference, InvertMat4)
{
    for (int i = 0; i < kSamples; i++) {
        const glm::mat4 g = randomInvertible();
        if (!matches(InvertMat4(ours(g)), glm::inverse(g), 4, 1e-5f, 1, "InvertMat4", i))
            return;
    }
}

TEST_P(GlmReference, InvertMat3)
{
    for (int i = 0; i < kSamples; i++) {
        const glm::mat3 g(randomInvertible());
        // The 3x3 part is widened to 4x4 to pass through ours(), then cut back, so mat4tomat3 is
        // exercised as well.
        const mat3 m = mat4tomat3(ours(glm::mat4(g)));
        if (!matches(InvertMat3(m), glm::inverse(g), 3, 1e-5f, 1, "InvertMat3", i))
            return;
    }
}

TEST_P(GlmReference, InverseTranspose)
{
    for (int i = 0; i < kSamples; i++) {
        const glm::mat4 g = randomInvertible();
        // GLM sees only the upper-left 3x3, so the fourth row and column must not affect the
        // result.
        if (!matches(InverseTranspose(ours(g)), glm::inverseTranspose(glm::mat3(g)), 3, 1e-5f, 1, "InverseTranspose",
                     i))
            return;
    }
}

// Products against GLM too: they carry every builder above.
TEST_P(GlmReference, MultAndMultVec4)
{
    for (int i = 0; i < kSamples; i++) {
        const glm::mat4 a = randomInvertible(), b = randomInvertible();
        const glm::vec4 p(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5), uniform(-5, 5));
        const vec4 q = MultVec4(ours(a), SetVec4(p.x, p.y, p.z, p.w));
        const glm::vec4 ref = a * p;
        // An entry of the product can reach 4 * 4 + 3 = 19, so a scale of 20 gives all entries the
        // same bound of 2e-4.
        if (!matches(Mult(ours(a), ours(b)), a * b, 4, 1e-5f, 20, "Mult", i))
            return;
        // Unlike matches(), these leave the test body by themselves on failure.
        ASSERT_NEAR(q.x, ref.x, 1e-4f);
        ASSERT_NEAR(q.y, ref.y, 1e-4f);
        ASSERT_NEAR(q.z, ref.z, 1e-4f);
        ASSERT_NEAR(q.w, ref.w, 1e-4f);
    }
}

}  // namespace
