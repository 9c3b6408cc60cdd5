// Fenestra's own arithmetic and tables, and what it does before (or without)
// a window. No X server is started here.
#include <gtest/gtest.h>

#include "window_harness.h"

#include "internal.h"

#include <iconv.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace fenestra_test;

TEST(FenestraState, ElapsedTimeUsesSignedMicrosecondsAndTruncates)
{
    struct Case {
        long startSeconds, startMicros, nowSeconds, nowMicros;
        int expected;
    };
    const Case cases[] = {
        {10, 400, 11, 0, 1000},        // one second and -400 us: -400 / 1000 truncates to 0
        {10, 0, 10, 999, 0},           // 999 us is no millisecond yet
        {10, 999999, 11, 0, 1},        // 1000 + (-999999 / 1000 = -999)
        {0, 0, 3, 250000, 3250},
        {100, 0, 99, 0, -1000},        // the clock went back
        {0, 0, 4294968L, 0, static_cast<int>(static_cast<uint32_t>(4294968000LL))}, // low 32 bits
    };
    for (const Case& c : cases) {
        timeval start = {c.startSeconds, c.startMicros}, now = {c.nowSeconds, c.nowMicros};
        EXPECT_EQ(fenestra::elapsedMilliseconds(start, now), c.expected)
            << c.startSeconds << "." << c.startMicros << " to " << c.nowSeconds << "." << c.nowMicros;
    }
}

TEST(FenestraState, TitleRecordsAreCutAtACharacterBoundary)
{
    using fenestra::TitleEncoding;
    char record[255];
    struct Case {
        std::string title;
        TitleEncoding encoding;
        size_t expected;
    };
    std::string eAcutes, euros, clefs, ascii(300, 'x'), exact(254, 'y');
    for (int i = 0; i < 200; ++i)
        eAcutes += "\xC3\xA9"; // 2 bytes each
    for (int i = 0; i < 100; ++i)
        euros += "\xE2\x82\xAC"; // 3 bytes each
    for (int i = 0; i < 70; ++i)
        clefs += "\xF0\x9D\x84\x9E"; // 4 bytes each
    const std::string macRoman(300, '\x8E');      // e acute in Mac OS Roman, one byte each
    const std::string strayContinuations(300, '\x80'); // no lead byte anywhere
    const Case cases[] = {
        {"Fenestra window", TitleEncoding::Utf8, 15},
        {exact, TitleEncoding::Utf8, 254},
        {ascii, TitleEncoding::Utf8, 254},
        {eAcutes, TitleEncoding::Utf8, 254},
        {euros, TitleEncoding::Utf8, 252},
        {clefs, TitleEncoding::Utf8, 252},
        {strayContinuations, TitleEncoding::Utf8, 254},
        {"", TitleEncoding::Utf8, 0},
        {macRoman, TitleEncoding::MacOSRoman, 254},
        {euros, TitleEncoding::MacOSRoman, 254},
    };
    for (const Case& c : cases) {
        std::memset(record, 'Z', sizeof record);
        size_t copied = fenestra::copyTitleRecord(record, sizeof record, c.title.c_str(), c.encoding);
        EXPECT_EQ(copied, c.expected) << c.title.substr(0, 8);
        EXPECT_EQ(std::strlen(record), c.expected);
        EXPECT_EQ(std::string(record), c.title.substr(0, c.expected));
    }
}

TEST(FenestraState, TitlesBecomeValidUtf8)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"Gloss mapping example", "Gloss mapping example"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"caf\x8E", "caf\xEF\xBF\xBD"},                      // a Mac OS Roman byte
        {"\xC3", "\xEF\xBF\xBD"},                             // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},             // overlong slash
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"\xF4\x90\x80\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"}, // past U+10FFFF
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::validUtf8(c.in), c.out) << c.in;
}

TEST(FenestraState, MacOSRomanTableAgreesWithIconv)
{
    iconv_t converter = iconv_open("UTF-32LE", "MACINTOSH");
    if (converter == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "iconv has no MACINTOSH encoding here";
    for (unsigned byte = 0x20; byte < 0x100; ++byte) {
        if (byte == 0x7F)
            continue;
        char in[1] = {static_cast<char>(byte)};
        uint32_t codePoint = 0;
        char* inPointer = in;
        char* outPointer = reinterpret_cast<char*>(&codePoint);
        size_t inLeft = 1, outLeft = 4;
        ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<size_t>(-1));
        // glibc differs from Apple's table on two bytes: the increment sign
        // (Greek capital delta there) and the Apple logo (another private code).
        if (byte == 0xC6)
            codePoint = 0x2206;
        if (byte == 0xF0)
            codePoint = 0xF8FF;
        unsigned char back = 0;
        ASSERT_TRUE(plat::macOSRomanFromUnicode(codePoint, &back)) << std::hex << codePoint;
        EXPECT_EQ(back, byte);
        char text[2] = {static_cast<char>(byte), 0};
        std::string utf8 = plat::utf8FromMacOSRoman(text);
        char32_t decoded = 0;
        unsigned char lead = static_cast<unsigned char>(utf8[0]);
        if (lead < 0x80)
            decoded = lead;
        else if (lead < 0xE0)
            decoded = ((lead & 0x1F) << 6) | (utf8[1] & 0x3F);
        else
            decoded = ((lead & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
        EXPECT_EQ(static_cast<uint32_t>(decoded), codePoint) << "byte " << std::hex << byte;
    }
    iconv_close(converter);
    unsigned char byte;
    EXPECT_FALSE(plat::macOSRomanFromUnicode(0x0394, &byte)); // Greek delta is not in it
    EXPECT_FALSE(plat::macOSRomanFromUnicode(0xF704, &byte)); // a function key's character
}

TEST(FenestraState, VirtualKeyCodesWithoutCharactersTranslateThroughTheTable)
{
    const struct {
        unsigned short virtualKey;
        unsigned char delivered;
    } cases[] = {
        {122, 1}, {120, 2}, {99, 3}, {118, 4}, {96, 5}, {97, 6}, {98, 7}, {100, 100}, {101, 101},
        {109, 109}, {103, 103}, {111, 111}, {116, 22}, {121, 23}, {115, 24}, {119, 25},
        {117, 26}, {123, 28}, {126, 29}, {124, 30}, {125, 31}, {24, 61}, {81, 61}, {36, 13},
        {53, 27}, {0x1234, 0x34}, // not in the table: the low 8 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(fenestra::keyCodeFromVirtualKey(c.virtualKey), c.delivered) << c.virtualKey;
}

TEST(FenestraState, PixelFormatIsTheFixedList)
{
    const unsigned expected[] = {99, 0x3200, 8, 24, 11, 8, 5, 73, 72, 12, 32,
                                 59, 13,     8, 55, 1, 56, 4, 0};
    glutInitDisplayMode(0xFFFFFFFFu);
    glutInitContextVersion(4, 6);
    ASSERT_EQ(fenestra::kPixelFormatAttributeCount, 19);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(fenestra::pixelFormatAttributes[i], expected[i]) << "word " << i;
}

TEST(FenestraState, BeforeAnyWindowNothingFailsAndQueriesAnswerZero)
{
    runIsolated([] {
        EXPECT_EQ(gRunning, 1);
        EXPECT_STREQ(gTitle, "Fenestra window");
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 0);
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 0);
        EXPECT_EQ(glutMouseIsDown(0), 0);
        EXPECT_EQ(glutMouseIsDown(10), 0);
        EXPECT_EQ(glutMouseIsDown(255), 0);
        EXPECT_EQ(glutKeyIsDown('a'), 0);
        glutPostRedisplay();
        glutSwapBuffers();
        glutFullScreen();
        EXPECT_EQ(gFullScreen, 0);
        glutWarpPointer(1, 1);
        glutSetWindowTitle("before");
        EXPECT_STREQ(gTitle, "before");
        // Without glutInit the timer's target does not exist yet.
        glutRepeatingTimer(20);
        EXPECT_NE(fenestra::gTimer, nullptr);
        glutRepeatingTimer(0);
        EXPECT_EQ(fenestra::gTimer, nullptr);
        glutExit();
        EXPECT_EQ(glutGet(FENESTRA_STOP_REQUESTED), 1);
    });
}

TEST(FenestraState, WithoutADisplayTheWindowFailsWithOneLineAndTheLoopReturns)
{
    for (const char* display : {":4242", static_cast<const char*>(nullptr)}) {
        runIsolated([display] {
            if (display != nullptr)
                setenv("DISPLAY", display, 1);
            else
                unsetenv("DISPLAY");
            glutInit(nullptr, nullptr);
            testing::internal::CaptureStderr();
            EXPECT_EQ(glutCreateWindow("no display"), -1);
            glutRepeatingTimer(20);
            glutMainLoop();
            glutCheckEvents();
            std::string err = testing::internal::GetCapturedStderr();
            std::string name = display != nullptr ? display : "";
            EXPECT_EQ(err, "Fenestra: no window: cannot open the X display named by DISPLAY (\"" +
                               name + "\")\n");
        }, 10);
    }
}

// <folder of the executable>/../share/<executable name> when it is a folder;
// otherwise the working directory stays.
TEST(FenestraState, GlutInitMovesIntoTheResourceDirectoryWhenItExists)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/fenestra_home_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path program = root / "bin" / "viewer";
    fs::create_directories(program.parent_path());
    fs::copy_file(FENESTRA_HOME_PROBE, program);
    auto workingDirectoryOfProbe = [&program] {
        std::string command = "cd / && " + program.string();
        FILE* pipe = popen(command.c_str(), "r");
        char line[4096] = "";
        if (pipe == nullptr || std::fgets(line, sizeof line, pipe) == nullptr)
            ADD_FAILURE() << "the probe printed nothing";
        if (pipe != nullptr) {
            EXPECT_EQ(pclose(pipe), 0);
        }
        return std::string(line, std::strcspn(line, "\n"));
    };

    EXPECT_EQ(workingDirectoryOfProbe(), "/") << "no share folder";
    fs::create_directories(root / "share");
    std::ofstream(root / "share" / "viewer") << "a file, not a folder";
    EXPECT_EQ(workingDirectoryOfProbe(), "/") << "share/viewer is a file";
    fs::remove(root / "share" / "viewer");
    fs::create_directories(root / "share" / "viewer");
    EXPECT_EQ(workingDirectoryOfProbe(), (root / "share" / "viewer").string());
    fs::remove_all(root);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
