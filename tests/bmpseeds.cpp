// SPDX-License-Identifier: MIT
// Writes the fuzzer's first inputs: sound 1- to 32-bit, RLE8, RLE4 and OS/2 seeds.
//
// usage: bmpseeds FOLDER
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bmpcraft.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bmpseeds FOLDER\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> seeds;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        const bmpfields win{40, 13, 5, bits};
        seeds.push_back({"win" + std::to_string(bits), craftbmp(win, filled(win, 0x5a))});
        // OS/2 seeds keep to the depths that the seed check's tests accept: 1, 4, 8 and 24 bits.
        if (bits != 16 && bits != 32) {
            const bmpfields os2{12, 13, 5, bits};
            seeds.push_back({"os2-" + std::to_string(bits), craftbmp(os2, filled(os2, 0xa5))});
        }
    }
    // The streams are made for 8 x 4, and depth must match compression: 8 bits with 1, 4 bits with
    // 2.
    seeds.push_back({"rle8", craftbmp({40, 8, 4, 8, 1}, soundrle8())});
    seeds.push_back({"rle4", craftbmp({40, 8, 4, 4, 2}, soundrle4())});
    for (const auto &[name, data] : seeds) {
        const std::string path = std::string(argv[1]) + "/" + name + ".bmp";
        FILE *f = std::fopen(path.c_str(), "wb");
        // A null f stops the chain before fwrite. The result of fclose counts too, since buffered
        // bytes may fail to be written only then.
        if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() ||
            std::fclose(f) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
