// SPDX-License-Identifier: MIT
// The files a replay tool is given: files named on its command line, and every file in the
// folders named there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::string> inputfiles(int argc, char **argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto &entry : std::filesystem::directory_iterator(argv[i]))
                files.push_back(entry.path().string());
        } else {
            files.push_back(argv[i]);
        }
    }
    return files;
}
