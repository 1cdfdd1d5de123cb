// SPDX-License-Identifier: MIT
// Where lifeseed's seed goes, and writing it there so that no run, failed or killed, loses a file.
#pragma once

#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Where the seed goes, checked before any pattern is drawn.
struct seedoutput {
    std::string name; // as given; "-" is standard output
    std::string path; // the file written: name with the symbolic links at its end followed
    mode_t mode = 0;  // the permission bits it gets
};

// Whether the first n bytes of a file of filesize bytes begin as a BMP file does: its 14-byte file
// header, "BM", a size field (little-endian, 32 bits) that is the file's size, and its two
// reserved fields 0. Only such a file, or an empty one, is taken for a seed that may be replaced.
bool bmpfileheader(const unsigned char *bytes, size_t n, unsigned long long filesize);

// Where the seed named name goes: standard output when it is not a terminal (name "-", or a path
// to the very file standard output is: same device and inode), or a file that is new, empty,
// begins with a BMP's file header (bmpfileheader) and that its user may write, or is to be
// replaced by force, and is not one of inputs (file names, "-" for standard input) unless that
// input too begins with a BMP's file header: a seed edited in place. A name that ends as a
// picture's does (.png, .gif, .jpg, .jpeg, .webp) is refused: the seed is a BMP. Throws why not.
seedoutput seedtarget(const std::string &name, const std::vector<std::string> &inputs, bool force);

// Writes bytes where out says: a file is replaced whole, by a file beside it renamed over it once
// complete, so that a run that fails or is killed by any signal but SIGKILL leaves it as it was
// and nothing beside it. Throws why not.
void writeseed(const seedoutput &out, const std::string &bytes);

// Writes what fill writes to the descriptor it is given, as writeseed writes its bytes: to
// standard output, or to a file beside the target renamed over it once fill returns true. Throws
// why not.
void writestreamed(const seedoutput &out, const std::function<bool(int)> &fill);

// Follows the symbolic links at the end of *path to the file they lead to, which need not exist
// (a shell's '>' writes through a dangling link too), and gives that file's status in *st, with
// st_mode 0 when there is none yet; false, with errno set, when the links cannot be read or loop.
bool followlinks(std::string *path, struct stat *st);
