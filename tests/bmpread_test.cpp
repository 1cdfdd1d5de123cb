// SPDX-License-Identifier: MIT
// lifeseed's BMP reader: every seed that life's check accepts read as life reads it, the deeper
// ones and those paint programs write read as pictures, and the rest refused with the check's
// reason.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bmpcraft.h"
#include "bmpwrite.h"
#include "patterncheck.h"
#include "pictures.h"
#include "seedcheck.h"

namespace
{

pictureoptions modified()
{
    pictureoptions o;
    o.given = true;
    return o;
}

std::vector<uint8_t> cellsof(const pattern &p)
{
    return p.cells;
}

} // namespace

TEST(bmp, SeedsOfEveryKindLifeReadsAreReadAsItReadsThem)
{
    for (const int bits : {1, 4, 8})
        for (const bool os2 : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (os2 ? " bits, OS/2" : " bits"));
            bmpimage b;
            b.width = 13, b.height = 5, b.bits = bits, b.os2 = os2;
            std::vector<uint8_t> live;
            for (int i = 0; i < 65; i++) {
                b.pixels.push_back(uint8_t(i * 7 % (1 << bits)));
                live.push_back(b.pixels.back() == 0);
            }
            const std::string bytes = encodebmp(b);
            ASSERT_EQ(
                seedrefusal(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()),
                "");
            const pattern p = parsebmp(bytes, "seed.bmp", pictureoptions());
            EXPECT_TRUE(p.seed);
            EXPECT_EQ(p.width, 13);
            EXPECT_EQ(p.height, 5);
            EXPECT_EQ(p.cells, live);
        }
    // RLE: the pixels the stream never reaches are index 0 for life's reader, so live.
    for (const bool rle4 : {false, true}) {
        SCOPED_TRACE(rle4 ? "RLE4" : "RLE8");
        const std::string bytes = rle4 ? craftbmp({40, 8, 4, 4, 2}, soundrle4())
                                       : craftbmp({40, 8, 4, 8, 1}, soundrle8());
        std::vector<uint8_t> live;
        for (const char v : soundrlepixels(rle4))
            live.push_back(v == 0);
        const pattern p = parsebmp(bytes, "rle.bmp", pictureoptions());
        EXPECT_TRUE(p.seed);
        EXPECT_EQ(p.cells, live);
    }
}

// 16, 24 and 32 bits hold no live cell for life: they are pictures, by luminance; so is an
// indexed seed with a picture modifier, by its palette's colours.
TEST(bmp, DeepSeedsAndModifiedOnesArePictures)
{
    for (const bmpfields f : {bmpfields{40, 8, 4, 16}, bmpfields{40, 8, 4, 24},
                              bmpfields{40, 8, 4, 32}, bmpfields{12, 8, 4, 24}})
        for (const uint8_t v : {0x00, 0xff}) {
            SCOPED_TRACE(std::to_string(f.bits) + " bits, " + std::to_string(v));
            const pattern p = parsebmp(craftbmp(f, filled(f, v)), "deep.bmp", pictureoptions());
            EXPECT_FALSE(p.seed);
            EXPECT_EQ(p.cells, std::vector<uint8_t>(32, v == 0)); // black live, white dead
        }
    // craftbmp's palette is grey, index i of level 255 - i: index 0 is white.
    const bmpfields f{40, 8, 4, 8};
    EXPECT_EQ(cellsof(parsebmp(craftbmp(f, filled(f, 0x00)), "i.bmp", pictureoptions())),
              std::vector<uint8_t>(32, 1));
    EXPECT_EQ(cellsof(parsebmp(craftbmp(f, filled(f, 0x00)), "i.bmp", modified())),
              std::vector<uint8_t>(32, 0));
    EXPECT_EQ(cellsof(parsebmp(craftbmp(f, filled(f, 0xf0)), "i.bmp", modified())),
              std::vector<uint8_t>(32, 1));
}

// What paint programs write and life refuses: longer headers, bit fields, top-down rows.
TEST(bmp, WhatPaintProgramsWriteIsReadAsAPicture)
{
    const bmpfields v4{108, 8, 4, 8};
    std::string data = craftbmp(v4, filled(v4, 0xf0)); // dark grey
    ASSERT_NE(seedrefusal(reinterpret_cast<const unsigned char *>(data.data()), data.size()), "");
    pattern p = parsebmp(data, "v4.bmp", pictureoptions());
    EXPECT_FALSE(p.seed);
    EXPECT_EQ(p.cells, std::vector<uint8_t>(32, 1));

    // Top-down rows: the first row in the file is the top one.
    std::string rows = filled({40, 8, 1, 8}, 0xff) + filled({40, 8, 3, 8}, 0x00);
    p = parsebmp(craftbmp({40, 8, -4, 8}, rows), "top.bmp", pictureoptions());
    std::vector<uint8_t> top(32, 0);
    std::fill(top.begin(), top.begin() + 8, 1);
    EXPECT_EQ(p.cells, top);

    // 16-bit bit fields of 5, 6 and 5 bits: 0xffff is white, 0x001f blue (dark), 0x07e0 green.
    const std::string masks = bytes({0, 0xf8, 0, 0, 0xe0, 7, 0, 0, 0x1f, 0, 0, 0});
    std::string pixels;
    for (int i = 0; i < 4; i++)
        pixels += bytes({0xff, 0xff, 0x1f, 0, 0xe0, 0x07, 0xff, 0xff});
    p = parsebmp(craftbmp({40, 4, 4, 16, 3, 0, 66}, masks + pixels), "fields.bmp",
                 pictureoptions());
    EXPECT_EQ(p.cells, std::vector<uint8_t>({0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}));
}

// Everything else that life's check refuses is refused, saying the check's reason.
TEST(bmp, WhatLifeRefusesIsRefusedWithTheChecksReason)
{
    const std::string pixels = filled({40, 8, 4, 8}, 0x0f);
    const std::string picture = craftbmp({40, 8, 4, 8}, pixels);
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {"cut short", picture.substr(0, picture.size() - 1)},
        {"info header cut short", picture.substr(0, 40)},
        {"not BM", "MB" + picture.substr(2)},
        {"width 16385", craftbmp({40, 16385, 1, 1}, filled({40, 16385, 1, 1}, 0))},
        {"bit count 7", craftbmp({40, 8, 4, 7}, pixels)},
        {"compression 4", craftbmp({40, 8, 4, 8, 4}, pixels)},
        {"offset 0", craftbmp({40, 8, 4, 8, 0, 0, 0}, pixels)},
        {"257 palette entries", craftbmp({40, 8, 4, 8, 0, 257}, pixels)},
        {"rle8 run past the row end", craftbmp({40, 8, 4, 8, 1}, bytes({9, 1, 0, 1}))},
        {"rle8 cut short", craftbmp({40, 8, 4, 8, 1}, bytes({2, 1, 0, 0}))},
        {"rle8 delta past the last row", craftbmp({40, 8, 4, 8, 1}, bytes({0, 2, 0, 4, 0, 1}))},
        {"os2 16-bit", craftbmp({12, 8, 4, 16}, filled({12, 8, 4, 16}, 0))},
        {"65536 x 65536", craftbmp({40, 65536, 65536, 8, 1}, bytes({0, 1}))},
    };
    for (const auto &entry : hostile) {
        // Named, not bound: a lambda may not capture a structured binding in C++17.
        const std::string &what = entry.first, &data = entry.second;
        const std::string why =
            seedrefusal(reinterpret_cast<const unsigned char *>(data.data()), data.size());
        ASSERT_NE(why, "") << what;
        EXPECT_EQ(failure([&] { return parsebmp(data, "x.bmp", pictureoptions()); }),
                  "x.bmp: a BMP that life refuses: " + why)
            << what;
        EXPECT_EQ(failure([&] { return parsebmp(data, "x.bmp", modified()); }),
                  "x.bmp: a BMP that life refuses: " + why)
            << what;
    }
    // A longer header cut short is refused for what it lacks.
    const std::string v5 = craftbmp({124, 8, 4, 32, 3}, filled({124, 8, 4, 32}, 0));
    EXPECT_EQ(failure([&] { return parsebmp(v5.substr(0, 100), "v5.bmp", pictureoptions()); }),
              "v5.bmp: a BMP that life refuses: cut short in its headers");
    EXPECT_EQ(failure([&] { return parsebmp(v5.substr(0, v5.size() - 1), "v5.bmp", modified()); }),
              "v5.bmp: a BMP that life refuses: it ends before its pixels do");
}
