// SPDX-License-Identifier: MIT
// Life patterns from files of any of the formats lifeseed reads, told apart by content, and their
// fit on the board.
#pragma once

#include <string>

#include "pattern.h"
#include "pictures.h"

// Whichever of the formats the bytes hold, told by their content: a picture (PNG, JPEG, GIF or
// WebP) made into cells as options ask, or any of the text formats, plain or gzipped, which take
// no picture options.
pattern parsepattern(const std::string &bytes, const std::string &name,
                     const pictureoptions &options);
pattern parsepattern(const std::string &bytes, const std::string &name);

// The pattern in the file at path ("-" for standard input): readinput, then parsepattern, with
// the path in messages cut short.
pattern readpattern(const std::string &path, const pictureoptions &options);
pattern readpattern(const std::string &path);

// Empty when the pattern's box lies on the board with its top-left cell at x, y, or is empty; else
// by how much it does not.
std::string offboard(const pattern &p, long x, long y);
