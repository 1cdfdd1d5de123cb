// SPDX-License-Identifier: MIT
// Preloaded into lifeseed by its tests: it interrupts the writing of a seed at a chosen call.
//
// KILLSYNC_AT names the call, fsync (the default), rename, write or readdir. There the signal
// numbered KILLSYNC_SIGNAL (SIGKILL by default) is raised before the call goes on, or, when it is
// 0, the call fails with EIO; but write, to any file but standard output and error, then writes
// nothing and returns 0, with errno as an earlier call left it (ENOENT). With KILLSYNC_NOTMPFILE
// set, the file system has no unnamed files.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Raises the signal when call is the one to interrupt; true when the call is to fail instead.
static int interrupt(const char *call)
{
    const char *at = getenv("KILLSYNC_AT");
    if (strcmp(at ? at : "fsync", call) != 0)
        return 0;
    const char *signal = getenv("KILLSYNC_SIGNAL");
    const int n = signal ? atoi(signal) : SIGKILL;
    if (n == 0) {
        errno = EIO;
        return 1;
    }
    raise(n);
    return 0;
}

int fsync(int fd)
{
    if (interrupt("fsync"))
        return -1;
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return real(fd);
}

int rename(const char *from, const char *to)
{
    if (interrupt("rename"))
        return -1;
    int (*real)(const char *, const char *) =
        (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
    return real(from, to);
}

ssize_t write(int fd, const void *bytes, size_t n)
{
    if (fd > 2 && n > 0 && interrupt("write")) {
        errno = ENOENT;
        return 0;
    }
    ssize_t (*real)(int, const void *, size_t) =
        (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    return real(fd, bytes, n);
}

struct dirent *readdir(DIR *dir)
{
    if (interrupt("readdir"))
        return NULL;
    struct dirent *(*real)(DIR *) = (struct dirent * (*)(DIR *)) dlsym(RTLD_NEXT, "readdir");
    return real(dir);
}

struct dirent64 *readdir64(DIR *dir)
{
    if (interrupt("readdir"))
        return NULL;
    struct dirent64 *(*real)(DIR *) = (struct dirent64 * (*)(DIR *)) dlsym(RTLD_NEXT, "readdir64");
    return real(dir);
}

// open and open64, refusing unnamed files as a file system without them does.
static int opened(const char *name, const char *path, int flags, mode_t mode)
{
    if (getenv("KILLSYNC_NOTMPFILE") && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    int (*real)(const char *, int, ...) = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, name);
    return real(path, flags, mode);
}

int open(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, int) : 0;
    va_end(ap);
    return opened("open", path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, int) : 0;
    va_end(ap);
    return opened("open64", path, flags, mode);
}
