// SPDX-License-Identifier: MIT
// The built lifeseed from the outside: the seeds it writes, and how it fails.
//
// Its seeds are read back by the library's own reader and by ImageMagick; its failures say why
// and leave any earlier output as it was.
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <allegro.h>
#include <gtest/gtest.h>
#include <png.h>

#include "bmpsafe.h"
#include "tempdir.h"

namespace
{

struct result {
    int status = -1; // exit status; -1 when it did not exit
    std::string out, err;
};

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class lifeseed : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
        set_color_depth(8);
        set_color_conversion(COLORCONV_TOTAL);
    }

    void SetUp() override
    {
        write("glider.rle", "#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n");
        write("block.cells", "!Name: Block\nOO\nOO\n");
        write("gap.cells", "....\n");
        write("bad.rle", "x = 3, y = 1\nb2x!\n");
        write("highlife.rle", "x = 1, y = 1, rule = B36/S23\no!\n");
        write("notes.txt", "nothing to see\n");
        // A 3 x 2 picture: black, white, dark grey; white, black, transparent black.
        const uint8_t rgba[] = {0,   0,   0,   255, 255, 255, 255, 255, 60, 60, 60, 255,
                                255, 255, 255, 255, 0,   0,   0,   255, 0,  0,  0,  0};
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 3;
        image.height = 2;
        image.format = PNG_FORMAT_RGBA;
        ASSERT_TRUE(
            png_image_write_to_file(&image, (dir.path + "/dots.png").c_str(), 0, rgba, 0, nullptr));
    }

    void write(const std::string &name, const std::string &text)
    {
        std::ofstream(dir.path + "/" + name, std::ios::binary) << text;
    }

    // Runs lifeseed in the test's folder with these arguments, each quoted for the shell.
    result run(const std::vector<std::string> &args)
    {
        std::string command = "cd '" + dir.path + "' && '" LIFESEED_BINARY "'";
        for (const std::string &a : args)
            command += " '" + a + "'";
        command += " >stdout.txt 2>stderr.txt";
        result r;
        const int status = std::system(command.c_str());
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(dir.path + "/stdout.txt");
        r.err = slurp(dir.path + "/stderr.txt");
        std::filesystem::remove(dir.path + "/stdout.txt");
        std::filesystem::remove(dir.path + "/stderr.txt");
        return r;
    }

    std::set<std::string> listing()
    {
        std::set<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir.path))
            names.insert(e.path().filename().string());
        return names;
    }

    tempdir dir;
};

// Every cell where it belongs, as the library's reader sees the file: the glider placed, the block
// centred, the picture's dark pixels live, and dead cells of a later pattern erasing nothing.
TEST_F(lifeseed, SeedsReadBackCellForCell)
{
    const result r = run({"-o", "out.bmp", "glider.rle@10,20", "block.cells", "dots.png@300,200",
                          "gap.cells@10,20"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string path = dir.path + "/out.bmp";
    EXPECT_TRUE(bmpsafe(path.c_str()));

    std::vector<uint8_t> want(320 * 240, 15);
    const std::pair<int, int> live[] = {
        {11, 20},   {12, 21},   {10, 22},   {11, 22},   {12, 22}, // glider at 10,20
        {159, 119}, {160, 119}, {159, 120}, {160, 120},           // block, centred
        {300, 200}, {302, 200}, {301, 201},                       // dots at 300,200
    };
    for (auto [x, y] : live)
        want[size_t(y) * 320 + x] = 0;

    PALETTE pal;
    BITMAP *b = load_bitmap(path.c_str(), pal);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->w, 320);
    ASSERT_EQ(b->h, 240);
    int wrong = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (getpixel(b, x, y) != want[size_t(y) * 320 + x] && wrong++ < 5)
                ADD_FAILURE() << "cell " << x << "," << y << " is " << getpixel(b, x, y);
    destroy_bitmap(b);
    EXPECT_EQ(wrong, 0);
    // An image viewer shows it as life does: 0 black, 15 white (the reader's 6-bit palette).
    EXPECT_EQ((std::vector<int>{pal[0].r, pal[0].g, pal[0].b}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ((std::vector<int>{pal[15].r, pal[15].g, pal[15].b}), (std::vector<int>{63, 63, 63}));
}

TEST_F(lifeseed, ImageMagickSeesA320x240PictureOf16Colours)
{
    ASSERT_EQ(run({"glider.rle"}).status, 0);
    FILE *p = popen(("'" IDENTIFY "' '" + dir.path + "/life.bmp' 2>&1").c_str(), "r");
    ASSERT_TRUE(p);
    char line[512] = "";
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    EXPECT_EQ(pclose(p), 0) << line;
    ASSERT_TRUE(read);
    const std::string text = line;
    EXPECT_NE(text.find(" BMP3 320x240 "), std::string::npos) << text;
    EXPECT_NE(text.find(" 16c "), std::string::npos) << text;
}

// Where a run fails: what it says, its status, and that an earlier seed and the folder stay as they
// were.
TEST_F(lifeseed, FailuresSayWhyAndLeaveTheOutputAlone)
{
    struct failure {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const failure cases[] = {
        {{"glider.rle@1,x"}, 1, "glider.rle@1,x: bad place \"@1,x\"; expected @X,Y"},
        {{"glider.rle@10"}, 1, "bad place \"@10\""},
        {{"glider.rle@1,2,3"}, 1, "bad place \"@1,2,3\""},
        {{"glider.rle@318,0"},
         1,
         "glider.rle@318,0: does not fit: its 3 x 3 cells at column 318, "
         "row 0 are 1 column off the right edge of the 320 x 240 board"},
        {{"glider.rle@-2,238"}, 1, "2 columns off the left edge and 1 row off the bottom edge"},
        {{"bad.rle"}, 1, "bad.rle:2:3: unexpected 'x'; expected a run count, 'b', 'o', '$' or '!'"},
        {{"highlife.rle"},
         1,
         "highlife.rle:1:22: rule \"B36/S23\": this display runs only Conway's rule"},
        {{"notes.txt"}, 1, "notes.txt: not an RLE or plaintext Life pattern, nor a PNG picture"},
        {{"missing.rle"}, 1, "missing.rle: No such file or directory"},
        {{"glider.rle", "bad.rle"}, 1, "bad.rle:2:3:"},
        {{"--frobnicate", "glider.rle"}, 2, "unknown option --frobnicate"},
        {{"-o"}, 2, "-o needs a file name"},
        {{}, 2, "no pattern given"},
    };
    for (const failure &c : cases) {
        std::string trace;
        for (const std::string &a : c.args)
            trace += a + " ";
        SCOPED_TRACE(trace);
        write("life.bmp", "an earlier seed");
        const std::set<std::string> before = listing();
        const result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.rfind("lifeseed: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(slurp(dir.path + "/life.bmp"), "an earlier seed");
        EXPECT_EQ(listing(), before); // and no temporary file left behind
    }

    const result r = run({"-o", "no/such/folder/seed.bmp", "glider.rle"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lifeseed: cannot write no/such/folder/seed.bmp: No such file or directory\n");
}

TEST_F(lifeseed, WritesLifeBmpUnlessToldOtherwise)
{
    ASSERT_EQ(run({"glider.rle"}).status, 0);
    EXPECT_TRUE(bmpsafe((dir.path + "/life.bmp").c_str()));
    EXPECT_EQ(listing(),
              (std::set<std::string>{"bad.rle", "block.cells", "dots.png", "gap.cells",
                                     "glider.rle", "highlife.rle", "life.bmp", "notes.txt"}));
    // A file whose own name holds '@' is taken whole; '--' ends the options.
    write("glider@home.rle", "x = 3, y = 1\n3o!\n");
    EXPECT_EQ(run({"-o", "at.bmp", "glider@home.rle"}).status, 0);
    write("-dash.cells", "O\n");
    EXPECT_EQ(run({"-o", "dash.bmp", "--", "-dash.cells"}).status, 0);
}

TEST_F(lifeseed, HelpAndVersion)
{
    const result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: lifeseed [-o FILE] PATTERN[@X,Y]...\n", 0), 0u) << help.out;
    const result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lifeseed " LIFE_VERSION "\n");

    // Help or version that cannot be written is a failure, not a silent success.
    for (const std::string option : {"--help", "--version"}) {
        const std::string err = dir.path + "/stderr.txt";
        const int status = std::system(
            ("'" LIFESEED_BINARY "' " + option + " >/dev/full 2>'" + err + "'").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << option << ": " << status;
        EXPECT_EQ(slurp(err),
                  "lifeseed: cannot write to standard output: No space left on device\n")
            << option;
    }
}

} // namespace
