// SPDX-License-Identifier: MIT
// screenshot: runs life on a seed under a private X server and saves generation N as a PNG.
#include <errno.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <allegro.h>
#include <png.h>

#include "harness.h"
#include "lifemodel.h"

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: screenshot SEED.bmp OUTPUT.png [GENERATION]\n");
        return 2;
    }
    const int generations = argc == 4 ? std::atoi(argv[3]) : 300;

    // The seed's cells, as the program will load them, for the model that says when to shoot.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    set_color_conversion(COLORCONV_NONE);
    BITMAP *seed = load_bitmap(argv[1], nullptr);
    if (!seed || bitmap_color_depth(seed) != 8) {
        std::fprintf(stderr, "screenshot: %s: not a 1-, 4- or 8-bit BMP\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> cells;
    for (int y = 0; y < seed->h; y++)
        for (int x = 0; x < seed->w; x++)
            cells.push_back(uint8_t(getpixel(seed, x, y)));
    lifemodel model(seed->w, seed->h, cells);
    for (int g = 0; g < generations; g++)
        model.step();

    xserver server;
    tempdir dir;
    std::ifstream in(argv[1], std::ios::binary);
    std::ofstream(dir.path + "/life.bmp", std::ios::binary) << in.rdbuf();
    liferun run(dir.path, {server.display, true});
    if (server.display.empty() || run.waithold() != 'l') {
        std::fprintf(stderr, "screenshot: the program did not start\n");
        return 1;
    }
    run.go();
    for (int g = 0; g <= generations; g++) {
        if (run.waithold() != 'r') {
            std::fprintf(stderr, "screenshot: the program ended at generation %d\n", g);
            return 1;
        }
        if (g < generations)
            run.go();
    }

    std::vector<uint32_t> shot;
    const bool shown = eventually([&] {
        shot = server.screen();
        for (size_t i = 0; i < shot.size(); i++)
            if ((shot[i] == 0) != (model.board[i] == 0))
                return false;
        return !shot.empty();
    });
    run.release();
    server.press("Escape");
    run.wait();
    if (!shown) {
        std::fprintf(stderr, "screenshot: the screen never showed generation %d\n", generations);
        return 1;
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = boardwidth;
    image.height = boardheight;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb;
    for (uint32_t p : shot)
        rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    if (!png_image_write_to_file(&image, argv[2], 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "screenshot: %s: %s\n", argv[2], image.message);
        return 1;
    }
    return 0;
}
