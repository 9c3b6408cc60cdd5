/*
 * Runs Xvfb, and on request openbox, as child processes, and keeps their process ids and the
 * display name in state that the start and stop functions share. Starting the server forks, waits
 * on a pipe for the display number and then sets DISPLAY, which openbox inherits when it is forked
 * later. Asking for the window manager starts the server first if there is none. Stopping also
 * runs at exit, and acts only in the process that recorded itself as the owner.
 */
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kStartTimeoutMs = 15000;

pid_t sServer = 0;
pid_t sWindowManager = 0;
// A forked child inherits the ids above, so testXServerStop compares this one with getpid() before
// it signals them.
pid_t sOwner = 0;
std::string sDisplayName;

// In the child: quiet, tied to the parent's life, then the program.
[[noreturn]] void execQuietly(const char *const *argv, int keepFd)
{
    // The kernel delivers this signal, so the child ends even when the parent is killed and its
    // exit handlers never run.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
    }
    // Xvfb needs its end of the pipe across the exec, so that one stays open; a keepFd of -1
    // matches nothing and closes them all, including the parent's X connection.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    execvp(argv[0], const_cast<char *const *>(argv));
    // Reached only when the exec fails. _exit skips the exit handlers and stdio buffers copied
    // from the parent.
    _exit(127);
}

void stopChild(pid_t *pid)
{
    if (*pid <= 0)
        return;
    kill(*pid, SIGTERM);
    // Waits for the child to end and reaps it, so no zombie stays behind.
    waitpid(*pid, nullptr, 0);
    *pid = 0;
}

void stopAtExit() { testXServerStop(); }

// Reads the display number Xvfb writes when it is ready.
bool readDisplayNumber(int fd, std::string *number)
{
    // One fixed deadline covers the whole wait, so a number arriving in pieces cannot extend it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    char buffer[32];
    size_t used = 0;
    while (used < sizeof buffer - 1) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd descriptor = {fd, POLLIN, 0};
        // A time-out or an interrupted poll goes round again, and the check above ends the loop
        // once the time is used up.
        if (poll(&descriptor, 1, static_cast<int>(left)) <= 0)
            continue;
        ssize_t got = read(fd, buffer + used, sizeof buffer - 1 - used);
        // End of file means the child closed its end without sending a full line, as when the exec
        // failed, so this is reported without waiting out the deadline.
        if (got <= 0)
            return false;
        used += static_cast<size_t>(got);
        buffer[used] = '\0';
        if (std::strchr(buffer, '\n') != nullptr) {
            *number = std::string(buffer, std::strcspn(buffer, "\n"));
            // "42\n" gives "42"; a newline alone counts as failure.
            return !number->empty();
        }
    }
    return false;
}

bool windowManagerRunning(Display *display)
{
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    // The call also succeeds when the property is absent, so the data and the count decide, not
    // the status alone.
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                    &count, &after, &data) == Success &&
                 data != nullptr && count == 1;
    if (data != nullptr)
        XFree(data);
    return found;
}

}  // namespace

extern "C" {

int testXServerStart(void)
{
    if (sServer > 0)
        return 1;
    int fds[2];
    if (pipe(fds) != 0) {
        std::fprintf(stderr, "test X server: cannot make a pipe\n");
        return 0;
    }
    pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "test X server: cannot fork\n");
        return 0;
    }
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        const char *argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                              "1280x1024x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        execQuietly(argv, fds[1]);
    }
    // While the parent held this end open, the child's death would not show as end of file in
    // readDisplayNumber.
    close(fds[1]);
    std::string number;
    bool ready = readDisplayNumber(fds[0], &number);
    close(fds[0]);
    if (!ready) {
        std::fprintf(stderr, "test X server: Xvfb did not start (is it installed?)\n");
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    sServer = pid;
    sOwner = getpid();
    sDisplayName = ":" + number;
    setenv("DISPLAY", sDisplayName.c_str(), 1);
    // The server can be stopped and started again in one process, but the exit handler is
    // registered once.
    static bool registered = false;
    if (!registered) {
        std::atexit(stopAtExit);
        registered = true;
    }
    return 1;
}

int testXServerStartWindowManager(void)
{
    if (sServer <= 0 && !testXServerStart())
        return 0;
    if (sWindowManager > 0)
        return 1;
    Display *display = XOpenDisplay(sDisplayName.c_str());
    if (display == nullptr) {
        std::fprintf(stderr, "test X server: cannot connect to %s\n", sDisplayName.c_str());
        return 0;
    }
    pid_t pid = fork();
    if (pid == 0) {
        const char *argv[] = {"openbox", "--sm-disable", nullptr};
        execQuietly(argv, -1);
    }
    sWindowManager = pid;
    bool running = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (!running && std::chrono::steady_clock::now() < deadline) {
        running = windowManagerRunning(display);
        if (!running) {
            pollfd none = {-1, 0, 0};
            poll(&none, 1, 10);  // the manager's start is not an event we can wait on
        }
    }
    XCloseDisplay(display);
    if (!running) {
        std::fprintf(stderr, "test X server: openbox did not start (is it installed?)\n");
        stopChild(&sWindowManager);
        return 0;
    }
    return 1;
}

const char *testXServerDisplayName(void) { return sDisplayName.c_str(); }

void testXServerStop(void)
{
    if (getpid() != sOwner)
        return;
    // The window manager is a client of the server, so it goes first.
    stopChild(&sWindowManager);
    stopChild(&sServer);
}

}  // extern "C"
