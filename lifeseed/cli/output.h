// SPDX-License-Identifier: MIT
// Where lifeseed's seed goes, and writing it there so that no run, failed or killed, loses a file.
#pragma once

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

// Where the seed named name goes: standard output when it is not a terminal, or a file that is
// new, empty, begins as a BMP does, or is to be replaced by force, and is not one of inputs (file
// names, "-" for standard input) unless it is a BMP, edited in place. Throws why not.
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
