// SPDX-License-Identifier: MIT
/* Test-only, preloaded into life: the two ends of the race between the seed's check and its load.
 * LIFE_SEEDRACE_SWAP names a file whose bytes replace life.bmp's once the program has closed the
 * seed's first descriptor, when a program that checks the file by name and then has the library
 * open it again is between the two: renamed over it (LIFE_SEEDRACE_HOW=rename) or written into it
 * in place (rewrite). What loads must be what was checked. LIFE_SEEDRACE_OPENS names a file that
 * gets a line for every open of a file named life.bmp, whichever call opens it: the seed must be
 * opened once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int seedfd = -1; /* the seed's first descriptor, until it is closed */
static int swapped;

/* Gives life.bmp the swap file's bytes, once. */
static void swapseed(void)
{
    const char *swap = getenv("LIFE_SEEDRACE_SWAP");
    const char *how = getenv("LIFE_SEEDRACE_HOW");
    if (!swap || swapped)
        return;
    swapped = 1;
    if (!how || strcmp(how, "rewrite") != 0) {
        if (rename(swap, "life.bmp") != 0)
            abort(); /* the test would pass without its race */
        return;
    }
    FILE *(*realfopen)(const char *, const char *) = dlsym(RTLD_NEXT, "fopen");
    int (*realfclose)(FILE *) = dlsym(RTLD_NEXT, "fclose");
    FILE *from = realfopen(swap, "rb"), *to = realfopen("life.bmp", "r+b");
    if (!from || !to)
        abort();
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, from)) > 0;)
        if (fwrite(buf, 1, n, to) != n)
            abort();
    const long end = ftell(to);
    if (fflush(to) != 0 || ftruncate(fileno(to), end) != 0)
        abort();
    realfclose(from);
    realfclose(to);
}

int close(int fd)
{
    int (*real)(int) = dlsym(RTLD_NEXT, "close");
    const int result = real(fd);
    if (fd >= 0 && fd == seedfd) {
        seedfd = -1;
        swapseed();
    }
    return result;
}

int fclose(FILE *f)
{
    int (*real)(FILE *) = dlsym(RTLD_NEXT, "fclose");
    const int fd = fileno(f);
    const int result = real(f);
    if (fd >= 0 && fd == seedfd) {
        seedfd = -1;
        swapseed();
    }
    return result;
}

static int isseed(const char *path)
{
    const char *base = path ? strrchr(path, '/') : NULL;
    base = base ? base + 1 : path;
    return base && strcmp(base, "life.bmp") == 0;
}

/* Notes an open of path, when it names the seed. */
static void noteopen(const char *path, const char *call)
{
    const char *log = getenv("LIFE_SEEDRACE_OPENS");
    if (!log || !isseed(path))
        return;
    int (*realopen)(const char *, int, ...) = dlsym(RTLD_NEXT, "open");
    const int fd = realopen(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        abort();
    char line[256];
    const int n = snprintf(line, sizeof line, "%s %s\n", call, path);
    if (write(fd, line, (size_t)n) != n)
        abort();
    close(fd);
}

/* Keeps the seed's first descriptor. */
static int seen(const char *path, int fd)
{
    if (fd >= 0 && seedfd < 0 && !swapped && isseed(path))
        seedfd = fd;
    return fd;
}

/* The mode, for the calls that take one. */
#define MODEARG(flags)                                                                             \
    mode_t mode = 0;                                                                               \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                         \
        va_list ap;                                                                                \
        va_start(ap, flags);                                                                       \
        mode = va_arg(ap, mode_t);                                                                 \
        va_end(ap);                                                                                \
    }

int open(const char *path, int flags, ...)
{
    MODEARG(flags);
    int (*real)(const char *, int, ...) = dlsym(RTLD_NEXT, "open");
    noteopen(path, "open");
    return seen(path, real(path, flags, mode));
}

int open64(const char *path, int flags, ...)
{
    MODEARG(flags);
    int (*real)(const char *, int, ...) = dlsym(RTLD_NEXT, "open64");
    noteopen(path, "open64");
    return seen(path, real(path, flags, mode));
}

int openat(int dir, const char *path, int flags, ...)
{
    MODEARG(flags);
    int (*real)(int, const char *, int, ...) = dlsym(RTLD_NEXT, "openat");
    noteopen(path, "openat");
    return seen(path, real(dir, path, flags, mode));
}

int __open_2(const char *path, int flags)
{
    int (*real)(const char *, int) = dlsym(RTLD_NEXT, "__open_2");
    noteopen(path, "__open_2");
    return seen(path, real(path, flags));
}

FILE *fopen(const char *path, const char *how)
{
    FILE *(*real)(const char *, const char *) = dlsym(RTLD_NEXT, "fopen");
    noteopen(path, "fopen");
    FILE *f = real(path, how);
    if (f)
        seen(path, fileno(f));
    return f;
}

FILE *fopen64(const char *path, const char *how)
{
    FILE *(*real)(const char *, const char *) = dlsym(RTLD_NEXT, "fopen64");
    noteopen(path, "fopen64");
    FILE *f = real(path, how);
    if (f)
        seen(path, fileno(f));
    return f;
}
