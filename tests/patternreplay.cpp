// SPDX-License-Identifier: MIT
// Hands files to each of lifeseed's readers and to its content sniffing, as the fuzzers did.
//
// Under valgrind, it shows whether the PNG library, which the fuzzers' sanitizers do not see
// into, stays within its memory on every input of their corpora.
// usage: patternreplay FILE-OR-FOLDER...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pattern.h"

int main(int argc, char **argv)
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
    int read = 0;
    for (const std::string &file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        for (auto reader : {parserle, parseplaintext, parsepng, parsepattern}) {
            try {
                reader(bytes, file);
                read++;
            } catch (const patternerror &) {
            }
        }
    }
    std::printf("patternreplay: %d files, %d readings that gave a pattern\n", int(files.size()),
                read);
    return 0;
}
