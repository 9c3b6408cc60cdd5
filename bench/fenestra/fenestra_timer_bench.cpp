// Runs Fenestra's and freeglut's 20 ms redisplay loops one after the other on
// one private Xvfb and prints their timer accuracy and CPU use side by side.
#include "x_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string siblingPath(const char* self, const char* name)
{
    std::string path = self;
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + name;
}

// Runs a loop program and returns its result line ("" on failure).
std::string runLoop(const std::string& program)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buffer[512];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "";
    // The last line is the result; Fenestra prints resize lines before it.
    size_t end = output.find_last_not_of('\n');
    if (end == std::string::npos)
        return "";
    size_t start = output.rfind('\n', end);
    return output.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
}

} // namespace

int main(int, char** argv)
{
    if (!testXServerStart())
        return 1;
    std::printf("20 ms redisplay timer, 10 s per loop, 400x400 window, Xvfb + Mesa llvmpipe\n");
    std::printf("%-10s %7s %12s %14s %14s %8s\n", "loop", "draws", "mean ms", "p99 dev ms",
                "max dev ms", "CPU %");
    int failures = 0;
    for (const char* name : {"fenestra_timer_loop", "freeglut_timer_loop"}) {
        std::string line = runLoop(siblingPath(argv[0], name));
        char label[64];
        int draws = 0;
        double mean = 0, p99 = 0, worst = 0, cpu = 0;
        if (std::sscanf(line.c_str(), "%63s %d %lf %lf %lf %lf", label, &draws, &mean, &p99, &worst,
                        &cpu) != 6) {
            std::fprintf(stderr, "%s gave no result\n", name);
            ++failures;
            continue;
        }
        std::printf("%-10s %7d %12.3f %14.3f %14.3f %8.2f\n", label, draws, mean, p99, worst, cpu);
    }
    return failures == 0 ? 0 : 1;
}
