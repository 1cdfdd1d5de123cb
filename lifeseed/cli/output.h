// SPDX-License-Identifier: MIT
// Where lifeseed's seed goes, and writing it there so that no run, failed or killed, loses a file.
#pragma once

#include <sys/types.h>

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
// names, "-" for standard input). Throws why not.
seedoutput seedtarget(const std::string &name, const std::vector<std::string> &inputs, bool force);

// Writes bytes where out says: a file is replaced whole, by a file beside it renamed over it once
// complete, so that a run that fails or is killed by any signal but SIGKILL leaves it as it was
// and nothing beside it. Throws why not.
void writeseed(const seedoutput &out, const std::string &bytes);
