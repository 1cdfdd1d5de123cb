// SPDX-License-Identifier: MIT
// How a run ends other than by a key: the ending signals, a close request, the X display lost.
#include "endings.h"

#include <time.h>

#include <atomic>
#include <initializer_list>

#include <allegro.h>

// The signal by which the main thread tells the start-up thread to stop: a real-time one, which
// neither the library nor Xlib uses.
static const int handover = SIGRTMIN;

// Blocked from the first line, before any thread starts, the ending signals reach no handler in
// any thread (the library's own, for three of them, runs its code in signal context and can leave
// the desktop at 320x240); they are taken instead, by the start-up thread until the mode is set
// and by the main thread's checks from then on. One that life was started with ignored, as under
// nohup, stays out of the set and so ignored. handover is blocked with them, so that only the
// start-up thread's wait takes it.
sigset_t blockendingsignals()
{
    const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    sigset_t all, endings;
    sigemptyset(&all);
    sigemptyset(&endings);
    for (int s : signals) {
        struct sigaction was;
        sigaddset(&all, s);
        if (sigaction(s, nullptr, &was) == 0 && was.sa_handler != SIG_IGN)
            sigaddset(&endings, s);
    }
    sigaddset(&all, handover);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    return endings;
}

// Ends the process by the ending signal's default action, from the thread that calls it.
static void diebysignal(int ending)
{
    signal(ending, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, ending);
    raise(ending);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
}

// The start-up thread: takes an ending signal and ends life by it at once, past the handlers that
// install_allegro puts in; or takes handover and returns.
static void *endatonce(void *endings)
{
    sigset_t waitfor = *static_cast<const sigset_t *>(endings);
    sigaddset(&waitfor, handover);
    int taken;
    if (sigwait(&waitfor, &taken) == 0 && taken != handover)
        diebysignal(taken);
    return nullptr;
}

int takeendingsatonce(const sigset_t &endings, pthread_t &starting)
{
    return pthread_create(&starting, nullptr, endatonce, const_cast<sigset_t *>(&endings));
}

// The watchdog's state, shared with the main thread: the ending it took last and when (the
// monotonic clock's milliseconds), and whether it is busy with the seed.
static std::atomic<int> taken{0};
static std::atomic<long long> takenat{0};
static std::atomic<bool> loading{false};

static long long nowms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// How long an ending may wait: the main thread takes one within a pass (a few milliseconds)
// unless the server does not answer, and then nothing can be restored through it.
constexpr long long endingwaitms = 1000;

// The first ending signal pending, or 0.
static int pendingending(const sigset_t &endings)
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return 0;
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
        if (sigismember(&endings, s) && sigismember(&pending, s))
            return s;
    return 0;
}

// Looks at the ending signals every 50 ms, and ends the process by one that has waited
// endingwaitms, pending or taken by the main thread and not yet done with: the main thread then
// waits on a server that does not answer (on the library's lock, held by its input thread's
// XSync), and would wait for as long as the server.
static void *watchdog(void *endings)
{
    const sigset_t waitfor = *static_cast<const sigset_t *>(endings);
    int seen = 0;
    long long since = 0;
    const timespec tick = {0, 50000000};
    for (;;) {
        nanosleep(&tick, nullptr);
        const long long now = nowms();
        if (const int ending = taken.load(); ending && now - takenat.load() >= endingwaitms)
            diebysignal(ending);
        const int ending = pendingending(waitfor);
        if (!ending || loading.load() || ending != seen) {
            seen = loading.load() ? 0 : ending;
            since = now;
            continue;
        }
        if (now - since < endingwaitms)
            continue;
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, ending);
        const timespec none = {0, 0};
        if (sigtimedwait(&one, nullptr, &none) == ending)
            diebysignal(ending);
        seen = 0; // the main thread took it meanwhile
    }
    return nullptr;
}

// Not by cancelling the thread: glibc can act on a cancellation after sigwait has taken a signal,
// and the signal would be lost. handover goes to that thread alone, so an ending that comes
// meanwhile is either taken by it or left for the checks, where the mode is restored on the thread
// that set it.
int takeendingsatchecks(pthread_t starting, const sigset_t &endings)
{
    pthread_kill(starting, handover);
    pthread_join(starting, nullptr);
    pthread_t watching;
    const int error =
        pthread_create(&watching, nullptr, watchdog, const_cast<sigset_t *>(&endings));
    if (!error)
        pthread_detach(watching);
    return error;
}

void busywithseed(bool busy)
{
    loading.store(busy);
}

int takeending(const sigset_t &endings)
{
    const timespec now = {0, 0};
    const int ending = sigtimedwait(&endings, nullptr, &now);
    if (ending <= 0)
        return 0;
    takenat.store(nowms());
    taken.store(ending);
    return ending;
}

// Once the library has left the graphics mode, the signal that ended the run ends the process with
// its default action, so that whoever started life sees it killed by that signal.
int endbysignal(int ending)
{
    allegro_exit();
    diebysignal(ending);
    return 128 + ending; // a shell's status for it, should the action not end the process
}

// Called on the library's input thread when the window system asks the window to close. It puts
// an Escape in the key buffer, as that thread does for a key pressed, so that the loop ends on it
// as on a key.
void closerequested()
{
    simulate_keypress(KEY_ESC << 8 | 27);
}
