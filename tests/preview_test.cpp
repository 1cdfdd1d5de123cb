// SPDX-License-Identifier: MIT
// lifeseed from the outside, on what a seed will do: the preview's frames against the rule's model
// and against life's own screen, the report, seeds read back and edited in place, dry runs, and
// the command lines that are refused.
#include <errno.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <allegro.h>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "bmpwrite.h"
#include "harness.h"
#include "lifemodel.h"
#include "tempdir.h"

namespace
{

struct result {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A GIF's frames, each composited over the last as a viewer shows them: 0 live (black), 15 dead,
// as life's values; with each frame's rectangle and delay.
struct gifframes {
    std::vector<std::vector<uint8_t>> boards;
    std::vector<GifImageDesc> rectangles;
    std::vector<int> delays;
    bool loops = false;
    int width = 0, height = 0;
    std::string error;
};

gifframes readgif(const std::string &path)
{
    gifframes g;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif || DGifSlurp(gif) == GIF_ERROR) {
        g.error = GifErrorString(gif ? gif->Error : error);
        if (gif)
            DGifCloseFile(gif, &error);
        return g;
    }
    g.width = gif->SWidth;
    g.height = gif->SHeight;
    std::vector<uint8_t> board(size_t(g.width) * g.height, 15);
    for (int i = 0; i < gif->ImageCount; i++) {
        const SavedImage &image = gif->SavedImages[i];
        const ColorMapObject *map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        for (int e = 0; e < image.ExtensionBlockCount; e++)
            if (image.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE &&
                image.ExtensionBlocks[e].ByteCount == 11 &&
                std::string(reinterpret_cast<char *>(image.ExtensionBlocks[e].Bytes), 11) ==
                    "NETSCAPE2.0")
                g.loops = true;
        const GifImageDesc &d = image.ImageDesc;
        for (int y = 0; y < d.Height; y++)
            for (int x = 0; x < d.Width; x++) {
                const GifColorType c = map->Colors[image.RasterBits[size_t(y) * d.Width + x]];
                board[size_t(d.Top + y) * g.width + size_t(d.Left + x)] =
                    c.Red == 0 && c.Green == 0 && c.Blue == 0 ? 0 : 15;
            }
        g.boards.push_back(board);
        g.rectangles.push_back(d);
        g.delays.push_back(control.DelayTime);
    }
    DGifCloseFile(gif, &error);
    return g;
}

// The seed that a BMP life reads holds: its pixels, index 0 live.
std::vector<uint8_t> seedcells(const std::string &path)
{
    std::vector<uint8_t> cells;
    BITMAP *b = load_bitmap(path.c_str(), nullptr);
    if (!b)
        return cells;
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            cells.push_back(getpixel(b, x, y) == 0 ? 0 : 15);
    destroy_bitmap(b);
    return cells;
}

// The box of the cells that differ between two boards: left, top, width, height.
std::vector<int> changedbox(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    int left = boardwidth, top = boardheight, right = -1, bottom = -1;
    for (int y = 0; y < boardheight; y++)
        for (int x = 0; x < boardwidth; x++)
            if (a[size_t(y) * boardwidth + x] != b[size_t(y) * boardwidth + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    if (right < 0)
        return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

class preview : public ::testing::Test
{
  protected:
    // The library reads the seeds back as life does.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
        set_color_depth(8);
        set_color_conversion(COLORCONV_TOTAL);
    }

    result run(const std::vector<std::string> &args, const std::string &after = "")
    {
        std::string command = "cd '" + dir.path + "' && '" LIFESEED_BINARY "'";
        for (const std::string &a : args)
            command += " '" + a + "'";
        command += " >stdout.txt 2>stderr.txt " + after;
        result r;
        const int status = std::system(command.c_str());
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(dir.path + "/stdout.txt");
        r.err = slurp(dir.path + "/stderr.txt");
        std::filesystem::remove(dir.path + "/stdout.txt");
        std::filesystem::remove(dir.path + "/stderr.txt");
        return r;
    }

    bool exists(const std::string &name)
    {
        return std::filesystem::exists(dir.path + "/" + name);
    }

    std::string file(const std::string &name)
    {
        return slurp(dir.path + "/" + name);
    }

    // A soup filling the board, as a plaintext pattern.
    std::string soup()
    {
        std::mt19937 random(5);
        std::string text;
        for (int y = 0; y < boardheight; y++) {
            for (int x = 0; x < boardwidth; x++)
                text += random() & 1 ? 'O' : '.';
            text += '\n';
        }
        return dir.write("soup.cells", text);
    }

    tempdir dir;
};

} // namespace

// Each frame is the board at that generation, as the rule's model steps the seed that lifeseed
// wrote beside it, and holds only the rectangle that changed; 2 centiseconds a frame, looping.
TEST_F(preview, FramesAreTheModelsGenerations)
{
    soup();
    const struct {
        std::vector<std::string> patterns;
        int generations;
    } cases[] = {
        {{"glider@300,220"}, 120},                   // into the edge, to a block
        {{"r-pentomino"}, 300},                      // its gliders against the edge
        {{"gosper-gun@4,4"}, 200},                   // firing into the edge
        {{"soup.cells@0,0"}, 120},                   // the whole board changing
        {{"pulsar@0,0", "glider@200,100:flip"}, 60}, // at the corner, and another way
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.patterns[0]);
        std::vector<std::string> args = {"-f", "-o", "seed.bmp", "--preview=p.gif",
                                         "--generations=" + std::to_string(c.generations)};
        args.insert(args.end(), c.patterns.begin(), c.patterns.end());
        const result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const gifframes g = readgif(dir.path + "/p.gif");
        ASSERT_EQ(g.error, "");
        EXPECT_EQ(g.width, boardwidth);
        EXPECT_EQ(g.height, boardheight);
        EXPECT_TRUE(g.loops);
        ASSERT_EQ(g.boards.size(), size_t(c.generations + 1));
        lifemodel model(boardwidth, boardheight, seedcells(dir.path + "/seed.bmp"));
        std::vector<uint8_t> last;
        for (int k = 0; k <= c.generations; k++) {
            ASSERT_EQ(g.boards[size_t(k)], model.board) << "frame " << k;
            EXPECT_EQ(g.delays[size_t(k)], 2);
            const GifImageDesc &d = g.rectangles[size_t(k)];
            const std::vector<int> box = k == 0 ? std::vector<int>{0, 0, boardwidth, boardheight}
                                                : changedbox(last, model.board);
            EXPECT_EQ((std::vector<int>{d.Left, d.Top, d.Width, d.Height}), box) << "frame " << k;
            last = model.board;
            model.step();
        }
    }
}

// Without --generations: each generation once until the board repeats one it has shown, at most
// 1,000 frames.
TEST_F(preview, ShowsEachGenerationOnceUntilTheBoardRepeats)
{
    const struct {
        const char *pattern;
        size_t frames;
    } cases[] = {
        {"glider@300,220", 0}, // counted below, from the model
        {"block", 1},          {"blinker", 2},
        {"pulsar", 3},         {"r-pentomino", 1000}, // settles at 1144
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        const result r = run({"-n", "--preview", "p.gif", c.pattern});
        ASSERT_EQ(r.status, 0) << r.err;
        const gifframes g = readgif(dir.path + "/p.gif");
        if (c.frames) {
            EXPECT_EQ(g.boards.size(), c.frames);
            continue;
        }
        // The glider's board repeats for the first time when the block it leaves is still.
        size_t first = 0;
        while (first + 1 < g.boards.size() && g.boards[first] != g.boards[first + 1])
            first++;
        EXPECT_EQ(first + 1, g.boards.size());
        EXPECT_LT(g.boards.size(), 1000u);
    }
    EXPECT_FALSE(exists("life.bmp"));
}

// One preview against the frames life itself shows of the same seed, paced a generation at a time.
TEST_F(preview, FramesAreWhatLifeShows)
{
    const result r = run(
        {"--preview=p.gif", "--generations=40", "r-pentomino", "glider@0,0", "blinker@317,100"});
    ASSERT_EQ(r.status, 0) << r.err;
    const gifframes g = readgif(dir.path + "/p.gif");
    ASSERT_EQ(g.boards.size(), 41u);
    xserver server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    liferun life(dir.path, {server.display, true});
    ASSERT_EQ(life.waithold(), 'l');
    life.go();
    ASSERT_EQ(life.waithold(), 'r');
    for (size_t k = 0; k < g.boards.size(); k++) {
        std::vector<uint32_t> want;
        for (const uint8_t v : g.boards[k])
            want.push_back(colourof(v));
        ASSERT_TRUE(eventually([&] { return server.screen() == want; }, std::chrono::seconds(5)))
            << "frame " << k;
        life.go();
        ASSERT_EQ(life.waithold(), 'r');
    }
    life.release();
    server.press("q");
    const int status = life.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(preview, ReportSaysWhenTheBoardSettlesAndWhatItLeaves)
{
    result r = run({"--report", "r-pentomino"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "life.bmp: 5 live cells on the 320 x 240 board\n"
                     "settles at generation 1144 into period 2, with 110 live cells, leaving:\n"
                     "    14  block\n"
                     "     4  beehive\n"
                     "     4  blinker\n"
                     "     1  boat\n"
                     "     1  loaf\n"
                     "     1  ship\n");
    r = run({"-n", "--report", "glider@300,220", "gosper-gun@4,4"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("seed: 41 live cells on the 320 x 240 board\nsettles at generation ", 0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("  cells held by the edge\n"), std::string::npos) << r.out;
    r = run({"-n", "--report", "diehard"});
    EXPECT_EQ(r.out, "seed: 7 live cells on the 320 x 240 board\ndies out at generation 130\n");
    // An empty board, from a seed of no live cell.
    bmpimage empty;
    empty.width = boardwidth, empty.height = boardheight, empty.bits = 4;
    empty.pixels.assign(size_t(boardwidth) * boardheight, dead);
    ASSERT_TRUE(writebmp(dir.path + "/empty.bmp", empty));
    r = run({"-o", "-", "--preview=p.gif", "empty.bmp"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = run({"-n", "--report", "empty.bmp"});
    EXPECT_EQ(r.out, "seed: 0 live cells on the 320 x 240 board\ndies out at generation 0\n");
    // Names of the collection for what it has; canonical apgcodes for the rest.
    r = run({"-n", "--report", "acorn"});
    EXPECT_NE(r.out.find("  xs8_69ic\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  beacon\n"), std::string::npos) << r.out;
}

// lifeseed reads its own seed back cell for cell, and writes it again byte for byte; the seed goes
// at 0, 0, where life shows it, and a smaller seed does too.
TEST_F(preview, SeedsReadBackAndWriteAgainByteForByte)
{
    ASSERT_EQ(run({"-o", "a.bmp", "r-pentomino", "glider@10,10", "gosper-gun@200,200"}).status, 0);
    ASSERT_EQ(run({"-o", "b.bmp", "a.bmp"}).status, 0);
    EXPECT_EQ(file("a.bmp"), file("b.bmp"));
    EXPECT_EQ(seedcells(dir.path + "/a.bmp"), seedcells(dir.path + "/b.bmp"));

    bmpimage small;
    small.width = 3, small.height = 2, small.bits = 8;
    small.pixels = {0, 15, 0, 15, 0, 7};
    ASSERT_TRUE(writebmp(dir.path + "/small.bmp", small));
    ASSERT_EQ(run({"-o", "c.bmp", "small.bmp"}).status, 0);
    const std::vector<uint8_t> cells = seedcells(dir.path + "/c.bmp");
    ASSERT_EQ(cells.size(), size_t(boardwidth) * boardheight);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 0), 3);
    EXPECT_EQ(cells[0], 0);
    EXPECT_EQ(cells[2], 0);
    EXPECT_EQ(cells[boardwidth + 1], 0);
    // Placed, it goes where it is told; turned, it is turned.
    ASSERT_EQ(run({"-f", "-o", "c.bmp", "small.bmp@10,20:flip_y"}).status, 0);
    const std::vector<uint8_t> moved = seedcells(dir.path + "/c.bmp");
    EXPECT_EQ(moved[size_t(21) * boardwidth + 10], 0);
    EXPECT_EQ(moved[size_t(21) * boardwidth + 12], 0);
    EXPECT_EQ(moved[size_t(20) * boardwidth + 11], 0);
    EXPECT_EQ(std::count(moved.begin(), moved.end(), 0), 3);
}

// :+N on a whole-board seed is the board at life's pass N; on a seed of another size it is refused.
TEST_F(preview, SeedsGoOnAsLifeStepsThem)
{
    ASSERT_EQ(run({"-o", "a.bmp", "glider@315,100", "r-pentomino"}).status, 0);
    ASSERT_EQ(run({"-o", "b.bmp", "a.bmp:+37"}).status, 0);
    lifemodel model(boardwidth, boardheight, seedcells(dir.path + "/a.bmp"));
    for (int g = 0; g < 37; g++)
        model.step();
    EXPECT_EQ(seedcells(dir.path + "/b.bmp"), model.board);
    bmpimage small;
    small.width = 3, small.height = 1, small.bits = 8;
    small.pixels = {0, 0, 0};
    ASSERT_TRUE(writebmp(dir.path + "/small.bmp", small));
    const result r = run({"-n", "small.bmp:+1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the whole 320 x 240 board, and this seed is 3 x 1"), std::string::npos)
        << r.err;
}

TEST_F(preview, BMPsOfEveryKindAndTheirNotes)
{
    // Larger than the board: refused, saying what life would do.
    bmpimage large;
    large.width = 321, large.height = 240, large.bits = 8;
    large.pixels.assign(size_t(321) * 240, 15);
    ASSERT_TRUE(writebmp(dir.path + "/large.bmp", large));
    result r = run({"-n", "large.bmp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lifeseed: large.bmp: a seed of 321 x 240 cells, larger than the 320 x 240 "
                     "board: life would show only its top-left 320 x 240 and use the rest as a "
                     "fixed border\n");
    // A palette that makes index 0 light: its light pixels are live, and a note says so; with a
    // picture modifier it is read by colour.
    bmpimage light;
    light.width = 2, light.height = 1, light.bits = 1;
    light.palette = {{255, 255, 255}, {0, 0, 0}};
    light.pixels = {0, 1};
    ASSERT_TRUE(writebmp(dir.path + "/light.bmp", light));
    r = run({"-o", "l.bmp", "light.bmp"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("light.bmp: its palette makes index 0 light"), std::string::npos) << r.err;
    std::vector<uint8_t> cells = seedcells(dir.path + "/l.bmp");
    EXPECT_EQ(cells[0], 0);
    EXPECT_EQ(cells[1], 15);
    r = run({"-f", "-o", "l.bmp", "light.bmp@0,0:threshold=50"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    cells = seedcells(dir.path + "/l.bmp");
    EXPECT_EQ(cells[0], 15);
    EXPECT_EQ(cells[1], 0);
    // What a paint program writes and life refuses: a picture, with a note; a hostile one refused
    // with the check's reason, which says why life ends at once.
    std::string v5(14 + 124, '\0');
    v5[0] = 'B', v5[1] = 'M', v5[10] = char(14 + 124), v5[14] = 124, v5[18] = 2, v5[22] = 1;
    v5[26] = 1, v5[28] = 32, v5[30] = 3;
    // Its masks: red 0xff0000, green 0xff00, blue 0xff, alpha 0xff000000.
    v5[56] = v5[59] = v5[62] = v5[69] = char(0xff);
    v5 += std::string("\0\0\0\xff\xff\xff\xff\xff", 8); // a black pixel, then a white one
    dir.write("v5.bmp", v5);
    r = run({"-o", "v.bmp", "v5.bmp@0,0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("life itself would not read this BMP"), std::string::npos) << r.err;
    cells = seedcells(dir.path + "/v.bmp");
    EXPECT_EQ(cells[0], 0);
    EXPECT_EQ(cells[1], 15);
    // Past the 64 MiB any input may hold: refused saying so, unread.
    dir.write("huge.bmp", "BM");
    std::filesystem::resize_file(dir.path + "/huge.bmp", (64 << 20) + 1);
    r = run({"-n", "huge.bmp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lifeseed: huge.bmp: larger than 64 MiB, too large for a picture\n");
    std::string cut = file("light.bmp");
    cut.resize(cut.size() - 1);
    dir.write("cut.bmp", cut);
    r = run({"-n", "cut.bmp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lifeseed: cut.bmp: a BMP that life refuses: it ends before its pixels do\n");
}

// Editing in place: the seed that is also an input is read whole, then replaced whole.
TEST_F(preview, EditsASeedInPlace)
{
    ASSERT_EQ(run({"r-pentomino"}).status, 0);
    const result r = run({"life.bmp", "glider@10,10"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(run({"-o", "both.bmp", "r-pentomino", "glider@10,10"}).status, 0);
    EXPECT_EQ(file("life.bmp"), file("both.bmp"));
    // An input of any other kind is refused as an output, whatever -f says.
    dir.write("g.rle", "x = 3, y = 1\n3o!\n");
    const result refused = run({"-f", "-o", "g.rle", "g.rle"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "lifeseed: cannot write g.rle: it is also an input, g.rle\n");
    EXPECT_EQ(file("g.rle"), "x = 3, y = 1\n3o!\n");
}

TEST_F(preview, DryRunWritesNoSeed)
{
    dir.write("life.bmp", "BM, an earlier seed");
    for (const char *option : {"-n", "--dry-run"}) {
        const result r = run({option, "r-pentomino", "glider@10,10"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(file("life.bmp"), "BM, an earlier seed");
    }
    // Everything is still drawn and checked.
    const result r = run({"-n", "glider@319,0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("does not fit"), std::string::npos) << r.err;
    // And the report and the preview are still made.
    const result made = run({"-n", "--report", "--preview=p.gif", "block"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out.rfind("seed: 4 live cells", 0), 0u) << made.out;
    EXPECT_TRUE(exists("p.gif"));
    EXPECT_EQ(file("life.bmp"), "BM, an earlier seed");
}

TEST_F(preview, UsageErrors)
{
    const std::vector<std::vector<std::string>> wrong = {
        {"--report", "-o", "-", "block"},
        {"--report", "--preview=-", "block"},
        {"-o", "-", "--preview=-", "block"},
        {"--generations=5", "block"},
        {"--preview=p.gif", "--generations=10001", "block"},
        {"--preview=p.gif", "--generations=-1", "block"},
        {"--preview=p.gif", "--generations=1x", "block"},
        {"--preview=", "block"},
        {"--preview=a.gif", "--preview=b.gif", "block"},
        {"--dry-run=1", "block"},
        {"--report=1", "block"},
        {"--preview"},
    };
    for (const auto &args : wrong) {
        const result r = run(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1] << ": " << r.err;
        EXPECT_NE(r.err.find("; try lifeseed --help\n"), std::string::npos) << r.err;
        EXPECT_FALSE(exists("life.bmp"));
        EXPECT_FALSE(exists("p.gif"));
    }
}

TEST_F(preview, OutputRules)
{
    // Written whole, replacing an empty file or a GIF; anything else only with -f.
    dir.write("empty.gif", "");
    EXPECT_EQ(run({"-n", "--preview=empty.gif", "block"}).status, 0);
    EXPECT_EQ(run({"-n", "--preview=empty.gif", "blinker"}).status, 0);
    dir.write("notes", "notes");
    result r = run({"-n", "--preview=notes", "block"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lifeseed: cannot write the preview notes: it is not a GIF; -f (--force) "
                     "replaces it\n");
    EXPECT_EQ(file("notes"), "notes");
    EXPECT_EQ(run({"-n", "-f", "--preview=notes", "block"}).status, 0);
    EXPECT_EQ(file("notes").compare(0, 6, "GIF89a"), 0);
    // Not the seed's output, not an input, not another format's name.
    r = run({"-o", "seed", "--preview=seed", "block"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lifeseed: cannot write the preview seed: it is also the seed's output\n");
    ASSERT_EQ(run({"-n", "--preview=in.gif", "block"}).status, 0);
    r = run({"-n", "--preview=in.gif", "in.gif:fit"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lifeseed: cannot write the preview in.gif: it is also an input, in.gif\n");
    for (const char *name : {"p.png", "p.BMP", "p.jpg", "p.webp", "p.rle"}) {
        r = run({"-n", std::string("--preview=") + name, "block"});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find("its name ends as another format's does"), std::string::npos);
        EXPECT_FALSE(exists(name));
    }
    // To standard output, when that is not a terminal.
    r = run({"-n", "--preview=-", "blinker"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.compare(0, 6, "GIF89a"), 0);
    dir.write("out.gif", r.out);
    EXPECT_EQ(readgif(dir.path + "/out.gif").boards.size(), 2u);
    // A preview that cannot be written fails, saying why.
    r = run({"-n", "--preview=-", "blinker"}, ">/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lifeseed: cannot write the preview to standard output: No space left on "
                     "device\n");
    // The preview is written before the seed, so one that fails leaves the seed as it was.
    ASSERT_EQ(run({"-o", "kept.bmp", "block"}).status, 0);
    const std::string kept = file("kept.bmp");
    r = run({"-o", "kept.bmp", "--preview=-", "glider"}, ">/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(file("kept.bmp"), kept);
}
