// Real third-party TGA files: each gives the result its row in tga/REFERENCE.md states.
#include "pictor/Pictor.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#ifndef PICTOR_SHARED_DATA
#error "PICTOR_SHARED_DATA must name the shared data folder"
#endif

namespace {

namespace fs = std::filesystem;

// Runs the .tga files below the shared folder through PictorTextureData and compares each with its
// table row. readReference turns the table into a map keyed by path relative to the folder; the
// test walks the folder, looks up each file and passes it to checkFile, which compares sides,
// channels and hash or, for a refusal, the printed text. Files and rows must match both ways: a
// file without a row stops the test, and a row without a file fails the final count.
struct Reference {
    std::string width, height, channels, fnv1a;
    std::string rule;  // "accept, ..." or "refuse: ..."
};

std::string trim(const std::string &text)
{
    const size_t first = text.find_first_not_of(" `");
    const size_t last = text.find_last_not_of(" `");
    // Text of nothing but spaces and backticks gives an empty string; substr would throw with npos
    // as its start.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Rows of the table: | `file` | w | h | ch | FNV-1a | CRC-32 | project rules | notes |
std::map<std::string, Reference> readReference(const fs::path &path)
{
    std::map<std::string, Reference> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Keeps lines that begin with a backticked name, which passes over prose, the heading and
        // the separator.
        if (line.rfind("| `", 0) != 0)
            continue;
        std::vector<std::string> cells;
        // Dropping the leading bar makes the file name cell 0, and so the rule cell 6.
        std::stringstream cellStream(line.substr(1));
        for (std::string cell; std::getline(cellStream, cell, '|');)
            cells.push_back(trim(cell));
        if (cells.size() < 7)
            continue;
        // Cell 5, the CRC-32, is not used. If a name appears twice, the later row wins.
        rows[cells[0]] = Reference{cells[1], cells[2], cells[3], cells[4], cells[6]};
    }
    return rows;
}

// What a refused file prints, by the rule's wording; false for a wording this test does not know.
bool refusalOutput(const std::string &rule, const Bytes &file, const std::string &path, std::string *output)
{
    if (rule.rfind("refuse: silently", 0) == 0) {
        *output = "";
        return true;
    }
    if (rule.rfind("refuse: header dump + 'unsupported format in'", 0) == 0) {
        *output = headerDump(file) + "unsupported format in " + path + "\n";
        return true;
    }
    const std::string message = "refuse: message '";
    if (rule.rfind(message, 0) == 0) {
        // The message runs to the closing quote: 'image too large in' becomes that text, a space,
        // the path and a newline. Without a closing quote the result is false and the text is not
        // used.
        const size_t end = rule.find('\'', message.size());
        *output = rule.substr(message.size(), end - message.size()) + " " + path + "\n";
        return end != std::string::npos;
    }
    return false;
}

void checkFile(const std::string &path, const Reference &reference)
{
    const Bytes file = readFile(path);
    TextureData texture{};
    OutputCapture capture(STDOUT_FILENO);
    const char loaded = PictorTextureData(path.c_str(), &texture);
    const std::string output = capture.text();

    if (reference.rule.rfind("accept", 0) == 0) {
        // A failed assertion leaves this function but not the caller's loop, so the remaining
        // files are still checked.
        ASSERT_EQ(loaded, 1) << output;
        EXPECT_EQ(output, "");
        EXPECT_EQ(std::to_string(texture.width), reference.width);
        EXPECT_EQ(std::to_string(texture.height), reference.height);
        EXPECT_EQ(std::to_string(texture.bpp / 8), reference.channels);
        const size_t size = size_t(texture.width) * texture.height * (texture.bpp / 8);
        // The hash covers the buffer as loaded, so row and channel order count as well as the
        // values.
        EXPECT_EQ(fnv1a(texture.imageData, size), reference.fnv1a);
        std::free(texture.imageData);
        return;
    }
    std::string expected;
    // A wording with no known output fails the test instead of passing unchecked.
    ASSERT_TRUE(refusalOutput(reference.rule, file, path, &expected)) << "unknown rule: " << reference.rule;
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(texture.imageData, nullptr);
    EXPECT_EQ(output, expected);
}

TEST(SharedTgaFiles, EachGivesItsReferenceResult)
{
    const fs::path folder = fs::path(PICTOR_SHARED_DATA) / "tga";
    if (!fs::is_regular_file(folder / "REFERENCE.md"))
        GTEST_SKIP() << "no shared TGA files at " << folder << " (the data folder beside the repository is absent)";
    const std::map<std::string, Reference> rows = readReference(folder / "REFERENCE.md");
    // Without this, a table whose rows no longer parse would pass if the folder held no pictures.
    ASSERT_FALSE(rows.empty());

    size_t checked = 0;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".tga")
            continue;
        // Forward slashes on any platform, to match the keys from the table.
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        SCOPED_TRACE(name);
        const auto row = rows.find(name);
        ASSERT_NE(row, rows.end()) << "no reference row";
        checkFile(entry.path().string(), row->second);
        ++checked;
    }
    // Each file found its own row, so equal counts mean that no row is left over.
    EXPECT_EQ(checked, rows.size()) << "rows without a file";
}

}  // namespace
