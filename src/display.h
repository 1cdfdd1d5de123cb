// SPDX-License-Identifier: MIT
// life's watch on its X display: its window destroyed, a protocol error, its connection closed or
// its server gone, the video mode it found; and the window's icon.
#pragma once

// First thing, before the library connects: a broken connection ends the run with one line (and
// the mode given back, if the server still answers), a protocol error is noted for the loop's
// check, and a write to a broken connection fails rather than raising SIGPIPE.
void watchconnection();

// Before the library makes the window: its name and class "life", which desktops match to
// life.desktop (xwin_set_window_name).
void namewindow();

// Once the library has connected, before the mode is set: life's own connection to the same
// display, and the video mode shown now, to give back should the library's connection be closed.
void recordmode();

// Once the mode is set: the window's destruction watched, and the icon and class given to it.
void watchwindow();

// Why the run must end on the display's account (one line's worth), or nullptr: the loop's check.
const char *displayfault();

// Closes life's own connection, once the library has let go of the display.
void unwatch();
