// SPDX-License-Identifier: MIT
// How a run ends other than by a key: the ending signals, a close request, the X display lost.
#pragma once

#include <pthread.h>
#include <signal.h>

// Blocks SIGHUP, SIGINT, SIGQUIT and SIGTERM in every thread to come, and answers those among them
// that life was not started with ignored: the ending signals. Called first thing, before any
// thread starts.
sigset_t blockendingsignals();

// Starts the thread that, until takeendingsatchecks, ends the process at once by an ending signal:
// 0, or the error. Meanwhile nothing needs restoring, and a start-up call may wait for ever.
int takeendingsatonce(const sigset_t &endings, pthread_t &starting);

// Stops that thread: from here an ending signal waits for the loop's next check, and a watchdog
// ends the process by one that waits longer than a second. 0, or the error starting it.
int takeendingsatchecks(pthread_t starting, const sigset_t &endings);

// The seed's reading and loading need no X and may take more than a second: meanwhile the
// watchdog lets an ending wait for the loop's first check.
void busywithseed(bool busy);

// The ending signal that has come, taken without waiting, or 0: the loop's check.
int takeending(const sigset_t &endings);

// Leaves the graphics mode, then ends the process by the ending signal's default action.
int endbysignal(int ending);

// For set_close_button_callback: a close request ends the run as a key does.
void closerequested();
