// SPDX-License-Identifier: MIT
// The seed check against crafted files, and what the reader and the program make of them.
//
// What the check lets through, the library's reader loads in full and (under valgrind) within
// its memory; what it refuses, the program treats as a seed it cannot load.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <allegro.h>
#include <gtest/gtest.h>

#include "bmpcraft.h"
#include "harness.h"
#include "seedcheck.h"
#include "seedfile.h"
#include "seedload.h"

namespace
{

struct row {
    std::string name;
    std::string data;
    bool accepted;
};

std::string picture(const bmpfields &f)
{
    return craftbmp(f, filled(f, 0x0f));
}

std::string rle8(const std::string &stream, int64_t width = 8, int64_t height = 4)
{
    return craftbmp({40, width, height, 8, 1}, stream);
}

std::string rle4(const std::string &stream, int64_t width = 8, int64_t height = 4)
{
    return craftbmp({40, width, height, 4, 2}, stream);
}

const unsigned char *bytesof(const std::string &data)
{
    return reinterpret_cast<const unsigned char *>(data.data());
}

std::vector<row> table()
{
    const std::string pixels = filled({40, 8, 4, 8}, 0x0f);
    std::vector<row> rows = {
        // Every kind the reader handles soundly.
        {"windows 1-bit", picture({40, 13, 5, 1}), true},
        {"windows 4-bit", picture({40, 13, 5, 4}), true},
        {"windows 8-bit", picture({40, 13, 5, 8}), true},
        {"windows 16-bit", picture({40, 13, 5, 16}), true},
        {"windows 24-bit", picture({40, 13, 5, 24}), true},
        {"windows 32-bit", picture({40, 13, 5, 32}), true},
        {"os2 1-bit", picture({12, 13, 5, 1}), true},
        {"os2 4-bit", picture({12, 13, 5, 4}), true},
        {"os2 8-bit", picture({12, 13, 5, 8}), true},
        {"os2 24-bit", picture({12, 13, 5, 24}), true},
        {"rle8", rle8(soundrle8()), true},
        {"rle4", rle4(soundrle4()), true},

        // Sides: at and past the cap, none, negative, and so large that int sizes overflow.
        {"width 16384", picture({40, 16384, 1, 1}), true},
        {"width 16385", picture({40, 16385, 1, 1}), false},
        {"height 16384", picture({40, 1, 16384, 1}), true},
        {"height 16385", picture({40, 1, 16385, 1}), false},
        {"os2 width 16384", picture({12, 16384, 1, 1}), true},
        {"os2 width 16385", picture({12, 16385, 1, 1}), false},
        {"os2 height 16385", picture({12, 1, 16385, 1}), false},
        {"rle8 16384 x 16384, ended at once", rle8(bytes({0, 1}), 16384, 16384), true},
        {"65536 x 65536", rle8(bytes({0, 1}), 65536, 65536), false},
        {"width 0", craftbmp({40, 0, 4, 8}, ""), false},
        {"height 0", craftbmp({40, 8, 0, 8}, ""), false},
        {"0 x 0", craftbmp({40, 0, 0, 8}, ""), false},
        {"negative height, top-down rows", craftbmp({40, 8, -4, 8}, filled({40, 8, 4, 8}, 0)),
         false},
        {"negative width", craftbmp({40, -8, 4, 8}, filled({40, 8, 4, 8}, 0)), false},

        // The pixel offset, from which the reader takes the palette's length.
        {"offset at the header end", picture({40, 8, 4, 8, 0, 0, 54}), true},
        {"offset one byte short of the header end", craftbmp({40, 8, 4, 8, 0, 0, 53}, pixels),
         false},
        {"os2 offset at the header end", picture({12, 8, 4, 8, 0, 0, 26}), true},
        {"os2 offset one byte short", craftbmp({12, 8, 4, 8, 0, 0, 25}, pixels), false},
        {"offset 0", craftbmp({40, 8, 4, 8, 0, 0, 0}, pixels), false},
        {"palette gap not pixels entries",
         craftbmp({40, 8, 4, 8, 0, 0, 55}, std::string(1, '\0') + pixels), false},
        {"os2 palette gap not pixels entries",
         craftbmp({12, 8, 4, 8, 0, 0, 28}, std::string(2, '\0') + pixels), false},
        {"256 palette entries", picture({40, 8, 4, 8, 0, 256}), true},
        {"257 palette entries", picture({40, 8, 4, 8, 0, 257}), false},
        {"offset past the end of the file", craftbmp({40, 8, 4, 8, 0, 0, 1 << 20}, pixels), false},

        // Files too short for their headers or their pixels.
        {"empty", "", false},
        {"only the magic", "BM", false},
        {"info header cut short", picture({40, 8, 4, 8}).substr(0, 40), false},
        {"not BM", "MB" + picture({40, 8, 4, 8}).substr(2), false},
        {"one byte short of the pixels", picture({40, 8, 4, 8}).substr(0, 54 + 1024 + 32 - 1),
         false},
        {"24-bit row padding missing", picture({40, 3, 2, 24}).substr(0, 54 + 24 - 1), false},
        {"1-bit, one byte short", picture({40, 13, 5, 1}).substr(0, 54 + 8 + 20 - 1), false},

        // Info headers, depths and compressions the reader does not handle soundly.
        {"version 4 info header", picture({108, 8, 4, 8}), false},
        {"info header size 0", picture({0, 8, 4, 8}), false},
        {"bit count 0", craftbmp({40, 8, 4, 0}, pixels), false},
        {"bit count 2", craftbmp({40, 8, 4, 2}, pixels), false},
        {"bit count 7", craftbmp({40, 8, 4, 7}, pixels), false},
        {"os2 16-bit", picture({12, 8, 4, 16}), false},
        {"16-bit bit fields",
         craftbmp({40, 8, 4, 16, 3},
                  bytes({0, 0x7c, 0, 0, 0xe0, 3, 0, 0, 0x1f, 0, 0, 0}) + filled({40, 8, 4, 16}, 0)),
         false},
        {"32-bit bit fields",
         craftbmp({40, 8, 4, 32, 3},
                  bytes({0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0}) + filled({40, 8, 4, 32}, 0)),
         false},
        {"rle8 at 4 bits", rle4(soundrle8()).replace(30, 1, "\1"), false},
        {"rle4 at 8 bits", rle8(soundrle4()).replace(30, 1, "\2"), false},
        {"24-bit rle8", craftbmp({40, 8, 4, 24, 1}, soundrle8()), false},
        {"compression 4", craftbmp({40, 8, 4, 8, 4}, pixels), false},

        // RLE streams, walked as the decoder walks them from the bottom row.
        {"rle8 run to the row end", rle8(bytes({8, 1, 0, 1})), true},
        {"rle8 run one past the row end", rle8(bytes({9, 1, 0, 1})), false},
        {"rle8 runs that add up past the row end", rle8(bytes({5, 1, 4, 1, 0, 1})), false},
        {"rle8 literal to the row end", rle8(bytes({0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1})), true},
        {"rle8 literal one past the row end",
         rle8(bytes({0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1})), false},
        {"rle8 delta to the last row", rle8(bytes({0, 2, 0, 3, 8, 1, 0, 1})), true},
        {"rle8 delta one past the last row", rle8(bytes({0, 2, 0, 4, 0, 1})), false},
        {"rle8 delta to the row end", rle8(bytes({0, 2, 8, 0, 0, 1})), true},
        {"rle8 delta one past the row end", rle8(bytes({0, 2, 9, 0, 0, 1})), false},
        {"rle8 ends of line past the last row", rle8(bytes({1, 1, 0, 0, 0, 0, 0, 0, 0, 0})), true},
        {"rle8 stream cut short", rle8(bytes({2, 1, 0, 0})), false},
        {"rle8 literal cut short", rle8(bytes({0, 5, 1, 2})), false},
        {"rle8 literal missing its padding", rle8(bytes({0, 3, 1, 2, 3, 0, 1})), false},
        {"rle8 delta cut short", rle8(bytes({0, 2, 1})), false},
        {"rle8 stream empty", rle8(""), false},
        {"rle4 run to the row end", rle4(bytes({8, 0x12, 0, 1})), true},
        {"rle4 run one past the row end", rle4(bytes({9, 0x12, 0, 1})), false},
        {"rle4 literal of 5 in 4 bytes", rle4(bytes({0, 5, 0x12, 0x34, 0x50, 0, 0, 1})), true},
        {"rle4 literal of 5 in 3 bytes", rle4(bytes({0, 5, 0x12, 0x34, 0x50, 0, 1})), false},
        {"rle4 literal one past the row end",
         rle4(bytes({0, 9, 0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 1})), false},
        {"rle4 delta one past the last row", rle4(bytes({0, 2, 0, 4, 0, 1})), false},
    };
    return rows;
}

class bmpsafecheck : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
        set_color_depth(8); // as in the program's screen mode
        set_color_conversion(COLORCONV_TOTAL);
    }

    tempdir dir;
};

TEST_F(bmpsafecheck, CraftedFilesGetTheirVerdict)
{
    for (const row &r : table()) {
        SCOPED_TRACE(r.name);
        const std::string why = seedrefusal(bytesof(r.data), r.data.size());
        EXPECT_EQ(why.empty(), r.accepted) << why;
        // A file of the same bytes gets the same verdict.
        EXPECT_EQ(seedfilerefusal(dir.write("seed.bmp", r.data)), why);
    }
}

// Each refusal says why, in the words that lifeseed will print.
TEST_F(bmpsafecheck, RefusalsSayWhy)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"MB" + picture({40, 8, 4, 8}).substr(2), "not a BMP file"},
        {picture({108, 8, 4, 8}), "an info header of neither 40 (Windows) nor 12 (OS/2) bytes"},
        {picture({40, 8, 4, 8}).substr(0, 40), "cut short in its headers"},
        {picture({40, 16385, 1, 1}), "a side not from 1 to 16384 pixels"},
        {craftbmp({40, 8, 4, 8, 0, 0, 53}, filled({40, 8, 4, 8}, 0x0f)),
         "its pixels' offset is outside the file"},
        {picture({40, 8, 4, 8, 0, 257}), "its palette is not of 0 to 256 whole entries"},
        {picture({40, 8, 4, 8}).substr(0, 54 + 1024 + 32 - 1), "it ends before its pixels do"},
        {rle8(bytes({9, 1, 0, 1})), "its RLE stream writes outside its picture"},
        {rle8(bytes({2, 1, 0, 0})), "its RLE stream ends before its picture does"},
        {craftbmp({40, 8, 4, 8, 4}, filled({40, 8, 4, 8}, 0x0f)),
         "a depth and compression that the reader does not decode soundly"},
    };
    for (const auto &[data, why] : cases)
        EXPECT_EQ(seedrefusal(bytesof(data), data.size()), why);
}

// Whatever the check lets through, the reader loads at the size its header gives.
TEST_F(bmpsafecheck, AcceptedFilesLoadWhole)
{
    for (const row &r : table()) {
        if (!r.accepted || r.name.find("16384 x 16384") != std::string::npos)
            continue;
        SCOPED_TRACE(r.name);
        BITMAP *b = loadseed(bytesof(r.data), r.data.size());
        ASSERT_TRUE(b);
        const bool os2 = r.data[14] == 12;
        auto field = [&](int at, int n) {
            int v = 0;
            for (int i = n - 1; i >= 0; i--)
                v = v << 8 | uint8_t(r.data[at + i]);
            return v;
        };
        EXPECT_EQ(b->w, os2 ? field(18, 2) : field(18, 4));
        EXPECT_EQ(b->h, os2 ? field(20, 2) : field(22, 4));
        EXPECT_EQ(bitmap_color_depth(b), 8);
        destroy_bitmap(b);
    }
}

// The walk's reading of runs, literals, padding and deltas is the decoder's own.
TEST_F(bmpsafecheck, RleStreamsDecodeToTheirPixels)
{
    for (bool four : {false, true}) {
        SCOPED_TRACE(four ? "rle4" : "rle8");
        const std::string data = four ? rle4(soundrle4()) : rle8(soundrle8());
        ASSERT_EQ(seedrefusal(bytesof(data), data.size()), "");
        BITMAP *b = loadseed(bytesof(data), data.size());
        ASSERT_TRUE(b);
        std::string got;
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++)
                got += char(getpixel(b, x, y));
        EXPECT_EQ(got, soundrlepixels(four));
        destroy_bitmap(b);
    }
}

TEST_F(bmpsafecheck, WhatIsNotAFileIsRefused)
{
    EXPECT_EQ(seedfilerefusal(dir.path + "/missing.bmp"), "No such file or directory");
    EXPECT_EQ(seedfilerefusal(dir.path), "not a regular file");
    EXPECT_EQ(seedfilerefusal("/dev/zero"), "not a regular file");
    // A FIFO with no writer: refused at once, not waited on (the alarm ends the test if it hangs).
    const std::string fifo = dir.path + "/fifo.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    alarm(10);
    EXPECT_EQ(seedfilerefusal(fifo), "not a regular file");
    alarm(0);
}

// A file larger than any seed is refused unread (a sparse one, so that it takes no room), and
// one of the largest size is read whole.
TEST_F(bmpsafecheck, FilesPastTheLargestSeedAreRefusedUnread)
{
    const std::string path = dir.write("large.bmp", picture({40, 8, 4, 8}));
    ASSERT_EQ(truncate(path.c_str(), off_t(seedmaxbytes) + 1), 0);
    std::vector<unsigned char> bytes;
    EXPECT_EQ(readseed(path.c_str(), bytes), "larger than any seed");
    EXPECT_TRUE(bytes.empty());
    const std::string small = dir.write("small.bmp", picture({40, 8, 4, 8}));
    EXPECT_EQ(readseed(small.c_str(), bytes), "");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), picture({40, 8, 4, 8}));
}

// valgrind, unlike a sanitiser on our code alone, sees the library's own reads and writes.
TEST_F(bmpsafecheck, AcceptedFilesReadCleanlyUnderValgrind)
{
    int accepted = 0;
    for (const row &r : table())
        if (r.accepted)
            dir.write("accepted-" + std::to_string(accepted++) + ".bmp", r.data);
    const std::string command =
        std::string(VALGRIND) + " -q --error-exitcode=99 " + BMPREPLAY + " " + dir.path + " 2>&1";
    FILE *p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    const std::string count = std::to_string(accepted);
    EXPECT_NE(out.find(count + " files, " + count + " accepted and read, 0 of them"),
              std::string::npos)
        << out;
}

// The program makes the check: a refused seed ends the run with 1 and no message, where without
// the check many of these would crash it, corrupt its memory, or start a run on a broken board.
TEST_F(bmpsafecheck, TheProgramEndsWithOneOnEveryRefusedFile)
{
    xserver server;
    ASSERT_FALSE(server.display.empty());
    for (const row &r : table()) {
        if (r.accepted)
            continue;
        SCOPED_TRACE(r.name);
        dir.write("life.bmp", r.data);
        liferun run(dir.path, {server.display, false});
        const int status = run.wait(std::chrono::seconds(10));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
        EXPECT_EQ(run.errors(), "");
    }
}

} // namespace
