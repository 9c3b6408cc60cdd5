// The program variant's operators: each one against the named function it
// is (or, where the library names none, the component formula it is
// written as), bit for bit, on mixed values in both storage modes. A NaN
// matches any NaN: which of two NaN operands a product passes on is the
// compiler's choice of operand order at each place it inlines the function.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "face.hpp"

using face::sameValue;

namespace {

// Inputs for one sample. The test fills each member before it runs a case, and the two sides of a
// case take the struct by const reference, so the operator and its definition work on the same
// bits and no case changes what the next one sees.
struct Operands {
    vec2 a2, b2;
    vec3 a3, b3;
    vec4 a4, b4;
    mat3 A3, B3;
    mat4 A4, B4;
    float s;
};

// The element count comes from sizeof, so one template serves each record made only of floats: a
// vec3 draws 3 values, a mat4 draws 16. A record with padding or a member of another type would
// break that count.
template <class Record>
void fill(Record &r, face::MixedValues &value)
{
    float e[sizeof(Record) / sizeof(float)];
    for (float &x : e)
        x = value();
    // The cast to void * marks the raw overwrite of a type with constructors as intended, which
    // GCC may otherwise warn about. The copy relies on the record being trivially copyable.
    std::memcpy(static_cast<void *>(&r), e, sizeof e);
}

// Undoes fill: gives the floats back in storage order. One plain return type lets vectors and
// matrices share a table and a comparison loop, and an index into the result is a storage
// position, not a row and column.
template <class Record>
std::vector<float> floatsOf(const Record &r)
{
    std::vector<float> e(sizeof(Record) / sizeof(float));
    std::memcpy(e.data(), &r, sizeof(Record));
    return e;
}

// The result of a compound assignment, and a check that it returns its left side.
template <class Record, class Op>
std::vector<float> compound(Record target, Op op)
{
    // target is a by-value copy, so assigning to it leaves the caller's operands alone. Taking the
    // address of the result works only because op returns a reference.
    Record *returned = &op(target);
    // An empty vector stands for "returned something other than its left side". Its size of 0
    // cannot equal the 2, 3 or 4 floats of the definition, so the test's size check fails before
    // any value is compared.
    return returned == &target ? floatsOf(target) : std::vector<float>{};
}

using Floats = std::function<std::vector<float>(const Operands &)>;

// One row of the table: two ways to reach the same floats, and the name that a failure message
// shows.
struct OperatorCase {
    const char *name;
    // std::function hides the separate type of each lambda, which is what lets vec2 rows and mat4
    // rows sit in one vector.
    Floats byOperator, byDefinition;
};

// The table is built on the first call and kept until the program ends, so the reference stays
// valid and the sample loop does not rebuild its 36 rows. The lambdas compute when called, so the
// same table serves both storage modes.
const std::vector<OperatorCase> &operatorCases()
{
    // In the compound rows the lambda spells out its reference return type. Without it the type
    // would be deduced as a plain value, and compound could not take the address of the result. A
    // compound row has the same definition as its plain form, so a += b is held to the same bits
    // as a + b.
    static const std::vector<OperatorCase> cases = {
        {"vec3 a + b", [](const Operands &o) { return floatsOf(o.a3 + o.b3); },
         [](const Operands &o) { return floatsOf(VectorAdd(o.a3, o.b3)); }},
        {"vec3 a - b", [](const Operands &o) { return floatsOf(o.a3 - o.b3); },
         [](const Operands &o) { return floatsOf(VectorSub(o.a3, o.b3)); }},
        {"vec3 a * s", [](const Operands &o) { return floatsOf(o.a3 * o.s); },
         [](const Operands &o) { return floatsOf(ScalarMult(o.a3, o.s)); }},
        {"vec3 s * a", [](const Operands &o) { return floatsOf(o.s * o.a3); },
         [](const Operands &o) { return floatsOf(ScalarMult(o.a3, o.s)); }},
        {"vec3 a / s", [](const Operands &o) { return floatsOf(o.a3 / o.s); },
         [](const Operands &o) { return floatsOf(vec3(o.a3.x / o.s, o.a3.y / o.s, o.a3.z / o.s)); }},
        {"vec3 -a", [](const Operands &o) { return floatsOf(-o.a3); },
         [](const Operands &o) { return floatsOf(vec3(-o.a3.x, -o.a3.y, -o.a3.z)); }},
        {"vec3 a += b", [](const Operands &o) { return compound(o.a3, [&](vec3 &t) -> vec3 & { return t += o.b3; }); },
         [](const Operands &o) { return floatsOf(VectorAdd(o.a3, o.b3)); }},
        {"vec3 a -= b", [](const Operands &o) { return compound(o.a3, [&](vec3 &t) -> vec3 & { return t -= o.b3; }); },
         [](const Operands &o) { return floatsOf(VectorSub(o.a3, o.b3)); }},
        {"vec3 a *= s", [](const Operands &o) { return compound(o.a3, [&](vec3 &t) -> vec3 & { return t *= o.s; }); },
         [](const Operands &o) { return floatsOf(ScalarMult(o.a3, o.s)); }},
        {"vec3 a /= s", [](const Operands &o) { return compound(o.a3, [&](vec3 &t) -> vec3 & { return t /= o.s; }); },
         [](const Operands &o) { return floatsOf(vec3(o.a3.x / o.s, o.a3.y / o.s, o.a3.z / o.s)); }},

        {"vec2 a + b", [](const Operands &o) { return floatsOf(o.a2 + o.b2); },
         [](const Operands &o) { return floatsOf(vec2(o.a2.x + o.b2.x, o.a2.y + o.b2.y)); }},
        {"vec2 a - b", [](const Operands &o) { return floatsOf(o.a2 - o.b2); },
         [](const Operands &o) { return floatsOf(vec2(o.a2.x - o.b2.x, o.a2.y - o.b2.y)); }},
        {"vec2 a * s", [](const Operands &o) { return floatsOf(o.a2 * o.s); },
         [](const Operands &o) { return floatsOf(vec2(o.a2.x * o.s, o.a2.y * o.s)); }},
        {"vec2 s * a", [](const Operands &o) { return floatsOf(o.s * o.a2); },
         [](const Operands &o) { return floatsOf(vec2(o.a2.x * o.s, o.a2.y * o.s)); }},
        {"vec2 a / s", [](const Operands &o) { return floatsOf(o.a2 / o.s); },
         [](const Operands &o) { return floatsOf(vec2(o.a2.x / o.s, o.a2.y / o.s)); }},
        {"vec2 -a", [](const Operands &o) { return floatsOf(-o.a2); },
         [](const Operands &o) { return floatsOf(vec2(-o.a2.x, -o.a2.y)); }},
        {"vec2 a += b", [](const Operands &o) { return compound(o.a2, [&](vec2 &t) -> vec2 & { return t += o.b2; }); },
         [](const Operands &o) { return floatsOf(vec2(o.a2.x + o.b2.x, o.a2.y + o.b2.y)); }},
        {"vec2 a -= b", [](const Operands &o) { return compound(o.a2, [&](vec2 &t) -> vec2 & { return t -= o.b2; }); },
         [](const Operands &o) { return floatsOf(vec2(o.a2.x - o.b2.x, o.a2.y - o.b2.y)); }},
        {"vec2 a *= s", [](const Operands &o) { return compound(o.a2, [&](vec2 &t) -> vec2 & { return t *= o.s; }); },
         [](const Operands &o) { return floatsOf(vec2(o.a2.x * o.s, o.a2.y * o.s)); }},
        {"vec2 a /= s", [](const Operands &o) { return compound(o.a2, [&](vec2 &t) -> vec2 & { return t /= o.s; }); },
         [](const Operands &o) { return floatsOf(vec2(o.a2.x / o.s, o.a2.y / o.s)); }},

        {"vec4 a + b", [](const Operands &o) { return floatsOf(o.a4 + o.b4); },
         [](const Operands &o) {
             // Here w is an ordinary fourth component: it is added like the others, neither reset
             // to 1 nor used as a divisor.
             return floatsOf(vec4(o.a4.x + o.b4.x, o.a4.y + o.b4.y, o.a4.z + o.b4.z, o.a4.w + o.b4.w));
         }},
        {"vec4 a - b", [](const Operands &o) { return floatsOf(o.a4 - o.b4); },
         [](const Operands &o) {
             return floatsOf(vec4(o.a4.x - o.b4.x, o.a4.y - o.b4.y, o.a4.z - o.b4.z, o.a4.w - o.b4.w));
         }},
        {"vec4 a * s", [](const Operands &o) { return floatsOf(o.a4 * o.s); },
         [](const Operands &o) { return floatsOf(vec4(o.a4.x * o.s, o.a4.y * o.s, o.a4.z * o.s, o.a4.w * o.s)); }},
        {"vec4 s * a", [](const Operands &o) { return floatsOf(o.s * o.a4); },
         [](const Operands &o) { return floatsOf(vec4(o.a4.x * o.s, o.a4.y * o.s, o.a4.z * o.s, o.a4.w * o.s)); }},
        {"vec4 a / s", [](const Operands &o) { return floatsOf(o.a4 / o.s); },
         [](const Operands &o) { return floatsOf(vec4(o.a4.x / o.s, o.a4.y / o.s, o.a4.z / o.s, o.a4.w / o.s)); }},
        {"vec4 -a", [](const Operands &o) { return floatsOf(-o.a4); },
         [](const Operands &o) { return floatsOf(vec4(-o.a4.x, -o.a4.y, -o.a4.z, -o.a4.w)); }},
        {"vec4 a += b", [](const Operands &o) { return compound(o.a4, [&](vec4 &t) -> vec4 & { return t += o.b4; }); },
         [](const Operands &o) {
             // Built from the untouched operands in o, not from the target that += has changed.
             return floatsOf(vec4(o.a4.x + o.b4.x, o.a4.y + o.b4.y, o.a4.z + o.b4.z, o.a4.w + o.b4.w));
         }},
        {"vec4 a -= b", [](const Operands &o) { return compound(o.a4, [&](vec4 &t) -> vec4 & { return t -= o.b4; }); },
         [](const Operands &o) {
             return floatsOf(vec4(o.a4.x - o.b4.x, o.a4.y - o.b4.y, o.a4.z - o.b4.z, o.a4.w - o.b4.w));
         }},
        {"vec4 a *= s", [](const Operands &o) { return compound(o.a4, [&](vec4 &t) -> vec4 & { return t *= o.s; }); },
         [](const Operands &o) { return floatsOf(vec4(o.a4.x * o.s, o.a4.y * o.s, o.a4.z * o.s, o.a4.w * o.s)); }},
        {"vec4 a /= s", [](const Operands &o) { return compound(o.a4, [&](vec4 &t) -> vec4 & { return t /= o.s; }); },
         [](const Operands &o) { return floatsOf(vec4(o.a4.x / o.s, o.a4.y / o.s, o.a4.z / o.s, o.a4.w / o.s)); }},

        {"mat4 * vec4", [](const Operands &o) { return floatsOf(o.A4 * o.a4); },
         [](const Operands &o) { return floatsOf(MultVec4(o.A4, o.a4)); }},
        {"mat4 * vec3", [](const Operands &o) { return floatsOf(o.A4 * o.a3); },
         [](const Operands &o) { return floatsOf(MultVec3(o.A4, o.a3)); }},
        {"mat3 * vec3", [](const Operands &o) { return floatsOf(o.A3 * o.a3); },
         [](const Operands &o) { return floatsOf(MultMat3Vec3(o.A3, o.a3)); }},
        {"mat3 * mat3", [](const Operands &o) { return floatsOf(o.A3 * o.B3); },
         [](const Operands &o) { return floatsOf(MultMat3(o.A3, o.B3)); }},
        {"mat4 * mat4", [](const Operands &o) { return floatsOf(o.A4 * o.B4); },
         [](const Operands &o) { return floatsOf(Mult(o.A4, o.B4)); }},
        {"mat4 + mat4", [](const Operands &o) { return floatsOf(o.A4 + o.B4); },
         [](const Operands &o) { return floatsOf(MatrixAdd(o.A4, o.B4)); }},
    };
    return cases;
}

// The bool parameter is the storage mode, so each TEST_P of this fixture runs twice.
class Operators : public ::testing::TestWithParam<bool> {
protected:
    // gtest sets the parameter before it constructs the fixture, so GetParam() can be used in a
    // member initialiser. The fixture is built anew for each test, and the scope object lives
    // exactly as long as that one test.
    face::ModeScope mode_{GetParam()};
};

// The generator gives readable test names, such as
// BothModes/Operators.EachIsItsFunctionBitForBit/RowMajor, in place of the index 0.
INSTANTIATE_TEST_SUITE_P(BothModes, Operators, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // gtest accepts only letters, digits and underscores here, and the
                             // names must differ from each other.
                             return info.param ? std::string("ColumnMajor") : std::string("RowMajor");
                         });

TEST_P(Operators, EachIsItsFunctionBitForBit)
{
    // Constructed once, outside the loop, so that later samples go on drawing from it; building it
    // inside would start it afresh with the same argument for each sample.
    face::MixedValues value(37);
    for (int sample = 0; sample < 20000; sample++) {
        Operands o;
        // The comma operator runs the fills from left to right, so the order written here decides
        // which operand gets which draw. One sample takes 69 values: 4 for the vec2 pair, 6 for
        // vec3, 8 for vec4, 18 for mat3, 32 for mat4 and 1 for s.
        fill(o.a2, value), fill(o.b2, value), fill(o.a3, value), fill(o.b3, value);
        fill(o.a4, value), fill(o.b4, value), fill(o.A3, value), fill(o.B3, value);
        fill(o.A4, value), fill(o.B4, value);
        o.s = value();
        for (const OperatorCase &c : operatorCases()) {
            // Both sides run inside the same test body, hence under the same storage mode.
            const std::vector<float> got = c.byOperator(o), want = c.byDefinition(o);
            // This must be a fatal check made before the loop: the loop runs to got.size(), so an
            // empty result from compound would compare nothing and pass.
            ASSERT_EQ(got.size(), want.size()) << c.name << ": a compound form returned another record";
            // The fatal assertion ends the test at the first mismatch; otherwise one wrong
            // operator could report itself for each of the 20000 samples.
            for (size_t i = 0; i < got.size(); i++)
                ASSERT_TRUE(sameValue(got[i], want[i]))
                    << c.name << " [" << i << "] sample " << sample << ": " << got[i] << " against " << want[i];
        }
    }
}

// The fallback, picked when A + B does not compile. The unused third parameter gives the
// specialisation below a place to fail without an error.
template <class A, class B, class = void>
struct CanAdd : std::false_type {};
// Preferred whenever the sum compiles: the cast turns the type of any sum into void, which matches
// the default third argument. If the sum is ill-formed, substitution fails quietly and the
// fallback remains.
template <class A, class B>
struct CanAdd<A, B, decltype(void(std::declval<A>() + std::declval<B>()))> : std::true_type {};
template <class A, class B, class = void>
struct CanMultiply : std::false_type {};
// The same detection for a product. Order matters: CanMultiply<float, vec2> asks about s * a, not
// a * s.
template <class A, class B>
struct CanMultiply<A, B, decltype(void(std::declval<A>() * std::declval<B>()))> : std::true_type {};

// The converting constructors must not make a w or a type vanish unseen.
static_assert(!CanAdd<vec3, vec4>::value && !CanAdd<vec4, vec3>::value, "vec3 + vec4 drops w");
// In the table the one matrix sum is that of two mat4. A mat3 pair that reached it by conversion
// would yield 16 floats where 9 are expected.
static_assert(!CanAdd<mat3, mat3>::value, "mat3 + mat3 would be a mat4");
// A vec4 converts to vec3 implicitly, so mat3 * vec3 could accept one unless the operators prevent
// it.
static_assert(!CanMultiply<mat3, vec4>::value, "mat3 * vec4 drops w");
// Keeps the negative checks honest: traits that answered false to everything would satisfy those
// checks but fail here.
static_assert(CanAdd<vec4, vec4>::value && CanMultiply<float, vec2>::value && CanMultiply<mat4, vec3>::value,
              "the operators exist");

}  // namespace
