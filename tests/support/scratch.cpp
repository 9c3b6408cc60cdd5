/*
 * Makes throwaway files and folders under the system temp folder and removes them again. Both
 * classes start from a template name ending in _XXXXXX, which mkdtemp or mkstemp rewrites in
 * place, so the stored string holds the real path afterwards. A capture points the descriptor at
 * its file until the first text() call, which the destructor also makes; that call puts the old
 * target back, reads the file and deletes it.
 */
#include "scratch.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>
#include <unistd.h>

namespace {

std::string uniqueName(const char *stem)
{
    return (std::filesystem::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
}

}  // namespace

TempDir::TempDir() : dir_(uniqueName("globeshine_test"))
{
    if (mkdtemp(dir_.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed for " + dir_);
}

TempDir::~TempDir()
{
    // The error_code overload reports a failed removal instead of throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string TempDir::path(const std::string &name) const { return dir_ + "/" + name; }

std::string TempDir::write(const std::string &name, const std::string &contents) const
{
    const std::string file = path(name);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream out(file, std::ios::binary);
    out << contents;
    if (!out)
        throw std::runtime_error("cannot write " + file);
    return file;
}

OutputCapture::OutputCapture(int fd) : fd_(fd), path_(uniqueName("globeshine_output"))
{
    const int file = mkstemp(path_.data());
    if (file < 0)
        throw std::runtime_error("mkstemp failed for " + path_);
    // Text still waiting in stdio buffers was printed before the capture, so it goes to the old
    // target first.
    std::fflush(nullptr);
    saved_ = dup(fd_);
    dup2(file, fd_);
    close(file);
}

OutputCapture::~OutputCapture() { text(); }

std::string OutputCapture::text()
{
    if (saved_ < 0)
        return text_;
    // Flush while the descriptor still points at the file, or buffered text would miss the
    // capture.
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
    std::ifstream in(path_, std::ios::binary);
    text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(path_.c_str());
    return text_;
}
