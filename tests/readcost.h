// SPDX-License-Identifier: MIT
// What reading an input costs, counted and not timed: the bytes that zlib's inflate takes in and
// gives out (lifeseed's gzip reader and libspng alike, as the test binary's inflate stands before
// zlib's), and the most bytes held at once through operator new.
#pragma once

#include <cstddef>

struct readcost {
    unsigned long long inflatedin = 0, inflatedout = 0;
    size_t peak = 0; // above what was held when counting started
};

// Starts the counts afresh; readcosts() gives them since.
void startcounting();
readcost readcosts();
