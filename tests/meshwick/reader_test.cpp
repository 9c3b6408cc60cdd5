// The line reader: ParseLine on a FILE and the buffered reader behind the
// parsers follow the same rules.
#include <random>

#include "support.h"

namespace {

// Every line until the end flag, as ParseLine returns them from fp.
std::vector<std::string> ParseLines(FILE *fp)
{
    std::vector<std::string> lines;
    char line[kLineSize];
    gParse.atFileEnd = false;
    while (!gParse.atFileEnd) {
        ParseLine(fp, line);
        lines.push_back(line);
    }
    return lines;
}

// The same from the buffered reader, each line taken at the length it
// reports (the texts here hold no NUL, so that is the whole line).
std::vector<std::string> ReadLines(TextSource *src)
{
    std::vector<std::string> lines;
    char spare[kLineSize];
    while (!src->atEnd) {
        const char *line = NextLine(src, spare);
        lines.emplace_back(line, src->lineLength);
    }
    return lines;
}

// ParseLines of the bytes as a FILE (not empty: fmemopen refuses an empty buffer).
std::vector<std::string> LinesOfFile(const std::string &bytes)
{
    FILE *fp = fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "rb");
    std::vector<std::string> lines = ParseLines(fp);
    fclose(fp);
    return lines;
}

std::vector<std::string> LinesOfSource(const std::string &bytes)
{
    TextSource src;
    OpenTextMemory(&src, bytes.data(), bytes.size());
    std::vector<std::string> lines = ReadLines(&src);
    CloseText(&src);
    return lines;
}

struct LineCase {
    const char *name;
    std::string bytes;
    std::vector<std::string> lines;
};

}  // namespace

TEST(LineReader, FollowsTheLineRules)
{
    const std::string longLine(3000, 'a');
    const std::string exactLine(2047, 'b');
    const LineCase cases[] = {
        {"LF", "v 1\nv 2\n", {"v 1", "v 2", ""}},
        {"CRLF", "v 1\r\nv 2\r\n", {"v 1", "v 2", ""}},
        {"CR", "v 1\rv 2\r", {"v 1", "v 2", ""}},
        {"blank lines skipped", "\n\n\r\nv 1\n\n\nv 2", {"v 1", "v 2"}},
        {"last line without a break", "v 1\nv 2", {"v 1", "v 2"}},
        {"empty", "", {""}},
        // 0xFF is text: it ends neither the line nor the file.
        {"byte 0xFF",
         "v \xff"
         "1\nv 2\n",
         {"v \xff"
          "1",
          "v 2", ""}},
        {"3000 bytes in two chunks", longLine + "\nx", {longLine.substr(0, 2047), longLine.substr(2047), "x"}},
        {"2047 bytes and a break", exactLine + "\nx", {exactLine, "x"}},
    };
    for (const LineCase &c : cases) {
        EXPECT_EQ(LinesOfSource(c.bytes), c.lines) << c.name;
        if (!c.bytes.empty()) {
            EXPECT_EQ(LinesOfFile(c.bytes), c.lines) << c.name;
        }
    }
}

// Skipped line breaks count towards the 2047 bytes of a call.
TEST(LineReader, SkippedBreaksCountTowardsTheChunk)
{
    const std::string bytes = std::string(2000, '\n') + std::string(100, 'c');
    const std::vector<std::string> expected = {std::string(47, 'c'), std::string(53, 'c')};
    EXPECT_EQ(LinesOfSource(bytes), expected);
    EXPECT_EQ(LinesOfFile(bytes), expected);
}

// The buffered reader (window of 256 KiB) gives what ParseLine gives for any bytes.
TEST(LineReader, BufferedReaderMatchesParseLineOnRandomBytes)
{
    std::mt19937 random(12345);
    const char alphabet[] = {'a', ' ', '\t', '\n', '\r', '\xff', '/', '1'};
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 6000 + 1, 'x');
        for (char &c : bytes)
            c = random() % 4 == 0 ? alphabet[random() % sizeof alphabet] : static_cast<char>('a' + random() % 26);
        if (round % 10 == 0)
            bytes.append(std::string(random() % 5000, 'q'));
        ASSERT_EQ(LinesOfSource(bytes), LinesOfFile(bytes)) << "round " << round;
    }
}

// Files of several 256 KiB windows, with lines across window boundaries,
// long lines, every kind of line break and 0xFF: the file reader (which hands
// most lines out of its window in place) gives what ParseLine gives.
TEST(LineReader, FileReaderMatchesParseLineAcrossWindows)
{
    TempDir dir;
    std::mt19937 random(99);
    const char *breaks[] = {"\n", "\r\n", "\r", "\n\n\r", ""};
    for (int round = 0; round < 4; ++round) {
        std::string bytes;
        while (bytes.size() < 700000) {
            const size_t length = random() % 8 == 0 ? random() % 5000 : random() % 60;
            for (size_t i = 0; i < length; ++i)
                bytes += random() % 50 == 0 ? '\xff' : static_cast<char>('a' + random() % 26);
            bytes += breaks[random() % 5];
        }
        if (round % 2 == 1)
            bytes += "last line without a break";
        const std::string path = dir.write("window" + std::to_string(round) + ".txt", bytes);

        FILE *fp = fopen(path.c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        const std::vector<std::string> expected = ParseLines(fp);
        fclose(fp);
        TextSource src;
        ASSERT_TRUE(OpenTextFile(&src, path.c_str()));
        const std::vector<std::string> got = ReadLines(&src);
        CloseText(&src);
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

TEST(LineReader, FileSpanningManyBufferWindowsReadsWhole)
{
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : "\n");
    const std::string path = dir.write("big.txt", bytes);
    TextSource src;
    ASSERT_TRUE(OpenTextFile(&src, path.c_str()));
    char line[kLineSize];
    int count = 0;
    while (!src.atEnd) {
        ReadLine(&src, line);
        if (line[0] != '\0') {
            EXPECT_EQ(std::string(line), "line " + std::to_string(count++));
        }
    }
    EXPECT_EQ(count, 100000);
    RewindText(&src);
    ReadLine(&src, line);
    EXPECT_STREQ(line, "line 0");
    CloseText(&src);
}

TEST(LineReader, FolderIsNotAFile)
{
    TempDir dir;
    TextSource src;
    EXPECT_FALSE(OpenTextFile(&src, dir.folder().c_str()));
    EXPECT_FALSE(OpenTextFile(&src, (dir.folder() + "/missing.obj").c_str()));
}
