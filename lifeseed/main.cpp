// SPDX-License-Identifier: MIT
// lifeseed: draws Life patterns and pictures onto a 320 x 240 board and writes it as life's seed.
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bmpwrite.h"
#include "pattern.h"

static const char usage[] =
    "usage: lifeseed [-o FILE] PATTERN[@X,Y]...\n"
    "Draws each PATTERN (an RLE or plaintext Life pattern, or a PNG picture) onto a 320 x 240\n"
    "board, its top-left cell at column X, row Y, or centred without @X,Y, and writes the board\n"
    "to FILE (life.bmp by default) as a seed for life. Live cells win where patterns overlap.\n"
    "  -o FILE     write the seed to FILE\n"
    "  --help      print this help\n"
    "  --version   print the version\n";

static int fail(const std::string &why)
{
    fprintf(stderr, "lifeseed: %s\n", why.c_str());
    return 1;
}

// Help and version go to stdout; a write of them that fails is an error like any other.
static int print(const std::string &text)
{
    if (fputs(text.c_str(), stdout) == EOF || fflush(stdout) != 0)
        return fail(std::string("cannot write to standard output: ") + strerror(errno));
    return 0;
}

// An optional '-' and one to six digits, moving s past them.
static bool coordinate(const char *&s, long *v)
{
    const bool negative = *s == '-';
    s += negative;
    if (!isdigit((unsigned char)*s))
        return false;
    long n = 0;
    for (int digits = 0; isdigit((unsigned char)*s); digits++, s++) {
        if (digits == 6)
            return false;
        n = n * 10 + (*s - '0');
    }
    *v = negative ? -n : n;
    return true;
}

// Splits "PATH@X,Y" into its parts; a whole argument naming a file is a path, '@' and all.
static bool placement(const std::string &arg, std::string *path, bool *placed, long *x, long *y)
{
    struct stat st;
    const size_t at = arg.rfind('@');
    *path = arg;
    *placed = false;
    if (at == std::string::npos || stat(arg.c_str(), &st) == 0)
        return true;
    *path = arg.substr(0, at);
    *placed = true;
    const char *s = arg.c_str() + at + 1;
    return coordinate(s, x) && *s++ == ',' && coordinate(s, y) && *s == '\0';
}

// Writes bytes beside path and renames them over it, so that no reader ever sees half a seed.
static bool replace(const std::string &path, const std::string &bytes)
{
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        done += n > 0 ? size_t(n) : 0;
    }
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0)
        return true;
    const int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return false;
}

int main(int argc, char **argv)
{
    std::string output = "life.bmp";
    std::vector<std::string> args;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (options && a == "--help") {
            return print(usage);
        } else if (options && a == "--version") {
            return print("lifeseed " LIFE_VERSION "\n");
        } else if (options && a == "-o") {
            if (++i == argc) {
                fprintf(stderr, "lifeseed: -o needs a file name\n%s", usage);
                return 2;
            }
            output = argv[i];
        } else if (options && a == "--") {
            options = false;
        } else if (options && a.size() > 1 && a[0] == '-') {
            fprintf(stderr, "lifeseed: unknown option %s\n%s", a.c_str(), usage);
            return 2;
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) {
        fprintf(stderr, "lifeseed: no pattern given\n%s", usage);
        return 2;
    }

    bmpimage board;
    board.width = boardwidth;
    board.height = boardheight;
    board.bits = 4;
    board.pixels.assign(size_t(boardwidth) * boardheight, 15); // dead; vgapalette's white

    for (const std::string &arg : args) {
        std::string path;
        bool placed;
        long x = 0, y = 0;
        if (!placement(arg, &path, &placed, &x, &y))
            return fail(arg + ": bad place \"" + arg.substr(arg.rfind('@')) +
                        "\"; expected @X,Y, column X and row Y of the pattern's top-left cell");
        pattern p;
        try {
            p = readpattern(path);
        } catch (const patternerror &e) {
            return fail(e.what());
        }
        if (!placed) {
            x = (boardwidth - p.width) / 2;
            y = (boardheight - p.height) / 2;
        }
        if (const std::string why = offboard(p, x, y); !why.empty())
            return fail(arg + ": does not fit: its " + std::to_string(p.width) + " x " +
                        std::to_string(p.height) + " cells at column " + std::to_string(x) +
                        ", row " + std::to_string(y) + " are " + why + " of the 320 x 240 board");
        for (int py = 0; py < p.height; py++)
            for (int px = 0; px < p.width; px++)
                if (p.cells[size_t(py) * p.width + px])
                    board.pixels[size_t(y + py) * boardwidth + size_t(x + px)] = 0;
    }

    if (!replace(output, encodebmp(board)))
        return fail("cannot write " + output + ": " + strerror(errno));
    return 0;
}
