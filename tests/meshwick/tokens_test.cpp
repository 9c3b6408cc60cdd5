// Tokens and numbers of a line.
#include <cmath>
#include <cstring>
#include <random>

#include "support.h"

namespace {

// One line and what a single ParseString call from position 0 must give: the token, the separator
// that ended it as the return value ('\0' at the end of the line), and the new position.
struct TokenCase {
    const char *line;
    const char *token;
    char end;
    int pos;  // where the next read starts
};

}  // namespace

TEST(Tokens, ParseStringStopsAtBlanksAndSlash)
{
    // In "  v 1" the blanks at 0 and 1 are skipped, v is at 2 and the blank at 3 is consumed, so
    // the next read starts at 4. The terminator is not consumed: "end" leaves the position at 3.
    const TokenCase cases[] = {
        {"  v 1", "v", ' ', 4},
        {"\tvn\t2", "vn", '\t', 4},
        {"7/3/5", "7", '/', 2},
        {"end", "end", '\0', 3},
        {"", "", '\0', 0},
        {"a\xff"
         "b c",
         "a\xff"
         "b",
         ' ', 4},  // 0xFF is an ordinary byte
    };
    for (const TokenCase &c : cases) {
        char line[kLineSize], s[kTokenSize];
        strcpy(line, c.line);
        int pos = 0;
        EXPECT_EQ(ParseString(line, &pos, s), c.end) << c.line;
        EXPECT_STREQ(s, c.token) << c.line;
        EXPECT_EQ(pos, c.pos) << c.line;
    }
}

TEST(Tokens, EndOfLineGivesEmptyTokensForEver)
{
    char line[kLineSize] = "last";
    char s[kTokenSize];
    int pos = 0;
    ParseString(line, &pos, s);
    // Repeated reads must stay on the terminator at index 4; a position that moved past it would
    // run on beyond the text.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ParseString(line, &pos, s), '\0');
        EXPECT_STREQ(s, "");
        EXPECT_EQ(pos, 4);
    }
}

// 254 bytes fill the token; the byte after them is consumed and lost.
TEST(Tokens, LongTokenIsCutAndLosesOneByte)
{
    const std::string text = std::string(254, 'a') + "XYZ more";
    char line[kLineSize], s[kTokenSize];
    strcpy(line, text.c_str());
    int pos = 0;
    // The a's take indices 0 to 253, so X at 254 comes back as the end byte as if it were a
    // separator, and the next token starts at Y.
    EXPECT_EQ(ParseString(line, &pos, s), 'X');
    EXPECT_EQ(std::string(s), std::string(254, 'a'));
    EXPECT_EQ(ParseString(line, &pos, s), ' ');
    EXPECT_STREQ(s, "YZ");
}

TEST(Tokens, NamesKeepTheirFolders)
{
    char line[kLineSize] = "usemtl maps/earth/day rest";
    char s[kTokenSize];
    // Index 6 is the blank after "usemtl", so the name is read from where a keyword read could
    // have stopped or one byte earlier.
    int pos = 6;
    EXPECT_EQ(ParseName(line, &pos, s), ' ');
    EXPECT_STREQ(s, "maps/earth/day");

    // ParseLastName keeps the last word between blanks, slashes included, and drops trailing
    // blanks. A line without words gives an empty name, and the position ends on the terminator in
    // each case.
    const struct {
        const char *line;
        const char *name;
    } lastNames[] = {
        {" -s 2 2 1 earth.tga", "earth.tga"},
        {" maps/earth.tga  \t", "maps/earth.tga"},
        {" one", "one"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto &c : lastNames) {
        strcpy(line, c.line);
        pos = 0;
        ParseLastName(line, &pos, s);
        EXPECT_STREQ(s, c.name) << c.line;
        EXPECT_EQ(line[pos], '\0');
    }
}

TEST(Tokens, ParseIntReadsLikePercentD)
{
    // A line with no token gives -1, while a token without leading digits gives 0. The whole token
    // is consumed even when the number stops early, so "12abc" ends with '\0', and a value too
    // large for int is held at 2147483647.
    const struct {
        const char *line;
        int value;
        char end;
    } cases[] = {
        {"42 x", 42, ' '}, {"-7/", -7, '/'},    {"", -1, '\0'},  {"  ", -1, '\0'},
        {"abc", 0, '\0'},  {"12abc", 12, '\0'}, {"+5", 5, '\0'}, {"99999999999", 2147483647, '\0'},
    };
    for (const auto &c : cases) {
        char line[kLineSize];
        strcpy(line, c.line);
        int pos = 0;
        // No case expects 'q', so an end byte that ParseInt failed to write shows up here.
        char end = 'q';
        EXPECT_EQ(ParseInt(line, &pos, &end), c.value) << c.line;
        EXPECT_EQ(end, c.end) << c.line;
        pos = 0;
        // The end pointer is optional; a null one must not change the value.
        EXPECT_EQ(ParseInt(line, &pos, nullptr), c.value) << c.line;
    }
}

TEST(Tokens, ParseVec3FillsMissingNumbersWithZero)
{
    char line[kLineSize] = " 1 2";
    int pos = 0;
    const vec3 v = ParseVec3(line, &pos);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 0.0f);
}

namespace {

// Compares the bytes because == would take -0.0f and 0.0f as equal, and the sign of "-0" has to
// survive.
bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof a) == 0; }

// ParseFloat of the token; what follows it must be read next, as after ParseString.
float ParseFloatOf(const std::string &token, const char *after = " rest")
{
    char line[kLineSize];
    strcpy(line, (token + after).c_str());
    // Both parsers start at 0 on the same line, so their final positions can be compared directly.
    int pos = 0, stringPos = 0;
    const float value = ParseFloat(line, &pos);
    char s[kTokenSize];
    ParseString(line, &stringPos, s);
    EXPECT_EQ(pos, stringPos) << '"' << token << '"';
    return value;
}

// What "%f" gives for the token, with NaN and infinities read as 0.
float ReferenceFloat(const std::string &token)
{
    // sscanf leaves this 0 when the token holds no number, as with "abc" or "-".
    float value = 0;
    sscanf(token.c_str(), "%f", &value);
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

TEST(Tokens, ParseFloatGivesTheBitsOfPercentF)
{
    const char *edges[] = {
        "0",
        "-0",
        "-0.0",
        "1",
        "0.1",
        "-12.375",
        ".5",
        "-.5",
        "5.",
        "1e3",
        "1E-3",
        "2.5e+2",
        "1e",
        "1e+",
        "+1.5",
        "0x1p3",
        "inf",
        "-inf",
        "nan",
        "infinity",
        "1e39",
        "-1e39",
        "1e-50",
        "1.17549435e-38",
        "3.4028235e38",
        "16777217",
        "0.000000059604644775390625",
        "123456789012345678901234567890",
        "1.5abc",
        "abc",
        "",
        "-",
        ".",
        "1..2",
        "\v3",
        "0.30000001192092896",
        "7.038531e-26",
        "9.99999999e-1",
    };
    // Each token is tried before a blank, a tab, a slash and the end of the line. The empty token
    // before " rest" makes ParseFloat read "rest" instead, which still gives 0.
    for (const char *token : edges)
        for (const char *after : {" rest", "\tx", "/2", ""})
            EXPECT_TRUE(SameBits(ParseFloatOf(token, after), ReferenceFloat(token))) << '"' << token << '"';
    // Blanks before the number are skipped; a token of more than 254 bytes is cut there.
    EXPECT_EQ(ParseFloatOf(" \t 2.5"), 2.5f);
    // The cut leaves 254 zeros, so the 1.5 is never part of the number. With 250 zeros the token
    // has 253 bytes and is read whole.
    EXPECT_EQ(ParseFloatOf(std::string(260, '0') + "1.5"), 0.0f);
    EXPECT_EQ(ParseFloatOf(std::string(250, '0') + "1.5"), 1.5f);

    // The fixed seed gives the same tokens on every run, so a failure can be repeated.
    std::mt19937 random(2024);
    for (int i = 0; i < 200000; ++i) {
        std::string token;
        if (random() % 2)
            token += '-';
        // Both counts can be 0, which also produces tokens without digits such as "", "-" and ".".
        const int intDigits = random() % 9, fracDigits = random() % 12;
        for (int d = 0; d < intDigits; ++d)
            token += static_cast<char>('0' + random() % 10);
        if (fracDigits > 0 || random() % 2) {
            token += '.';
            for (int d = 0; d < fracDigits; ++d)
                token += static_cast<char>('0' + random() % 10);
        }
        // Exponents run from -45 to 44, beyond the float range at both ends. The cast comes before
        // the subtraction because the generator's values are unsigned and would wrap below zero.
        if (random() % 5 == 0)
            token += "e" + std::to_string(static_cast<int>(random() % 90) - 45);
        // ASSERT ends the test at the first mismatch instead of reporting up to 200000 of them.
        ASSERT_TRUE(SameBits(ParseFloatOf(token), ReferenceFloat(token))) << '"' << token << '"';
    }
}

// Plain decimals whose correctly rounded double lies halfway between two
// floats: rounding that double once more to a float would go to the even
// one, the exact value lies on the other side or on the midpoint itself.
TEST(Tokens, ParseFloatRoundsOnceWhereADoubleWouldRoundTwice)
{
    // For example, 16777217 lies midway between the floats 16777216 and 16777218 and must go to
    // the even one, 16777216.
    const char *halfway[] = {
        "16777217",
        "8388608.5",
        "34668.884765625",
        "850555492630528",
        "7.645320653915405",
        "0.07882147654891014",
        "-0.07882147654891014",
        "26.51878833770752",
        "6.280082941055298",
        "0.0577953327447176",
        "0.05779533274471760",
        "0.0002556070248829201",
        "0.01400848338380456",
        "0.001978261978365481",
    };
    for (const char *token : halfway)
        for (const char *after : {" rest", ""})
            EXPECT_TRUE(SameBits(ParseFloatOf(token, after), ReferenceFloat(token))) << '"' << token << '"';
}

TEST(Tokens, IndexTextValueReadsLikeAtoi)
{
    const char *texts[] = {"0",   "-0", "7", "-3", "123456789", "1234567890", "2147483647", "-2147483648", "12x",
                           "x12", "",   "-", "+4", "\v5",       " 6",         "007",        "-000001"};
    // atoi is the reference only for values that fit an int, since its result is undefined beyond
    // that; the two overflowing texts are therefore compared with fixed limits.
    for (const char *text : texts)
        EXPECT_EQ(IndexTextValue(text), atoi(text)) << '"' << text << '"';
    EXPECT_EQ(IndexTextValue("99999999999"), 2147483647);
    EXPECT_EQ(IndexTextValue("-99999999999"), -2147483647 - 1);
}
