// Scratch space for library tests: a temporary folder of the test's own, and
// capture of what the code under test prints on a file descriptor.
#ifndef TESTS_SUPPORT_SCRATCH_H
#define TESTS_SUPPORT_SCRATCH_H

#include <string>

// A fresh folder under the system temp folder (safe under ctest -j), removed
// with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &folder() const { return dir_; }
    // The path a file called `name` has in the folder; nothing is created.
    std::string path(const std::string &name) const;
    // Writes `contents` to `name` in the folder, making the folders `name`
    // names, and returns its path.
    std::string write(const std::string &name, const std::string &contents) const;

private:
    std::string dir_;
};

// Everything written to descriptor `fd` (1 or 2), through stdio or directly,
// while it lives.
class OutputCapture {
public:
    explicit OutputCapture(int fd);
    ~OutputCapture();
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    // Ends the capture (once) and returns what was written meanwhile.
    std::string text();

private:
    int fd_;
    int saved_ = -1;
    std::string path_;
    std::string text_;
};

#endif
