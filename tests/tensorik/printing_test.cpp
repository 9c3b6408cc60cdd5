// The printing formats, byte for byte, in both storage modes.
#include <gtest/gtest.h>

#include <string>

#include "capture_stdout.hpp"
#include "face.hpp"

namespace {

// Opens and closes each printed matrix. Being a std::string, it also makes the + below a string
// concatenation, which two adjacent literals joined by + would not allow.
const std::string kRule = " ---------------------------------------------------------------\n";

class Printing : public ::testing::TestWithParam<bool> {
protected:
    face::ModeScope mode_{GetParam()};
};

// With no name generator given, gtest numbers the instances: /0 is false, /1 is true.
INSTANTIATE_TEST_SUITE_P(BothModes, Printing, ::testing::Values(false, true));

// Storage order is printed as is, whatever the mode.
TEST_P(Printing, Mat4PrintsStoredGroupsOfFour)
{
    // Each value equals its storage index, so a transposed print would show 0, 4, 8, 12 in its
    // first line.
    const mat4 m = SetMat4(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const std::string want = kRule +
                             "|     0.00000\t|     1.00000\t|     2.00000\t|     3.00000\t|\n"
                             "|     4.00000\t|     5.00000\t|     6.00000\t|     7.00000\t|\n"
                             "|     8.00000\t|     9.00000\t|    10.00000\t|    11.00000\t|\n"
                             "|    12.00000\t|    13.00000\t|    14.00000\t|    15.00000\t|\n" +
                             kRule;
    EXPECT_EQ(captureStdout([&] { printMat4(m); }), want);
}

TEST_P(Printing, Mat4WidthSignAndRounding)
{
    // The cases around five decimals and a minimum width of 11: 0.000004 rounds to 0.00000 and
    // 0.000006 to 0.00001, -0.0 keeps its sign, and 123456.12500, with 12 characters, widens its
    // cell and is not cut.
    const mat4 m =
        SetMat4(-1234.5f, 0.000004f, 0.000006f, 123456.125f, -0.0f, 1e7f, -2.5f, 0.1f, 0, 0, 0, 0, 0, 0, 0, 0);
    const std::string got = captureStdout([&] { printMat4(m); });
    const std::string wantStart = kRule + "| -1234.50000\t|     0.00000\t|     0.00001\t| 123456.12500\t|\n"
                                          "|    -0.00000\t| 10000000.00000\t|    -2.50000\t|     0.10000\t|\n";
    EXPECT_EQ(got.substr(0, wantStart.size()), wantStart);
}

// printMat3 has a space before each line break; printMat4 has none.
TEST_P(Printing, Mat3PrintsStoredGroupsOfThree)
{
    // Floats just below 100 lie about 0.0000076 apart, so 99.999999f is already exactly 100 when
    // it is stored.
    const mat3 m = SetMat3(1, -2, 3.25f, 4, 5, 6, 7, 8, 99.999999f);
    const std::string want = kRule +
                             "|     1.00000\t|    -2.00000\t|     3.25000\t| \n"
                             "|     4.00000\t|     5.00000\t|     6.00000\t| \n"
                             "|     7.00000\t|     8.00000\t|   100.00000\t| \n" +
                             kRule;
    EXPECT_EQ(captureStdout([&] { printMat3(m); }), want);
}

TEST_P(Printing, Vec3)
{
    // Vectors print six decimals with no padding, unlike matrices, so 1e-7 shows as 0.000000.
    EXPECT_EQ(captureStdout([] { printVec3(SetVector(1.5f, -0.25f, 1e-7f)); }), "(1.500000, -0.250000, 0.000000)\n");
    EXPECT_EQ(captureStdout([] { printVec3(SetVector(0.1f, 3e6f, -7)); }), "(0.100000, 3000000.000000, -7.000000)\n");
}

}  // namespace
