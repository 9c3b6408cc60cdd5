// The clock, the executable's name and its resource directory on Windows.
#include "win32_internal.h"

#include <vector>

namespace plat {

namespace {

// The executable's path in UTF-8, with '/' between folders as everywhere else here.
bool executablePath(std::string *path)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return false;
        if (length < buffer.size()) {
            *path = utf8FromWide(std::wstring(buffer.data(), length));
            break;
        }
        buffer.resize(buffer.size() * 2);  // a long path was cut: ask again with room for it
    }
    for (char &c : *path)
        if (c == '\\')
            c = '/';
    return true;
}

// The file name without its folder and without ".exe", so that a program's
// resources lie where they lie on Linux: bin/globeshine.exe reads share/globeshine.
std::string programName(const std::string &path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.size() >= 4 ? name.size() - 4 : std::string::npos;
    if (dot != std::string::npos &&
        CompareStringOrdinal(wideFromUtf8(name.substr(dot)).c_str(), -1, L".exe", -1, TRUE) == CSTR_EQUAL)
        name.erase(dot);
    return name;
}

}  // namespace

std::wstring wideFromUtf8(const std::string &text)
{
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, &wide[0], units);
    return wide;
}

std::string utf8FromWide(const std::wstring &text)
{
    const int size = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

double monotonicSeconds()
{
    static const double kTicksPerSecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / kTicksPerSecond;
}

PlatTimeOfDay timeOfDay()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    // 100 ns steps since 1601; the Unix epoch is 11644473600 s later.
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const unsigned long long sinceEpoch = ticks - 116444736000000000ull;
    return {static_cast<long long>(sinceEpoch / 10000000ull), static_cast<long>(sinceEpoch % 10000000ull / 10)};
}

std::string executableName()
{
    std::string path;
    return executablePath(&path) ? programName(path) : "";
}

bool resourceDirectory(std::string *path)
{
    std::string executable;
    if (!executablePath(&executable))
        return false;
    const size_t slash = executable.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string candidate = executable.substr(0, slash) + "/../share/" + programName(executable);
    const DWORD attributes = GetFileAttributesW(wideFromUtf8(candidate).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    *path = candidate;
    return true;
}

bool changeDirectory(const std::string &path) { return SetCurrentDirectoryW(wideFromUtf8(path).c_str()) != 0; }

}  // namespace plat
