// SPDX-License-Identifier: MIT
// How the built program ends: on each ending signal, on a close request and when its X server goes,
// and what it leaves.
//
// Paced on Xvfb, where the run is held between generations, the loop is seen to stop at its next
// check. On a real Xorg that switches video modes (the dummy video driver, a 1920x1080 desktop that
// also has 320x240) with openbox managing its windows, many runs are ended at random moments after
// the switch, and the desktop is read back through XF86VidMode after each.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

// After gtest, whose names X's macros (None, Bool) would otherwise take.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/xf86vmode.h>

#include <png.h>

#include "bmpcraft.h"
#include "bmpwrite.h"
#include "harness.h"
#include "tempdir.h"

using namespace std::chrono_literals;

namespace
{

// "SIGINT" for SIGINT.
std::string signame(int signal)
{
    return std::string("SIG") + sigabbrev_np(signal);
}

std::string killedby(int signal)
{
    return "killed by " + signame(signal);
}

// "exit 0", "killed by SIGINT", or what else a wait status says.
std::string describe(int status)
{
    if (status == -1)
        return "still running at the limit";
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return killedby(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// A 320x240 soup, a third live.
bmpimage soup()
{
    bmpimage image;
    image.width = boardwidth;
    image.height = boardheight;
    std::mt19937 random(7);
    for (int i = 0; i < boardwidth * boardheight; i++)
        image.pixels.push_back(random() % 3 == 0 ? live : dead);
    return image;
}

// The soup as the seed in the run's folder.
void writesoup(const std::string &dir)
{
    ASSERT_TRUE(writebmp(dir + "/life.bmp", soup()));
}

// Windows come and go while the tree is searched; a request on one that has gone is no fault.
int ignoreerrors(Display *, XErrorEvent *)
{
    return 0;
}

Atom atom(Display *dpy, const char *name)
{
    return XInternAtom(dpy, name, False);
}

bool takesdelete(Display *dpy, Window w)
{
    Atom *protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(dpy, w, &protocols, &count))
        return false;
    const bool found =
        std::find(protocols, protocols + count, atom(dpy, "WM_DELETE_WINDOW")) != protocols + count;
    XFree(protocols);
    return found;
}

// The program's window, the one named "life" that takes WM_DELETE_WINDOW, wherever it is in the
// tree (under the root when full screen, in the window manager's frame otherwise), or None.
Window lifewindow(Display *dpy, Window under)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, under, &root, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; i++) {
        char *name = nullptr;
        if (XFetchName(dpy, children[i], &name) && name) {
            if (std::strcmp(name, "life") == 0 && takesdelete(dpy, children[i]))
                found = children[i];
            XFree(name);
        }
        if (found == None)
            found = lifewindow(dpy, children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

Window lifewindow(Display *dpy)
{
    XSetErrorHandler(ignoreerrors);
    return lifewindow(dpy, DefaultRootWindow(dpy));
}

// Sends window to a client message of type about window w, with two values.
void sendmessage(Display *dpy, Window to, long mask, Window w, const char *type, long first,
                 long second)
{
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(dpy, type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = first;
    e.xclient.data.l[1] = second;
    XSendEvent(dpy, to, False, mask, &e);
    XSync(dpy, False);
}

// The close request a window manager sends a client (ICCCM): WM_DELETE_WINDOW in WM_PROTOCOLS.
void deletewindow(Display *dpy, Window w)
{
    sendmessage(dpy, w, NoEventMask, w, "WM_PROTOCOLS", long(atom(dpy, "WM_DELETE_WINDOW")),
                CurrentTime);
}

// What a pager or `wmctrl -c` asks of the window manager (EWMH): close this window. The 2 says
// the request comes from a pager or such, as wmctrl's does.
void asktoclose(Display *dpy, Window w)
{
    sendmessage(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask, w,
                "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

// The windows of the root's property (_NET_CLIENT_LIST, _NET_SUPPORTING_WM_CHECK).
std::vector<Window> windowsof(Display *dpy, const char *property)
{
    std::vector<Window> windows;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), atom(dpy, property), 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        if (type == XA_WINDOW && format == 32)
            windows.assign(reinterpret_cast<Window *>(data),
                           reinterpret_cast<Window *>(data) + count);
        XFree(data);
    }
    return windows;
}

// A private Xorg on the dummy video driver: a 1920x1080 desktop that also has a 320x240 mode, with
// none of the machine's input devices or configuration, and openbox managing its windows. It runs
// unprivileged (as nobody when the test is root), so that it never takes a virtual terminal.
class desktop
{
  public:
    desktop();
    ~desktop();
    desktop(const desktop &) = delete;
    desktop &operator=(const desktop &) = delete;

    std::string display; // ":N", empty when the server or the window manager did not start
    std::string problem; // why not, then
    Display *dpy = nullptr;

    // The video mode now shown, "1920x1080", through XF86VidMode.
    std::string mode() const;
    // Puts the desktop back at 1920x1080 after a run that left it otherwise, so runs stay apart.
    void restoremode() const;
    // Whether another client, this one, can grab the keyboard now.
    bool keyboardfree() const;
    // Whether the window manager manages the window (lists it in _NET_CLIENT_LIST).
    bool managed(Window w) const;
    // Sends Xorg a signal and waits for it to end, the test's connection closed first (Xlib would
    // end the test on it); openbox then ends on its own.
    void stop(int signal);
    // Xorg's process, for a test that stops it.
    pid_t process() const
    {
        return xorg;
    }

  private:
    std::string start();
    tempdir dir;
    pid_t xorg = -1;
    pid_t openbox = -1;
};

// In a server's child about to exec, once it has the user it runs as: nothing in, nothing out,
// SIGPIPE as a program expects it, and an end with the test even when the test is killed outright.
// False when the test has gone already.
bool detach(pid_t parent)
{
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    signal(SIGPIPE, SIG_DFL);
    return prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && getppid() == parent;
}

// The dummy driver takes no dot clock below about 11 MHz and XF86VidMode lists no doublescan mode,
// hence a 320x240 mode with a long vertical blank.
const char xorgconfig[] = R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "AutoAddGPU" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 32768
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 1.0 - 200.0
    VertRefresh 1.0 - 200.0
    Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
    Modeline "320x240" 12.60 320 336 384 400 240 245 247 500 -hsync -vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1920x1080" "320x240"
        Virtual 1920 1080
    EndSubSection
EndSection
)";

desktop::desktop()
{
    problem = start();
    if (!problem.empty())
        display.clear();
}

std::string desktop::start()
{
    const std::string config = dir.path + "/xorg.config", configdir = dir.path + "/xorg.conf.d",
                      log = dir.path + "/xorg.log";
    std::ofstream(config) << xorgconfig;
    // A folder of its own in place of the machine's xorg.conf.d; Xorg wants a file in it.
    mkdir(configdir.c_str(), 0755);
    std::ofstream(configdir + "/none.conf") << "# Everything is in ../xorg.config.\n";

    const bool root = geteuid() == 0;
    const passwd *nobody = getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    if (root && chown(dir.path.c_str(), uid, gid) != 0)
        return "cannot hand the server's folder to nobody";
    // The sockets' folder, made as a server started by root makes it, should none be there yet.
    if (root && mkdir("/tmp/.X11-unix", 01777) == 0)
        chmod("/tmp/.X11-unix", 01777);

    int ready[2];
    if (pipe(ready) != 0)
        return "pipe";
    const pid_t test = getpid();
    xorg = fork();
    if (xorg == 0) {
        close(ready[0]);
        if (root && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        if (!detach(test))
            _exit(126);
        const std::string fd = std::to_string(ready[1]);
        execl(XORG, XORG, "-displayfd", fd.c_str(), "-config", config.c_str(), "-configdir",
              configdir.c_str(), "-logfile", log.c_str(), "-nolisten", "tcp", "-noreset",
              "-novtswitch", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    pollfd p = {ready[0], POLLIN, 0};
    for (char c; poll(&p, 1, 20000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n';)
        number += c;
    close(ready[0]);
    if (number.empty()) {
        std::ifstream in(log);
        std::string line, errors;
        while (std::getline(in, line))
            if (line.find("(EE)") != std::string::npos)
                errors += "\n" + line;
        return "Xorg did not start; its log says:" + errors;
    }
    display = ":" + number;
    dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return "cannot connect to Xorg at " + display;
    XSetErrorHandler(ignoreerrors);

    // openbox with a home of its own, so that no user's configuration comes into it.
    openbox = fork();
    if (openbox == 0) {
        if (!detach(test))
            _exit(126);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("HOME", dir.path.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CACHE_HOME");
        unsetenv("XDG_DATA_HOME");
        execl(OPENBOX, OPENBOX, "--sm-disable", static_cast<char *>(nullptr));
        _exit(127);
    }
    // openbox names itself before its event loop runs, and a window mapped in between may never
    // be managed (the program would wait for it for ever): it is ready once it manages one of ours.
    if (!eventually([&] { return !windowsof(dpy, "_NET_SUPPORTING_WM_CHECK").empty(); }, 20s))
        return "openbox did not start";
    const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    const bool managing = eventually(
        [&] {
            XMapWindow(dpy, probe);
            XSync(dpy, False);
            return managed(probe);
        },
        20s);
    XDestroyWindow(dpy, probe);
    if (!managing || !eventually([&] { return !managed(probe); }, 20s))
        return "openbox does not manage windows";
    if (mode() != "1920x1080")
        return "the desktop starts at " + mode();
    return "";
}

desktop::~desktop()
{
    if (dpy)
        XCloseDisplay(dpy);
    for (pid_t pid : {openbox, xorg})
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
}

void desktop::stop(int signal)
{
    if (dpy)
        XCloseDisplay(dpy);
    dpy = nullptr;
    if (xorg > 0 && kill(xorg, signal) == 0 && waitpid(xorg, nullptr, 0) == xorg)
        xorg = -1;
}

std::string desktop::mode() const
{
    int dotclock;
    XF86VidModeModeLine line;
    if (!XF86VidModeGetModeLine(dpy, DefaultScreen(dpy), &dotclock, &line))
        return "unknown";
    if (line.privsize > 0)
        XFree(line.c_private);
    return std::to_string(line.hdisplay) + "x" + std::to_string(line.vdisplay);
}

void desktop::restoremode() const
{
    int count = 0;
    XF86VidModeModeInfo **modes = nullptr;
    if (!XF86VidModeGetAllModeLines(dpy, DefaultScreen(dpy), &count, &modes))
        return;
    for (int i = 0; i < count; i++)
        if (modes[i]->hdisplay == 1920 && modes[i]->vdisplay == 1080) {
            XF86VidModeLockModeSwitch(dpy, DefaultScreen(dpy), False);
            XF86VidModeSwitchToMode(dpy, DefaultScreen(dpy), modes[i]);
            XF86VidModeSetViewPort(dpy, DefaultScreen(dpy), 0, 0);
            break;
        }
    XSync(dpy, False);
    XFree(modes);
}

bool desktop::keyboardfree() const
{
    const bool free = XGrabKeyboard(dpy, DefaultRootWindow(dpy), False, GrabModeAsync,
                                    GrabModeAsync, CurrentTime) == GrabSuccess;
    XUngrabKeyboard(dpy, CurrentTime);
    XSync(dpy, False);
    return free;
}

bool desktop::managed(Window w) const
{
    const std::vector<Window> clients = windowsof(dpy, "_NET_CLIENT_LIST");
    return std::find(clients.begin(), clients.end(), w) != clients.end();
}

// Core dumps on, as `ulimit -c unlimited` has them (or as far as an unprivileged hard limit lets
// them), so that a crash leaves its core in the run's folder: the kernel names it core or core.PID
// there, where it keeps its default pattern.
void allcores()
{
    const rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
    rlimit limit;
    if (setrlimit(RLIMIT_CORE, &unlimited) != 0 && getrlimit(RLIMIT_CORE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_CORE, &limit);
    }
}

bool hascore(const std::string &dir)
{
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind("core", 0) == 0)
            return true;
    return false;
}

// SIGQUIT's default action dumps core: not of the runs here.
void nocores()
{
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

const int endings[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// The seed of a test's random moments: LIFE_ENDING_SEED's, to replay a failure, else a new one;
// printed, and kept beside the result, either way.
unsigned momentseed()
{
    const char *given = std::getenv("LIFE_ENDING_SEED");
    const unsigned seed =
        given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::printf("random moments from seed %u: LIFE_ENDING_SEED=%u replays them\n", seed, seed);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    return seed;
}

// The library's own configuration, found through its ALLEGRO variable, asks for a window, for as
// long as the object lives.
struct windowed {
    windowed(const std::string &dir)
    {
        std::ofstream(dir + "/allegro.cfg") << "[graphics]\ngfx_card = XWIN\n";
        setenv("ALLEGRO", dir.c_str(), 1);
    }
    ~windowed()
    {
        unsetenv("ALLEGRO");
    }
};

std::string signalname(const ::testing::TestParamInfo<int> &info)
{
    return signame(info.param);
}

std::string whynot(const xserver &)
{
    return "Xvfb did not start";
}

std::string whynot(const desktop &d)
{
    return d.problem;
}

// One server of its kind for a suite, and a seed in each test's folder.
template <class server> class onserver : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        nocores();
        x = new server;
    }
    static void TearDownTestSuite()
    {
        delete x;
        x = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(x->display.empty()) << whynot(*x);
        ASSERT_NO_FATAL_FAILURE(writesoup(dir.path));
    }

    static server *x;
    tempdir dir;
};

template <class server> server *onserver<server>::x = nullptr;

// Paced on Xvfb: the run held after a pass, so that what happens at the next check is seen.
class pacedend : public onserver<xserver>
{
  protected:
    // Starts a paced run and lets it through its loading and three passes.
    void start(std::unique_ptr<liferun> &run)
    {
        run = std::make_unique<liferun>(dir.path, liferun::options{x->display, true});
        ASSERT_EQ(run->waithold(), 'l');
        for (int pass = 0; pass < 3; pass++) {
            run->go();
            ASSERT_EQ(run->waithold(), 'r');
        }
    }
};

class pacedsignal : public pacedend, public ::testing::WithParamInterface<int>
{
};

// A signal sent between two passes ends the run at the next check: no other pass begins, nothing is
// written, and the program is seen killed by that very signal.
TEST_P(pacedsignal, EndsTheRunAtTheNextCheckKilledByIt)
{
    std::unique_ptr<liferun> run;
    ASSERT_NO_FATAL_FAILURE(start(run));
    ASSERT_EQ(kill(run->pid, GetParam()), 0);
    run->go();
    EXPECT_EQ(run->waithold(), 'x') << "another pass ran after the signal";
    EXPECT_EQ(describe(run->wait()), killedby(GetParam()));
    EXPECT_EQ(run->errors(), "");
}

INSTANTIATE_TEST_SUITE_P(endings, pacedsignal, ::testing::ValuesIn(endings), signalname);

// A signal that life was started with ignored, as nohup leaves SIGHUP and a shell leaves SIGINT and
// SIGQUIT for a job in the background, stays ignored; the others still end the run.
TEST_F(pacedend, SignalsIgnoredAtStartStayIgnored)
{
    struct sigaction ignore = {}, hup, intr;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &hup);
    sigaction(SIGINT, &ignore, &intr);
    auto run = std::make_unique<liferun>(dir.path, liferun::options{x->display, true});
    sigaction(SIGHUP, &hup, nullptr);
    sigaction(SIGINT, &intr, nullptr);

    ASSERT_EQ(run->waithold(), 'l');
    run->go();
    ASSERT_EQ(run->waithold(), 'r');
    ASSERT_EQ(kill(run->pid, SIGHUP), 0);
    ASSERT_EQ(kill(run->pid, SIGINT), 0);
    for (int pass = 0; pass < 3; pass++) {
        run->go();
        ASSERT_EQ(run->waithold(), 'r') << "the run ended on an ignored signal";
    }
    ASSERT_EQ(kill(run->pid, SIGTERM), 0);
    run->go();
    EXPECT_EQ(run->waithold(), 'x');
    EXPECT_EQ(describe(run->wait()), killedby(SIGTERM));
    EXPECT_EQ(run->errors(), "");
}

// A close request ends the run as a key does: at the next check, status 0, nothing said.
TEST_F(pacedend, CloseRequestEndsTheRunAtTheNextCheckWithZero)
{
    std::unique_ptr<liferun> run;
    ASSERT_NO_FATAL_FAILURE(start(run));
    const Window w = lifewindow(x->dpy);
    ASSERT_NE(w, None) << "no window named life takes WM_DELETE_WINDOW";
    deletewindow(x->dpy, w);
    ASSERT_TRUE(eventually([&] { return run->keywaiting(); })) << "the request never arrived";
    run->go();
    EXPECT_EQ(run->waithold(), 'x') << "another pass ran after the request";
    EXPECT_EQ(describe(run->wait()), "exit 0");
    EXPECT_EQ(run->errors(), "");
}

constexpr auto prompt = 10s; // a hang, not a speed: a pass takes a few milliseconds

// What came of a test's many runs, each outcome with its count, printed and kept beside the result.
struct outcomes {
    std::map<std::string, int> counts;
    std::chrono::steady_clock::duration slowest{};
    bool hung = false; // a run was still going at its limit, as every later one would be

    void report(const std::string &what) const
    {
        std::string text;
        int runs = 0;
        for (const auto &[outcome, count] : counts) {
            text += "\n  " + std::to_string(count) + " x " + outcome;
            runs += count;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count();
        std::printf("%d runs, %s:%s\n  slowest end %lld ms after it was asked\n", runs,
                    what.c_str(), text.c_str(), static_cast<long long>(ms));
        ::testing::Test::RecordProperty("outcomes", text);
    }
};

// On the real server: runs ended at random moments, and the desktop after each.
class desktopend : public onserver<desktop>
{
  protected:
    // Starts the program runs times; each time, once ready() holds, waits a random while, up to a
    // little more than the first 30 generations' worth (so that the end comes in the seed's
    // loading, in the first passes or well into the run, at any point of a pass), ends the run with
    // end(life), and checks what it left. Then says what came of the runs.
    template <class readytest, class ending>
    void endruns(const std::string &what, int runs, readytest ready, ending end,
                 const std::string &want, const std::string &wantsaid = "")
    {
        outcomes seen;
        for (int run = 0; run < runs; run++) {
            SCOPED_TRACE("run " + std::to_string(run));
            liferun life(dir.path, {x->display, false});
            ASSERT_TRUE(eventually([&] { return !life.running() || ready(); }, 20s))
                << "the run never got ready to be ended: the desktop at " << x->mode()
                << (lifewindow(x->dpy) == None ? ", no window" : ", a window");
            ASSERT_TRUE(life.running()) << describe(life.wait());
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            const auto asked = std::chrono::steady_clock::now();
            end(life);
            const int status = life.wait(prompt);
            seen.slowest = std::max(seen.slowest, std::chrono::steady_clock::now() - asked);

            const std::string got = describe(status), mode = x->mode();
            const bool free = x->keyboardfree();
            const std::string said = life.errors();
            const bool core = hascore(dir.path);
            EXPECT_EQ(got, want);
            EXPECT_EQ(mode, "1920x1080") << "the desktop was left in another mode";
            EXPECT_TRUE(free) << "the keyboard cannot be grabbed";
            EXPECT_EQ(said, wantsaid);
            EXPECT_FALSE(core) << "a core was left in the run's folder";
            seen.counts[got + ", desktop at " + mode + (free ? "" : ", keyboard held") +
                        (said == wantsaid ? (said.empty() ? "" : ", its line")
                                          : ", said: " + said.substr(0, said.find('\n'))) +
                        (core ? ", a core left" : "")]++;
            if (mode != "1920x1080")
                x->restoremode();
            if (status == -1)
                break; // a program that hangs once would hang every run
        }
        seen.report(what);
    }

    std::mt19937 random{momentseed()};
    std::uniform_int_distribution<int> moment{0, 200000};
};

class desktopsignal : public desktopend, public ::testing::WithParamInterface<int>
{
};

// Each signal, at a random moment after the switch to 320x240: the program is seen killed by that
// signal (never by SIGABRT or SIGSEGV), says nothing, and leaves the desktop at 1920x1080 with the
// keyboard free.
TEST_P(desktopsignal, RestoresTheDesktopAndIsSeenKilledByIt)
{
    const int signal = GetParam();
    endruns(
        signame(signal), 50, [&] { return x->mode() == "320x240"; },
        [&](liferun &life) { ASSERT_EQ(kill(life.pid, signal), 0); }, killedby(signal));
}

INSTANTIATE_TEST_SUITE_P(endings, desktopsignal, ::testing::ValuesIn(endings), signalname);

// A close request, full screen (the window is the library's own, over the desktop, where no window
// manager sees it: the request goes straight to it as a window manager sends it) and in a window
// (openbox asked to close it, as `wmctrl -c` asks): status 0, nothing said, the desktop as before.
TEST_F(desktopend, CloseRequestFullScreenEndsWithZero)
{
    Window w = None;
    endruns(
        "close request full screen", 20,
        [&] { return x->mode() == "320x240" && (w = lifewindow(x->dpy)) != None; },
        [&](liferun &) { deletewindow(x->dpy, w); }, "exit 0");
}

TEST_F(desktopend, CloseRequestInAWindowEndsWithZero)
{
    const windowed configured(dir.path);
    Window w = None;
    endruns(
        "close request in a window, through openbox", 20,
        [&] {
            return (w = lifewindow(x->dpy)) != None && x->managed(w) && x->mode() == "1920x1080";
        },
        [&](liferun &) { asktoclose(x->dpy, w); }, "exit 0");
}

// What desktops and window tools do to a window: destroy it (a desktop's ending, `xdotool
// windowkill`: XDestroyWindow from another client), or close its client's connection (`xkill -id`:
// XKillClient) while the server goes on. Each run ends with status 1 and one line, the desktop
// given back its mode and keyboard, no core left: cores are on, as `ulimit -c unlimited` has them.
class desktopfault : public desktopend
{
  protected:
    static void SetUpTestSuite()
    {
        desktopend::SetUpTestSuite();
        allcores();
    }
};

constexpr int faultruns = 20;
const std::string windowlost = "life: lost the window: another client destroyed it\n";

void destroywindow(Display *dpy, Window w)
{
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
}

TEST_F(desktopfault, WindowDestroyedFullScreenEndsWithOneAndGivesTheDesktopBack)
{
    Window w = None;
    endruns(
        "window destroyed full screen", faultruns,
        [&] { return x->mode() == "320x240" && (w = lifewindow(x->dpy)) != None; },
        [&](liferun &) { destroywindow(x->dpy, w); }, "exit 1", windowlost);
}

TEST_F(desktopfault, WindowDestroyedInAWindowEndsWithOne)
{
    const windowed configured(dir.path);
    Window w = None;
    endruns(
        "window destroyed in a window, under openbox", faultruns,
        [&] {
            return (w = lifewindow(x->dpy)) != None && x->managed(w) && x->mode() == "1920x1080";
        },
        [&](liferun &) { destroywindow(x->dpy, w); }, "exit 1", windowlost);
}

TEST_F(desktopfault, ConnectionClosedFullScreenGivesTheModeBackThroughANewOne)
{
    Window w = None;
    endruns(
        "connection closed full screen (xkill -id)", faultruns,
        [&] { return x->mode() == "320x240" && (w = lifewindow(x->dpy)) != None; },
        [&](liferun &) {
            XKillClient(x->dpy, w);
            XSync(x->dpy, False);
        },
        "exit 1", "life: the connection to the X display " + x->display + " was closed\n");
}

TEST_F(desktopfault, ConnectionClosedInAWindowEndsWithOne)
{
    const windowed configured(dir.path);
    Window w = None;
    endruns(
        "connection closed in a window (xkill -id)", faultruns,
        [&] {
            return (w = lifewindow(x->dpy)) != None && x->managed(w) && x->mode() == "1920x1080";
        },
        [&](liferun &) {
            XKillClient(x->dpy, w);
            XSync(x->dpy, False);
        },
        "exit 1", "life: the connection to the X display " + x->display + " was closed\n");
}

// When the X server goes: every run ends within 2 s of the server's end, with status 1 and life's
// one line, whichever thread met the dead connection first, with no core left in its folder.
constexpr auto lostprompt = 2s;

// An X server stopped, as a hung one stands, for as long as the object lives; then continued, so
// that it can be stopped for good.
struct serverstop {
    pid_t pid;
    bool stopped = false;
    explicit serverstop(pid_t server) : pid(server)
    {
        int status;
        stopped = kill(pid, SIGSTOP) == 0 && waitpid(pid, &status, WUNTRACED) == pid &&
                  WIFSTOPPED(status);
    }
    ~serverstop()
    {
        kill(pid, SIGCONT);
    }
};

// Whether the board shows on the screen: the seed's dead cells are white, the bare root black.
bool boardshows(const xserver &x)
{
    const std::vector<uint32_t> screen = x.screen();
    return std::find(screen.begin(), screen.end(), 0xffffffu) != screen.end();
}

// A key for the program, the test's connection closed at once. The close's one round trip goes
// out with the key, and the server answers it in the same flush as it sends the program the key,
// so the answer is in before the program can see the key, let alone kill the server on it.
void pressandleave(xserver &x)
{
    const KeyCode space = XKeysymToKeycode(x.dpy, XStringToKeysym("space"));
    XTestFakeKeyEvent(x.dpy, space, True, CurrentTime);
    XTestFakeKeyEvent(x.dpy, space, False, CurrentTime);
    x.disconnect();
}

// What is asked of a run whose server has just ended, with the wait from then; adds the outcome to
// seen.
void checkloss(liferun &life, const std::string &display, const std::string &dir, outcomes &seen)
{
    const auto gone = std::chrono::steady_clock::now();
    const int status = life.wait(lostprompt);
    seen.slowest = std::max(seen.slowest, std::chrono::steady_clock::now() - gone);
    const std::string got = describe(status), said = life.errors(),
                      want = "life: lost the X display " + display + "\n";
    const bool core = hascore(dir);
    EXPECT_EQ(got, "exit 1");
    EXPECT_EQ(said, want);
    EXPECT_FALSE(core) << "a core was left in the run's folder";
    std::string first = said.substr(0, said.find('\n'));
    if (const size_t at = first.find(display); at != std::string::npos)
        first.replace(at, display.size(), ":N");
    seen.counts[got +
                (said == want   ? ", life's line"
                 : said.empty() ? ", silent"
                                : ", said: " + first) +
                (core ? ", a core left" : "")]++;
    seen.hung = status == -1;
}

// What is asked of a run sent an ending signal at since: it ends within limit, killed by that
// signal, and says nothing; adds the outcome to seen.
void checkkilled(liferun &life, int signal, std::chrono::milliseconds limit,
                 std::chrono::steady_clock::time_point since, outcomes &seen)
{
    const int status = life.wait(limit);
    seen.slowest = std::max(seen.slowest, std::chrono::steady_clock::now() - since);
    const std::string got = describe(status), said = life.errors();
    EXPECT_EQ(got, killedby(signal));
    EXPECT_EQ(said, "");
    seen.counts[got + (said.empty() ? "" : ", said something")]++;
    seen.hung = status == -1;
}

// How the server goes: the test sends it a signal at a random moment up to 200 ms after the board
// shows, or the program itself kills it (tests/killx.c) on entry to a call.
struct serverloss {
    const char *name;
    int signal;       // SIGKILL or SIGTERM from the test, or 0
    const char *call; // install_keyboard, rest (the loop's first pause), destroy_bitmap, writev
                      // (the first write once install_keyboard is entered); or none
    bool key;         // a key is pressed once the board shows, so that the run goes on to its end
};

const serverloss serverlosses[] = {
    {"KilledWhileRunning", SIGKILL, nullptr, false},
    {"ShutDownWhileRunning", SIGTERM, nullptr, false},
    {"KilledEnteringInstallKeyboard", 0, "install_keyboard", false},
    {"KilledAtTheFirstPause", 0, "rest", false},
    {"KilledInTheTeardownAfterAKey", 0, "destroy_bitmap", true},
    // install_keyboard's first write, on the main thread, meets a closed socket: SIGPIPE's
    // default would end the program there.
    {"KilledAsInstallKeyboardWritesToIt", 0, "writev", false},
};

std::string lossname(const ::testing::TestParamInfo<serverloss> &info)
{
    return info.param.name;
}

void PrintTo(const serverloss &loss, std::ostream *out)
{
    *out << loss.name;
}

constexpr int lossruns = 20; // enough to see a fault that comes one run in twenty

// Calls run(folder, seen) lossruns times, each with a folder of its own holding a seed, until a run
// fails fatally or hangs; then says what came of them.
template <class body> void repeatruns(const std::string &what, body run)
{
    outcomes seen;
    for (int i = 0; i < lossruns && !seen.hung; i++) {
        SCOPED_TRACE("run " + std::to_string(i));
        tempdir dir;
        ASSERT_NO_FATAL_FAILURE(writesoup(dir.path));
        ASSERT_NO_FATAL_FAILURE(run(dir.path, seen));
    }
    seen.report(what);
}

// The runs that lose their server: core dumps on, and a random moment for a test that ends them.
class lostx : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        allcores();
    }

    std::mt19937 random{momentseed()};
    std::uniform_int_distribution<int> moment{0, 200000};
};

class lostserver : public lostx, public ::testing::WithParamInterface<serverloss>
{
};

TEST_P(lostserver, EndsWithOneLineAndStatusOne)
{
    const serverloss &loss = GetParam();
    repeatruns(loss.name, [&](const std::string &dir, outcomes &seen) {
        xserver x;
        ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
        liferun::options opts{x.display};
        if (loss.call) {
            opts.preload = KILLX_LIBRARY;
            opts.environment = {std::string("LIFE_KILLX_AT=") + loss.call,
                                "LIFE_KILLX_PID=" + std::to_string(x.process())};
        }
        const bool watch = loss.signal || loss.key;
        if (!watch)
            x.disconnect();
        liferun life(dir, opts);
        if (watch) {
            ASSERT_TRUE(eventually([&] { return !life.running() || boardshows(x); }, 20s))
                << "the board never showed";
            ASSERT_TRUE(life.running()) << describe(life.wait()) << ": " << life.errors();
        }
        if (loss.key)
            pressandleave(x);
        if (loss.signal) {
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            x.stop(loss.signal);
        }
        ASSERT_TRUE(eventually([&] { return x.ended(); }, 20s)) << "the server never went";
        checkloss(life, x.display, dir, seen);
    });
}

INSTANTIATE_TEST_SUITE_P(xvfb, lostserver, ::testing::ValuesIn(serverlosses), lossname);

// On the real server, which switched its mode for the program: killed at a random moment up to
// 200 ms after the switch, each run on an Xorg of its own.
class lostdesktop : public lostx
{
};

TEST_F(lostdesktop, KilledAfterTheModeSwitchEndsWithOneLineAndStatusOne)
{
    repeatruns("Xorg killed after the mode switch", [&](const std::string &dir, outcomes &seen) {
        desktop d;
        ASSERT_FALSE(d.display.empty()) << d.problem;
        liferun life(dir, {d.display});
        ASSERT_TRUE(eventually([&] { return !life.running() || d.mode() == "320x240"; }, 20s))
            << "the mode never switched";
        ASSERT_TRUE(life.running()) << describe(life.wait()) << ": " << life.errors();
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        d.stop(SIGKILL);
        checkloss(life, d.display, dir, seen);
    });
}

// A server that does not answer (stopped, as a hung one is): the program waits on it from its
// first call, and an ending signal must still end it at once, killed by that signal.
class stoppedserver : public ::testing::TestWithParam<int>
{
  protected:
    static void SetUpTestSuite()
    {
        nocores();
    }
};

// Whether the process has a socket open: it has begun to connect to the server.
bool connecting(pid_t pid)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto &fd : std::filesystem::directory_iterator(fds, error)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (target.rfind("socket:", 0) == 0)
            return true;
    }
    return false;
}

TEST_P(stoppedserver, EndingSignalEndsTheRunWithinASecondKilledByIt)
{
    const int signal = GetParam();
    const std::string what = signame(signal) + " with the server stopped";
    repeatruns(what, [&](const std::string &dir, outcomes &seen) {
        xserver x;
        ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
        x.disconnect();
        // Continued before the server is stopped for good at the end of the run.
        const serverstop held(x.process());
        ASSERT_TRUE(held.stopped) << "the server did not stop";
        liferun life(dir, {x.display});
        ASSERT_TRUE(eventually([&] { return !life.running() || connecting(life.pid); }))
            << "the program never connected";
        ASSERT_TRUE(life.running()) << describe(life.wait()) << ": " << life.errors();

        const auto asked = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(life.pid, signal), 0);
        checkkilled(life, signal, 1s, asked, seen);
    });
}

INSTANTIATE_TEST_SUITE_P(endings, stoppedserver, ::testing::ValuesIn(endings), signalname);

// An ending signal that comes just as start-up hands over to the loop's checks, while the main
// thread tells the start-up thread to stop (tests/handover.c sends it then, and holds that thread
// back until the main thread waits for it): one of the two takes it, and the run ends killed by it
// rather than running on.
class handoversignal : public onserver<xserver>, public ::testing::WithParamInterface<int>
{
};

TEST_P(handoversignal, EndsTheRunKilledByIt)
{
    const int signal = GetParam();
    repeatruns(signame(signal) + " at the handover", [&](const std::string &run, outcomes &seen) {
        const auto started = std::chrono::steady_clock::now();
        liferun life(run, {x->display,
                           false,
                           HANDOVER_LIBRARY,
                           {"LIFE_HANDOVER_SIGNAL=" + std::to_string(signal)}});
        checkkilled(life, signal, prompt, started, seen);
    });
}

INSTANTIATE_TEST_SUITE_P(endings, handoversignal, ::testing::ValuesIn(endings), signalname);

// A server that stops answering while the program runs (stopped, as a hung one is): the main
// thread soon waits on the library's lock, held by its input thread's wait for the server, and
// takes no ending at its checks; the signal must still end the run, killed by it, once it has
// waited a second. The desktop stays as the hung server has it: nothing is restored through a
// server that does not answer.
class hungserver : public stoppedserver
{
  protected:
    std::mt19937 random{momentseed()};
    std::uniform_int_distribution<int> moment{0, 200000};
};

constexpr auto hungprompt = 5s; // a hang, not a speed: the watchdog waits 1 s

TEST_P(hungserver, EndingSignalEndsTheRunKilledByIt)
{
    const int signal = GetParam();
    repeatruns(signame(signal) + " with the server hung while running",
               [&](const std::string &dir, outcomes &seen) {
                   xserver x;
                   ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
                   liferun life(dir, {x.display});
                   ASSERT_TRUE(eventually([&] { return !life.running() || boardshows(x); }, 20s))
                       << "the board never showed";
                   ASSERT_TRUE(life.running()) << describe(life.wait()) << ": " << life.errors();
                   x.disconnect();
                   const serverstop held(x.process());
                   ASSERT_TRUE(held.stopped) << "the server did not stop";
                   std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
                   const auto asked = std::chrono::steady_clock::now();
                   ASSERT_EQ(kill(life.pid, signal), 0);
                   checkkilled(life, signal, hungprompt, asked, seen);
               });
}

INSTANTIATE_TEST_SUITE_P(endings, hungserver, ::testing::ValuesIn(endings), signalname);

// The same on the real server, stopped after it switched its mode for the program, each run on an
// Xorg of its own; SIGTERM, as a desktop's ending sends it.
class hungdesktop : public hungserver
{
};

TEST_F(hungdesktop, SigtermEndsTheRunKilledByIt)
{
    repeatruns("SIGTERM with Xorg hung after the mode switch", [&](const std::string &dir,
                                                                   outcomes &seen) {
        desktop d;
        ASSERT_FALSE(d.display.empty()) << d.problem;
        liferun life(dir, {d.display});
        ASSERT_TRUE(eventually([&] { return !life.running() || d.mode() == "320x240"; }, 20s))
            << "the mode never switched";
        ASSERT_TRUE(life.running()) << describe(life.wait()) << ": " << life.errors();
        const pid_t server = d.process();
        XCloseDisplay(d.dpy);
        d.dpy = nullptr;
        const serverstop held(server);
        ASSERT_TRUE(held.stopped) << "the server did not stop";
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(life.pid, SIGTERM), 0);
        checkkilled(life, SIGTERM, hungprompt, asked, seen);
    });
}

// The seed's bytes: what the check passes is what loads, and the seed is opened once. Cores on,
// so that a run that crashes leaves one.
class seedrace : public onserver<xserver>
{
  protected:
    static void SetUpTestSuite()
    {
        onserver<xserver>::SetUpTestSuite();
        allcores();
    }

    // Whether a paced run, let through its loading and first pass, shows the soup: the screen
    // then holds the generation that the pass read, the seed that loaded (white dead cells, black
    // live ones).
    bool showsthesoup(liferun &life)
    {
        if (life.waithold() != 'l')
            return false;
        life.go();
        if (life.waithold() != 'r')
            return false;
        std::vector<uint32_t> want;
        for (uint8_t cell : soup().pixels)
            want.push_back(cell == live ? 0u : 0xffffffu);
        // The library puts the screen out on its own thread: waited for, the run being held.
        return eventually([&] { return x->screen() == want; }, 5s);
    }
};

// A sound seed of dead cells only: had it loaded, the board would show no live cell.
std::string deadseed()
{
    bmpimage image;
    image.width = boardwidth;
    image.height = boardheight;
    image.pixels.assign(size_t(boardwidth) * boardheight, dead);
    return encodebmp(image);
}

struct swapin {
    const char *name;
    std::string (*bytes)();
};

// What is swapped in: a seed that would show otherwise, and two that the library's reader
// cannot take (an RLE8 stream that writes past its picture overflows the heap; a 40000 x 40000
// header has it allocate 1.6 GB).
const swapin swapins[] = {
    {"SoundSeedOfDeadCells", deadseed},
    {"RleStreamPastItsPicture",
     [] {
         std::string stream;
         for (int i = 0; i < 4000; i++)
             stream += bytes({255, 0});
         return craftbmp({40, 8, 4, 8, 1}, stream + bytes({0, 1}));
     }},
    {"HeaderOf40000By40000",
     [] {
         return craftbmp({40, 40000, 40000, 8, 1}, bytes({0, 1}));
     }},
};

class seedswap : public seedrace,
                 public ::testing::WithParamInterface<std::tuple<swapin, const char *>>
{
};

std::string swapname(const ::testing::TestParamInfo<std::tuple<swapin, const char *>> &info)
{
    return std::string(std::get<0>(info.param).name) + "By" + std::get<1>(info.param);
}

void PrintTo(const swapin &swap, std::ostream *out)
{
    *out << swap.name;
}

// life.bmp replaced between the check and the load, renamed over or rewritten in place once the
// file's first descriptor is closed (tests/seedrace.c): the board is the soup that was checked,
// and the run goes on to its key.
TEST_P(seedswap, WhatLoadsIsWhatWasChecked)
{
    const swapin &in = std::get<0>(GetParam());
    const std::string how = std::get<1>(GetParam());
    outcomes seen;
    for (int run = 0; run < faultruns; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(writesoup(dir.path));
        const std::string swap = dir.write("swap.bmp", in.bytes());
        liferun life(dir.path, {x->display,
                                true,
                                SEEDRACE_LIBRARY,
                                {"LIFE_SEEDRACE_SWAP=" + swap, "LIFE_SEEDRACE_HOW=" + how}});
        const bool shown = showsthesoup(life);
        std::ifstream file(dir.path + "/life.bmp", std::ios::binary);
        const std::string now{std::istreambuf_iterator<char>(file), {}};
        EXPECT_EQ(now, in.bytes()) << "the seed was not swapped";
        if (life.running())
            x->press("space");
        life.release();
        const std::string got = describe(life.wait(prompt));
        const bool core = hascore(dir.path);
        EXPECT_TRUE(shown) << "the board is not the soup that was checked";
        EXPECT_EQ(got, "exit 0");
        EXPECT_EQ(life.errors(), "");
        EXPECT_FALSE(core) << "a core was left in the run's folder";
        seen.counts[got + (shown ? ", the soup shown" : ", not the soup") +
                    (core ? ", a core left" : "")]++;
        if (how == "rewrite")
            std::remove(swap.c_str());
    }
    seen.report(in.name + std::string(" swapped in by ") + how);
}

INSTANTIATE_TEST_SUITE_P(seeds, seedswap,
                         ::testing::Combine(::testing::ValuesIn(swapins),
                                            ::testing::Values("rename", "rewrite")),
                         swapname);

// Every open of a file named life.bmp, by any call: one for a seed that runs, one for a seed
// that is refused.
TEST_F(seedrace, TheSeedIsOpenedOnce)
{
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "a seed that runs" : "a seed that is refused");
        const std::string log = dir.path + "/opens.log";
        std::remove(log.c_str());
        if (sound)
            ASSERT_NO_FATAL_FAILURE(writesoup(dir.path));
        else
            dir.write("life.bmp", craftbmp({40, 40000, 40000, 8, 1}, bytes({0, 1})));
        liferun life(dir.path,
                     {x->display, true, SEEDRACE_LIBRARY, {"LIFE_SEEDRACE_OPENS=" + log}});
        if (sound) {
            EXPECT_TRUE(showsthesoup(life));
            x->press("space");
        }
        life.release();
        EXPECT_EQ(describe(life.wait(prompt)), sound ? "exit 0" : "exit 1");
        std::ifstream in(log);
        std::vector<std::string> opens;
        for (std::string line; std::getline(in, line);)
            opens.push_back(line);
        EXPECT_EQ(opens.size(), 1u) << ::testing::PrintToString(opens);
    }
}

// The window's class, which desktops match to life.desktop, and its icon, the pulsar that the
// build draws for the menu: at 48 pixels, the very pixels of the PNG, and every size opaque black
// and white.
class windowdress : public onserver<xserver>
{
};

// The images of a window's _NET_WM_ICON, each its width, height and pixels.
std::vector<std::vector<unsigned long>> iconsof(Display *dpy, Window w)
{
    std::vector<std::vector<unsigned long>> images;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, w, atom(dpy, "_NET_WM_ICON"), 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return images;
    // Xlib hands format 32 over as longs, sign-extended from the 32 bits sent.
    std::vector<unsigned long> c(reinterpret_cast<const unsigned long *>(data),
                                 reinterpret_cast<const unsigned long *>(data) + count);
    for (unsigned long &v : c)
        v &= 0xffffffffu;
    for (unsigned long at = 0; type == XA_CARDINAL && format == 32 && at + 2 <= count;) {
        const unsigned long pixels = c[at] * c[at + 1];
        if (pixels > count - at - 2)
            break;
        images.emplace_back(c.begin() + at, c.begin() + at + 2 + pixels);
        at += 2 + pixels;
    }
    XFree(data);
    return images;
}

TEST_F(windowdress, ClassLifeAndThePulsarIcon)
{
    liferun life(dir.path, {x->display});
    Window w = None;
    std::vector<std::vector<unsigned long>> images;
    ASSERT_TRUE(eventually([&] {
        return !life.running() ||
               ((w = lifewindow(x->dpy)) != None && !(images = iconsof(x->dpy, w)).empty());
    }));
    ASSERT_TRUE(life.running()) << describe(life.wait()) << ": " << life.errors();

    XClassHint hint = {};
    ASSERT_TRUE(XGetClassHint(x->dpy, w, &hint));
    const std::string name = hint.res_name, cls = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(name, "life");
    EXPECT_EQ(cls, "life");

    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, ICON_PNG)) << ICON_PNG;
    png.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> grey(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, grey.data(), 0, nullptr));

    bool matched = false;
    for (const std::vector<unsigned long> &image : images) {
        const unsigned long width = image[0], height = image[1];
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        for (size_t i = 2; i < image.size(); i++)
            ASSERT_TRUE(image[i] == 0xff000000u || image[i] == 0xffffffffu) << image[i];
        if (width == png.width && height == png.height) {
            for (size_t i = 0; i < grey.size(); i++)
                ASSERT_EQ(image[2 + i], 0xff000000u | grey[i] * 0x010101u) << "pixel " << i;
            matched = true;
        }
    }
    EXPECT_TRUE(matched) << "no image of the PNG's size";
    x->press("space");
    EXPECT_EQ(describe(life.wait(prompt)), "exit 0");
}

} // namespace
