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

// Stops that thread: from here an ending signal waits for the loop's next check.
void takeendingsatchecks(pthread_t starting);

// The ending signal that has come, taken without waiting, or 0: the loop's check.
int takeending(const sigset_t &endings);

// Leaves the graphics mode, then ends the process by the ending signal's default action.
int endbysignal(int ending);

// Ends the run with one line when the connection to the X server breaks, on whichever thread
// meets it, and lets a write to a broken connection fail rather than raise SIGPIPE.
void endonlostdisplay();

// For set_close_button_callback: a close request ends the run as a key does.
void closerequested();
