// SPDX-License-Identifier: MIT
// Driving the built life on a private X server: start it, pace it, read the screen, press keys.
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char **environ;

namespace
{

// A program that dies mid-test closes the pacing channel; a write to it must then fail as an error
// the test reports, not end the test by SIGPIPE before it stops its X server and removes its
// folders. The programs it starts get the default back (an ignored signal stays so across exec).
const bool sigpipeignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;

// Reads until a byte arrives or the limit passes: the byte, or -1 on end of file or timeout.
int readbyte(int fd, std::chrono::milliseconds limit)
{
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, int(limit.count())) <= 0)
        return -1;
    unsigned char c;
    return read(fd, &c, 1) == 1 ? c : -1;
}

} // namespace

xserver::xserver()
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        // Nor does the server outlive a test that is killed outright.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(127);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten",
               "tcp", "-noreset", "-br", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    for (int c; (c = readbyte(ready[0], std::chrono::seconds(20))) >= 0 && c != '\n';)
        number += char(c);
    close(ready[0]);
    if (number.empty())
        return;
    display = ":" + number;
    dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        display.clear();
}

xserver::~xserver()
{
    stop(SIGTERM);
}

void xserver::disconnect()
{
    if (dpy)
        XCloseDisplay(dpy);
    dpy = nullptr;
}

void xserver::stop(int signal)
{
    disconnect();
    if (pid > 0 && kill(pid, signal) == 0 && waitpid(pid, nullptr, 0) == pid)
        pid = -1;
}

bool xserver::ended()
{
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
        pid = -1;
    return pid <= 0;
}

std::vector<uint32_t> xserver::screen() const
{
    std::vector<uint32_t> pixels;
    XImage *image =
        XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, boardwidth, boardheight, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(boardwidth * boardheight);
    for (int y = 0; y < boardheight; y++)
        for (int x = 0; x < boardwidth; x++)
            pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xffffff);
    XDestroyImage(image);
    return pixels;
}

void xserver::press(const std::string &keysym, bool down, bool up) const
{
    const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysym.c_str()));
    if (code == 0)
        throw std::runtime_error("no key for " + keysym);
    if (down)
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    if (up)
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XSync(dpy, False);
}

liferun::liferun(const std::string &dir, const options &opts)
{
    int errpipe[2], channel[2] = {-1, -1};
    if (pipe2(errpipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    if (opts.paced && socketpair(AF_UNIX, SOCK_STREAM, 0, channel) != 0)
        throw std::runtime_error("socketpair");

    // The child's environment: ours without the variables this run sets.
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0 &&
            std::strncmp(*e, "LIFE_PACE_FD=", 13) != 0)
            env.push_back(*e);
    if (!opts.display.empty())
        env.push_back("DISPLAY=" + opts.display);
    if (opts.paced) {
        env.push_back(std::string("LD_PRELOAD=") + LIFE_PACE_LIBRARY +
                      (opts.preload.empty() ? "" : ":" + opts.preload));
        env.push_back("LIFE_PACE_FD=" + std::to_string(channel[1]));
    } else if (!opts.preload.empty()) {
        env.push_back("LD_PRELOAD=" + opts.preload);
    }
    env.insert(env.end(), opts.environment.begin(), opts.environment.end());
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(errpipe[1], 2);
        if (opts.paced)
            close(channel[0]);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        char *argv[] = {const_cast<char *>(LIFE_BINARY), nullptr};
        execve(LIFE_BINARY, argv, envp.data());
        _exit(127);
    }
    close(errpipe[1]);
    err = errpipe[0];
    if (opts.paced) {
        close(channel[1]);
        pace = channel[0];
    }
}

liferun::~liferun()
{
    if (running()) {
        kill(pid, SIGKILL);
        wait(std::chrono::seconds(5));
    }
    if (pace >= 0)
        close(pace);
    if (err >= 0)
        close(err);
}

char liferun::waithold(std::chrono::milliseconds limit)
{
    pollfd p = {pace, POLLIN, 0};
    if (poll(&p, 1, int(limit.count())) <= 0)
        return '?';
    char c;
    return read(pace, &c, 1) == 1 ? c : 'x';
}

bool liferun::keywaiting(int *down)
{
    unsigned char answer[2] = {0, 0};
    if (write(pace, "q", 1) != 1)
        throw std::runtime_error("the program is not held");
    for (unsigned char &b : answer) {
        const int c = readbyte(pace, std::chrono::seconds(5));
        if (c < 0)
            throw std::runtime_error("the program did not answer");
        b = static_cast<unsigned char>(c);
    }
    if (down)
        *down = answer[1];
    return answer[0] != 0;
}

void liferun::go()
{
    if (write(pace, "g", 1) != 1)
        throw std::runtime_error("the program is not held");
}

void liferun::release()
{
    if (pace >= 0)
        close(pace);
    pace = -1;
}

bool liferun::running()
{
    if (ended || pid <= 0)
        return false;
    if (waitpid(pid, &status, WNOHANG) == pid)
        ended = true;
    return !ended;
}

int liferun::wait(std::chrono::milliseconds limit)
{
    if (!eventually([&] { return !running(); }, limit)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ended = true;
        return -1;
    }
    return status;
}

std::string liferun::errors()
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(err, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    return text;
}
