// Runs Fenestra's and freeglut's 20 ms redisplay loops on one private Xvfb,
// in turns (the machine's load drifts, so each gets the same slices of it),
// and prints their timer accuracy and CPU use side by side: every round, the
// median of the rounds, and the CPU each takes idle, with no timer at all.
#include "x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr double kIdleWarmUpSeconds = 1.5;
constexpr double kIdleSeconds = 4.0;
const char *const kLoops[] = {"fenestra_timer_loop", "freeglut_timer_loop"};

struct Result {
    char label[64] = "";
    double draws = 0, mean = 0, p99 = 0, worst = 0, cpu = 0, loopCpu = 0;
};

std::string siblingPath(const char *self, const char *name)
{
    std::string path = self;
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + name;
}

// Starts `program` (with `argument`, or none) with its standard output on `outputFd`.
pid_t start(const std::string &program, const char *argument, int outputFd)
{
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outputFd, STDOUT_FILENO);
        execl(program.c_str(), program.c_str(), argument, static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

// Runs a timer loop to its end and reads its result line, the last one
// (Fenestra prints resize lines before it).
bool runTimerLoop(const std::string &program, Result *result)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid_t pid = start(program, nullptr, fds[1]);
    close(fds[1]);
    std::string output;
    char buffer[512];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    size_t end = output.find_last_not_of('\n');
    if (end == std::string::npos)
        return false;
    size_t lineStart = output.rfind('\n', end);
    std::string line = output.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    return std::sscanf(line.c_str(), "%63s %lf %lf %lf %lf %lf %lf", result->label, &result->draws, &result->mean,
                       &result->p99, &result->worst, &result->cpu, &result->loopCpu) == 7;
}

// User and system time of a running process, in seconds.
double processCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t afterName = all.rfind(')');  // the name may hold spaces
    if (afterName == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    size_t at = afterName + 2;
    while (at < all.size() && fields.size() < 13) {
        size_t space = all.find(' ', at);
        fields.push_back(all.substr(at, space - at));
        at = space == std::string::npos ? all.size() : space + 1;
    }
    if (fields.size() < 13)  // fields 3 to 15 of stat: utime and stime are the last two
        return -1;
    double ticks = std::stod(fields[11]) + std::stod(fields[12]);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// CPU use of a loop with its window open and no timer, after its start-up.
double idleCpuPercent(const std::string &program)
{
    int devNull = open("/dev/null", O_WRONLY);
    pid_t pid = start(program, "idle", devNull);
    close(devNull);
    if (pid < 0)
        return -1;
    sleepSeconds(kIdleWarmUpSeconds);
    double before = processCpuSeconds(pid);
    sleepSeconds(kIdleSeconds);
    double after = processCpuSeconds(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (before < 0 || after < 0)
        return -1;
    return 100.0 * (after - before) / kIdleSeconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printRow(const char *round, const Result &r)
{
    std::printf("%-6s %-10s %6.0f %9.3f %11.3f %11.3f %9.2f %11.2f\n", round, r.label, r.draws, r.mean, r.p99, r.worst,
                r.cpu, r.loopCpu);
}

}  // namespace

int main(int, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round shows as it ends
    if (!testXServerStart())
        return 1;
    std::printf("20 ms redisplay timer, 10 s per loop and round, 400x400 window, Xvfb + Mesa "
                "llvmpipe\n");
    std::printf("%-6s %-10s %6s %9s %11s %11s %9s %11s\n", "round", "loop", "draws", "mean ms", "p99 dev ms",
                "max dev ms", "CPU %", "loop CPU %");
    std::vector<Result> results[2];
    for (int round = 1; round <= kRounds; ++round) {
        for (int loop = 0; loop < 2; ++loop) {
            Result result;
            if (!runTimerLoop(siblingPath(argv[0], kLoops[loop]), &result)) {
                std::fprintf(stderr, "%s gave no result\n", kLoops[loop]);
                return 1;
            }
            printRow(std::to_string(round).c_str(), result);
            results[loop].push_back(result);
        }
    }
    for (const std::vector<Result> &rounds : results) {
        Result m = rounds[0];
        auto pick = [&rounds](double Result::*field) {
            std::vector<double> values;
            for (const Result &r : rounds)
                values.push_back(r.*field);
            return median(values);
        };
        m.draws = pick(&Result::draws);
        m.mean = pick(&Result::mean);
        m.p99 = pick(&Result::p99);
        m.worst = pick(&Result::worst);
        m.cpu = pick(&Result::cpu);
        m.loopCpu = pick(&Result::loopCpu);
        printRow("median", m);
    }
    std::printf("idle, no timer, %.0f s: ", kIdleSeconds);
    for (const char *loop : kLoops)
        std::printf("%s %.2f %% CPU  ", loop, idleCpuPercent(siblingPath(argv[0], loop)));
    std::printf("\n");
    return 0;
}
