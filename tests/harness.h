// SPDX-License-Identifier: MIT
// Driving the built life on a private X server: start it, pace it, read the screen, press keys.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "board.h"
#include "tempdir.h"

// A private Xvfb of 320x240x24, started with -displayfd and stopped with the object.
class xserver
{
  public:
    xserver();
    ~xserver();
    xserver(const xserver &) = delete;
    xserver &operator=(const xserver &) = delete;

    std::string display;    // ":N", empty when the server could not start
    Display *dpy = nullptr; // the test's own connection

    // The whole screen as 0xRRGGBB values, row by row.
    std::vector<uint32_t> screen() const;
    // Presses and releases the key with this keysym name ("a", "Shift_L") through XTEST.
    void press(const std::string &keysym, bool down = true, bool up = true) const;

    // For the tests of a server that goes away. Xlib ends the test on its own connection once the
    // server has gone, so the connection must be closed first.
    void disconnect();
    // Sends the server a signal and waits for it to end; the test's connection is closed first.
    void stop(int signal);
    // Whether the server has ended, for one that another process kills; it is reaped then.
    bool ended();
    // The server's process, for a test that has the program kill it.
    pid_t process() const
    {
        return pid;
    }

  private:
    pid_t pid = -1;
};

// One run of the program, started in a folder.
class liferun
{
  public:
    struct options {
        std::string display;                    // DISPLAY for the program; empty leaves it unset
        bool paced = false;                     // hold the program at every pause (tests/pace.c)
        std::string preload{};                  // a test library to preload (after pace's)
        std::vector<std::string> environment{}; // NAME=value, more for the program
    };
    liferun(const std::string &dir, const options &opts);
    ~liferun();
    liferun(const liferun &) = delete;
    liferun &operator=(const liferun &) = delete;

    // Paced runs: waits until the program holds, and says where ('l' before the seed loads,
    // 'r' after a pause of the loop); 'x' when the program ended instead, '?' on a timeout.
    char waithold(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Paced runs, while held: whether a key is waiting, and how many keys are held down.
    bool keywaiting(int *down = nullptr);
    // Paced runs, while held: lets the program go on.
    void go();
    // Stops pacing: the program runs free from here.
    void release();

    // Waits for the program to end: its wait status, or -1 when it was still running at the limit
    // (it is killed then).
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool running();
    std::string errors(); // all the program wrote on stderr, once it has ended

    pid_t pid = -1;

  private:
    int pace = -1;
    int err = -1;
    int status = -1;
    bool ended = false;
};

// Waits, polling, until done() holds or the limit passes; returns done()'s last value.
template <class f>
bool eventually(f done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
