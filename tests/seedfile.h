// SPDX-License-Identifier: MIT
// Whether life would load a seed file: read once, then passed by the seed check.
#pragma once

#include <string>
#include <vector>

#include "seedcheck.h"

// Empty when life would hand the file at path to the library's reader, else why not.
inline std::string seedfilerefusal(const std::string &path)
{
    std::vector<unsigned char> bytes;
    std::string why = readseed(path.c_str(), bytes);
    return why.empty() ? seedrefusal(bytes.data(), bytes.size()) : why;
}

inline bool seedpasses(const std::string &path)
{
    return seedfilerefusal(path).empty();
}
