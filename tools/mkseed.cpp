// mkseed: draws a seed picture for life from a text description of patterns.
//
// The description holds "@ X Y name" lines, each followed by the rows of a pattern in plaintext
// cells ('O' live, '.' dead) whose top-left cell goes to column X, row Y of the 320 x 240 board.
// Lines starting with '#' and blank lines are ignored. The output is a 4-bit BMP: 0 live, 15 dead.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bmpwrite.h"

int main(int argc, char **argv)
{
    constexpr int width = 320;
    constexpr int height = 240;
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkseed DESCRIPTION OUTPUT.bmp\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "mkseed: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }

    bmpimage image;
    image.width = width;
    image.height = height;
    image.bits = 4;
    image.pixels.assign(size_t(width) * height, 15);

    std::string line;
    int lineno = 0;
    bool placed = false;
    int px = 0, py = 0, row = 0;
    while (std::getline(in, line)) {
        lineno++;
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '@') {
            std::istringstream words(line.substr(1));
            if (!(words >> px >> py) || px < 0 || py < 0) {
                std::fprintf(stderr, "mkseed: %s:%d: expected \"@ X Y name\"\n", argv[1], lineno);
                return 1;
            }
            placed = true;
            row = 0;
            continue;
        }
        if (!placed) {
            std::fprintf(stderr, "mkseed: %s:%d: cells before the first \"@ X Y\"\n", argv[1],
                         lineno);
            return 1;
        }
        for (size_t i = 0; i < line.size(); i++) {
            const int x = px + int(i), y = py + row;
            if (line[i] != 'O' && line[i] != '.') {
                std::fprintf(stderr, "mkseed: %s:%d:%zu: expected 'O' or '.'\n", argv[1], lineno,
                             i + 1);
                return 1;
            }
            if (x >= width || y >= height) {
                std::fprintf(stderr, "mkseed: %s:%d:%zu: cell (%d, %d) is off the board\n",
                             argv[1], lineno, i + 1, x, y);
                return 1;
            }
            if (line[i] == 'O')
                image.pixels[size_t(y) * width + x] = 0;
        }
        row++;
    }

    // Write beside the target and rename, so a failed run never leaves half a seed.
    const std::string temp = std::string(argv[2]) + ".tmp";
    if (!writebmp(temp, image) || std::rename(temp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "mkseed: %s: %s\n", argv[2], std::strerror(errno));
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
