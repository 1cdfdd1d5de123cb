// SPDX-License-Identifier: MIT
// Preloaded into lifeseed by its tests: it dies by SIGKILL the moment it syncs a file it wrote.
#include <signal.h>
#include <unistd.h>

// A kill at the last moment before a written seed is named and renamed over the old one.
int fsync(int fd)
{
    (void)fd;
    raise(SIGKILL);
    return -1;
}
