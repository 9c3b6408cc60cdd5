// The clock, the executable's name and its resource directory on POSIX systems.
#include "platform.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ctime>

namespace plat {

namespace {

// The executable's path from the kernel; false when it cannot be read.
bool executablePath(std::string *path)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return false;
    path->assign(buffer, static_cast<size_t>(length));
    return true;
}

}  // namespace

double monotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

PlatTimeOfDay timeOfDay()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return {static_cast<long long>(now.tv_sec), static_cast<long>(now.tv_usec)};
}

std::string executableName()
{
    std::string path;
    if (!executablePath(&path))
        return "";
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool resourceDirectory(std::string *path)
{
    std::string executable;
    if (!executablePath(&executable))
        return false;
    size_t slash = executable.rfind('/');
    if (slash == std::string::npos)
        return false;
    std::string candidate = executable.substr(0, slash) + "/../share/" + executable.substr(slash + 1);
    struct stat info;
    if (stat(candidate.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    *path = candidate;
    return true;
}

bool changeDirectory(const std::string &path) { return chdir(path.c_str()) == 0; }

}  // namespace plat
