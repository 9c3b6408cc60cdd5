// Captures what a call writes to standard output (the file descriptor, so
// printf, puts and friends are all caught), byte for byte.
#ifndef TENSORIK_TEST_CAPTURE_STDOUT_HPP
#define TENSORIK_TEST_CAPTURE_STDOUT_HPP

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

inline std::string captureStdout(const std::function<void()> &call)
{
    std::fflush(stdout);
    FILE *sink = std::tmpfile();
    if (sink == nullptr)
        return "<tmpfile failed>";
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(sink), STDOUT_FILENO);
    call();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    std::rewind(sink);
    for (int ch; (ch = std::fgetc(sink)) != EOF;)
        text.push_back(static_cast<char>(ch));
    std::fclose(sink);
    return text;
}

#endif
