// SPDX-License-Identifier: MIT
// The built lifeseed from the outside: the seeds it writes, and how it fails.
//
// Its seeds are read back by the library's own reader and by ImageMagick; its failures say why
// and leave any earlier output as it was.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <allegro.h>
#include <gtest/gtest.h>
#include <png.h>

#include "patterncheck.h"
#include "picturecraft.h"
#include "seedfile.h"
#include "tempdir.h"

namespace
{

struct result {
    int status = -1;  // exit status; -1 when it did not exit
    int killedby = 0; // the signal that ended it, as the shell reports it or as the wait does
    std::string out, err;
};

// A file that begins with a BMP's 14-byte file header, its size field the file's size and its
// reserved fields 0, and then text: a seed, as far as lifeseed can tell.
std::string seedlike(const std::string &text)
{
    const size_t n = 14 + text.size();
    std::string s = "BM";
    for (int i = 0; i < 4; i++)
        s += char(n >> (8 * i) & 0xff);
    s += std::string(4, '\0') + std::string("\x36\0\0\0", 4) + text;
    return s;
}

// What a run that fails must leave as it found it.
const std::string earlier = seedlike(", an earlier seed");

// The live cells of rows of '.' dead and 'o' live, their top-left cell at x, y.
std::set<std::pair<int, int>> drawn(const std::vector<std::string> &rows, int x, int y)
{
    std::set<std::pair<int, int>> live;
    for (size_t r = 0; r < rows.size(); r++)
        for (size_t c = 0; c < rows[r].size(); c++)
            if (rows[r][c] == 'o')
                live.insert({x + int(c), y + int(r)});
    return live;
}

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
        dir.write("glider.rle", "#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n");
        dir.write("block.cells", "!Name: Block\nOO\nOO\n");
        dir.write("gap.cells", "....\n");
        dir.write("bad.rle", "x = 3, y = 1\nb2*!\n");
        dir.write("highlife.rle", "x = 1, y = 1, rule = B36/S23\no!\n");
        dir.write("notes.txt", "nothing to see\n");
        dir.write("glider.mc.gz", gzipped(macrocell({".O.", "..O", "OOO"})));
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

    // Runs lifeseed in the test's folder with these arguments, each quoted for the shell, with
    // shell words before the command (a pipe into it, variables) and after it (redirections).
    result run(const std::vector<std::string> &args, const std::string &before = "",
               const std::string &after = "")
    {
        std::string command = "cd '" + dir.path + "' && " + before + " '" + binary + "'";
        for (const std::string &a : args)
            command += " '" + a + "'";
        command += " " + after + " >stdout.txt 2>stderr.txt";
        result r;
        const int status = std::system(command.c_str());
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.killedby = WIFSIGNALED(status) ? WTERMSIG(status) : r.status > 128 ? r.status - 128 : 0;
        r.out = slurp(dir.path + "/stdout.txt");
        r.err = slurp(dir.path + "/stderr.txt");
        std::filesystem::remove(dir.path + "/stdout.txt");
        std::filesystem::remove(dir.path + "/stderr.txt");
        return r;
    }

    // The live cells of a seed, as the library's reader sees them; empty when it does not load.
    std::set<std::pair<int, int>> livecells(const std::string &name)
    {
        std::set<std::pair<int, int>> live;
        BITMAP *b = load_bitmap((dir.path + "/" + name).c_str(), nullptr);
        if (!b)
            return live;
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++)
                if (getpixel(b, x, y) == 0)
                    live.insert({x, y});
        destroy_bitmap(b);
        return live;
    }

    std::set<std::string> listing()
    {
        std::set<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir.path))
            names.insert(e.path().filename().string());
        return names;
    }

    // Makes run() run a copy of lifeseed with a collection of its own beside it, of the glider
    // alone, so that nothing a test does can touch the source tree's.
    void owncollection()
    {
        std::filesystem::create_directories(dir.path + "/bin/seeds");
        binary = dir.path + "/bin/lifeseed";
        std::filesystem::copy_file(LIFESEED_BINARY, binary);
        dir.write("bin/seeds/glider.rle", slurp(dir.path + "/glider.rle"));
    }

    tempdir dir;
    std::string binary = LIFESEED_BINARY; // the lifeseed that run() runs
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
    EXPECT_TRUE(seedpasses(path));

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
        {{"bad.rle"}, 1, "bad.rle:2:3: unexpected '*'; expected a run count, 'b', 'o', '$' or '!'"},
        {{"highlife.rle"},
         1,
         "highlife.rle:1:22: rule \"B36/S23\": this display runs only Conway's rule"},
        {{"notes.txt"},
         1,
         "notes.txt: not a pattern or picture that lifeseed reads (tried RLE, plaintext, Life "
         "1.05, "
         "Life 1.06, macrocell, PNG, JPEG, GIF, WebP, HEIF, AVIF, TIFF, BMP and gzip)"},
        {{"missing.rle"}, 1, "missing.rle: No such file or directory"},
        {{"gliderr@10,10"},
         1,
         "gliderr: no such file, nor a pattern of that name; did you mean glider?"},
        {{"xyzzy@10,10"},
         1,
         "xyzzy: no such file, nor a pattern of that name in the collection (lifeseed --list "
         "names them)"},
        {{"xs4_3!@1,1"}, 1, "lifeseed: apgcode xs4_3!, character 6: unexpected '!'"},
        {{"xs4_33.rle"}, 1, "lifeseed: apgcode xs4_33.rle, character 7: unexpected '.'"},
        {{"glider.rle", "bad.rle"}, 1, "bad.rle:2:3:"},
        {{"glider.rle:spin"}, 1, "glider.rle:spin: unknown modifier \"spin\"; expected"},
        {{"glider.rle@310,230:+40"},
         1,
         "glider.rle@310,230:+40: does not fit: its 3 x 3 cells at column 320, row 240 are 3 "
         "columns off the right edge and 3 rows off the bottom edge"},
        {{"xp3_33@1,1"}, 1, "lifeseed: apgcode xp3_33: a still life, not a period-3 oscillator"},
        {{"glider.rle:invert"},
         1,
         "glider.rle: not a picture, so it takes no picture modifier (:fit, :threshold, :invert, "
         ":dither)"},
        {{"dots.png:threshold=101"}, 1, "expected threshold=P, a percentage from 0 to 100"},
        {{"xq4_153@1,1:invert"},
         1,
         "xq4_153@1,1:invert: \"invert\" is a picture modifier, and an apgcode is a Life "
         "pattern"},
        {{"--frobnicate", "glider.rle"}, 2, "unknown option --frobnicate; try lifeseed --help"},
        {{"-o"}, 2, "-o needs a file name"},
        {{}, 2, "no pattern given"},
    };
    for (const failure &c : cases) {
        std::string trace;
        for (const std::string &a : c.args)
            trace += a + " ";
        SCOPED_TRACE(trace);
        dir.write("life.bmp", earlier);
        const std::set<std::string> before = listing();
        const result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.rfind("lifeseed: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(slurp(dir.path + "/life.bmp"), earlier);
        EXPECT_EQ(listing(), before); // and no temporary file left behind
    }

    const result r = run({"-o", "no/such/folder/seed.bmp", "glider.rle"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lifeseed: cannot write no/such/folder/seed.bmp: No such file or directory\n");
}

// Options in GNU's forms, anywhere before "--"; a usage error is one line that points to --help,
// with status 2; a place or modifier parted from its pattern by a blank is status 1. Each run's
// stderr, exactly, and the files it adds to the folder.
TEST_F(lifeseed, CommandLinesAsPeopleTypeThem)
{
    const std::string help = "; try lifeseed --help\n";
    const std::string twice = "lifeseed: -o (--output) given twice" + help;
    const std::string empty = "lifeseed: -o (--output) needs a file name, not an empty one" + help;
    const std::string noname = "lifeseed: -o needs a file name" + help;
    const std::string nopattern = "lifeseed: no pattern given" + help;
    struct line {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::set<std::string> made;
    };
    const line cases[] = {
        {{"-oout.bmp", "glider.rle"}, 0, "", {"out.bmp"}},
        {{"--output=out.bmp", "glider.rle"}, 0, "", {"out.bmp"}},
        {{"--output", "out.bmp", "glider.rle"}, 0, "", {"out.bmp"}},
        {{"--out=out.bmp", "glider.rle"}, 0, "", {"out.bmp"}},
        {{"glider.rle", "-o", "out.bmp", "block.cells@0,0"}, 0, "", {"out.bmp"}},
        {{"glider.rle", "-fo", "out.bmp"}, 0, "", {"out.bmp"}},
        {{"-o", "-out.bmp", "glider.rle"}, 0, "", {"-out.bmp"}},
        {{"glider.rle", "--"}, 0, "", {"life.bmp"}},
        {{"-o", "out.bmp", "--", "-o"}, 1, "lifeseed: -o: No such file or directory\n", {}},
        {{"-o", "a.bmp", "-o", "b.bmp", "glider.rle"}, 2, twice, {}},
        {{"--output=a.bmp", "glider.rle", "-ob.bmp"}, 2, twice, {}},
        {{"-o", "", "glider.rle"}, 2, empty, {}},
        {{"--output=", "glider.rle"}, 2, empty, {}},
        {{"glider.rle", "-o"}, 2, noname, {}},
        {{"glider.rle", "-fo"}, 2, noname, {}},
        {{"glider.rle", "--output"}, 2, "lifeseed: --output needs a file name" + help, {}},
        {{"--frobnicate", "glider.rle"}, 2, "lifeseed: unknown option --frobnicate" + help, {}},
        {{"glider.rle", "-x"}, 2, "lifeseed: unknown option -x" + help, {}},
        {{"-fx", "glider.rle"}, 2, "lifeseed: unknown option -x" + help, {}},
        {{"--force=yes", "glider.rle"}, 2, "lifeseed: --force=yes: takes no value" + help, {}},
        {{"--version=2"}, 2, "lifeseed: --version=2: takes no value" + help, {}},
        {{}, 2, nopattern, {}},
        {{"-f", "-o", "out.bmp"}, 2, nopattern, {}},
        {{"-f", "--"}, 2, nopattern, {}},
        {{"-", "glider.rle", "-@1,1"},
         2,
         "lifeseed: standard input (-) given twice; it can be read only once" + help,
         {}},
        {{"glider.rle", "@10,10"},
         1,
         "lifeseed: @10,10: a place must follow its pattern with no blank between them, as in "
         "glider.rle@10,20\n",
         {}},
        {{"glider.rle", ":rcw"},
         1,
         "lifeseed: :rcw: a modifier must follow its pattern with no blank between them, as in "
         "glider.rle:rcw\n",
         {}},
        {{"glider.rle", ""}, 1, "lifeseed: an empty argument names no pattern\n", {}},
    };
    for (const line &c : cases) {
        std::string trace;
        for (const std::string &a : c.args)
            trace += "'" + a + "' ";
        SCOPED_TRACE(trace);
        std::set<std::string> want = listing();
        const result r = run(c.args, "", "</dev/null");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        for (const std::string &name : c.made) {
            EXPECT_TRUE(seedpasses(dir.path + "/" + name)) << name;
            want.insert(name);
        }
        EXPECT_EQ(listing(), want);
        for (const std::string &name : c.made)
            std::filesystem::remove(dir.path + "/" + name);
    }
}

// "-" is standard input wherever it stands, placed and modified like any pattern; "./-" is a file
// named "-".
TEST_F(lifeseed, DashIsStandardInput)
{
    dir.write("-", "OO\nOO\n"); // a block
    const auto glider = drawn({".o.", "..o", "ooo"}, 10, 20);
    const auto block = drawn({"oo", "oo"}, 10, 20);
    std::set<std::pair<int, int>> both = drawn({".o.", "..o", "ooo"}, 0, 0);
    both.insert(block.begin(), block.end());
    struct use {
        std::vector<std::string> args;
        std::set<std::pair<int, int>> live;
    };
    const use cases[] = {
        {{"-o", "in.bmp", "-@10,20"}, glider},
        {{"-@10,20", "-o", "in.bmp"}, glider},
        {{"-o", "in.bmp", "--", "-@10,20"}, glider},
        {{"-o", "in.bmp", "-@10,20:flip_y"}, drawn({"ooo", "..o", ".o."}, 10, 20)},
        {{"-o", "in.bmp", "-:flip_y"}, drawn({"ooo", "..o", ".o."}, 158, 118)},
        {{"-o", "in.bmp", "./-@10,20"}, block},
        {{"-o", "in.bmp", "./-@10,20", "-@0,0"}, both},
    };
    for (const use &c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1] + " " + c.args[0]);
        for (const auto &[before, after] :
             {std::pair<std::string, std::string>{"", "<glider.rle"}, {"cat glider.rle |", ""}}) {
            const result r = run(c.args, before, after);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(livecells("in.bmp"), c.live) << before << after;
        }
    }
}

// Standard input handed on non-blocking, as some programs leave it, with nothing in it yet:
// lifeseed waits for the pattern rather than fail at "nothing yet". The pattern is written only
// once lifeseed has gone to sleep on the empty pipe, or has ended.
TEST_F(lifeseed, NonBlockingStandardInputIsWaitedFor)
{
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    ASSERT_EQ(fcntl(pipefd[0], F_SETFL, O_NONBLOCK), 0);
    const std::string out = dir.path + "/waited.bmp";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipefd[0], STDIN_FILENO);
        close(pipefd[0]);
        close(pipefd[1]);
        execl(binary.c_str(), binary.c_str(), "-o", out.c_str(), "-@10,20", (char *)nullptr);
        _exit(127);
    }
    close(pipefd[0]);
    const std::string stat = "/proc/" + std::to_string(child) + "/stat";
    char state = 0;
    while (state != 'S' && state != 'Z') {
        std::ifstream in(stat);
        std::string line;
        std::getline(in, line);
        const size_t paren = line.rfind(')');
        state = paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : 'Z';
        std::this_thread::yield();
    }
    // One that has ended has no reader left, and a write would end the test by SIGPIPE.
    const std::string glider = slurp(dir.path + "/glider.rle");
    if (state == 'S') {
        EXPECT_EQ(write(pipefd[1], glider.data(), glider.size()), ssize_t(glider.size()));
    }
    close(pipefd[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(livecells("waited.bmp"), drawn({".o.", "..o", "ooo"}, 10, 20));
}

// The eight orientations on a pattern that none of them leaves alike: three live cells in a 4 x 2
// box whose last column is dead, turned about the box, so that the turned box's top-left cell is
// where @X,Y puts it, or the turned box is centred.
TEST_F(lifeseed, OrientationsTurnThePatternAboutItsBox)
{
    dir.write("l.rle", "x = 4, y = 2\n2o$2bo!\n");
    const std::vector<std::string> identity = {"oo..", "..o."}, flip = {".o..", "..oo"},
                                   rcw = {".o", ".o", "o.", ".."}, rccw = {"..", ".o", "o.", "o."},
                                   swap = {"o.", "o.", ".o", ".."},
                                   swapflip = {"..", "o.", ".o", ".o"};
    struct turn {
        std::string modifiers;
        std::vector<std::string> rows;
    };
    const turn cases[] = {
        {"", identity},
        {":identity", identity},
        {":flip", flip},
        {":flip_x", {"..oo", ".o.."}},
        {":flip_y", {"..o.", "oo.."}},
        {":rcw", rcw},
        {":rccw", rccw},
        {":swap_xy", swap},
        {":swap_xy_flip", swapflip},
        // In order, each turning the box as the last left it.
        {":rcw:rcw", flip},
        {":rccw:rccw:rccw", rcw},
        {":rcw:flip_x", swap},
        {":flip_x:rcw", swapflip},
        {":swap_xy:swap_xy", identity},
        {":flip_x:flip_y:rccw", rcw},
    };
    for (const turn &c : cases) {
        SCOPED_TRACE(c.modifiers);
        const result r = run({"-o", "turned.bmp", "l.rle@10,20" + c.modifiers});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(livecells("turned.bmp"), drawn(c.rows, 10, 20));
    }

    // Centred, and fitted, as the turned box: 2 x 4.
    ASSERT_EQ(run({"-o", "turned.bmp", "l.rle:rccw"}).status, 0);
    EXPECT_EQ(livecells("turned.bmp"), drawn(rccw, 159, 118));
    EXPECT_EQ(run({"-o", "turned.bmp", "l.rle@316,238"}).status, 0);
    const result off = run({"-o", "turned.bmp", "l.rle@316,238:rcw"});
    EXPECT_EQ(off.status, 1);
    EXPECT_EQ(off.err,
              "lifeseed: l.rle@316,238:rcw: does not fit: its 2 x 4 cells at column 316, "
              "row 238 are 2 rows off the bottom edge of the 320 x 240 board; it fits with "
              "its top-left cell from 0,0 to 318,236\n");

    // Every kind of pattern turns: an apgcode, a picture, standard input.
    ASSERT_EQ(run({"-o", "turned.bmp", "xq4_153@10,20:flip_x"}).status, 0);
    EXPECT_EQ(livecells("turned.bmp"), drawn({"ooo", "o..", ".o."}, 10, 20));
    ASSERT_EQ(run({"-o", "turned.bmp", "dots.png@10,20:rcw"}).status, 0);
    EXPECT_EQ(livecells("turned.bmp"), drawn({".o", "o.", ".o"}, 10, 20));
    ASSERT_EQ(run({"-o", "turned.bmp", "-@10,20:swap_xy_flip"}, "", "<l.rle").status, 0);
    EXPECT_EQ(livecells("turned.bmp"), drawn(swapflip, 10, 20));
}

// A box of live cells, width x height, its top-left cell at x, y.
std::set<std::pair<int, int>> box(int x, int y, int width, int height)
{
    std::set<std::pair<int, int>> live;
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++)
            live.insert({x + c, y + r});
    return live;
}

// Pictures of every format, fitted, thresholded, inverted and dithered as their modifiers say,
// before the orientations turn their cells.
TEST_F(lifeseed, PictureModifiersActBeforeTheOrientations)
{
    // 400 x 200, its left half black: fitted so that, turned a quarter clockwise, it stands
    // within 100 x 50 as finally placed, it is 25 wide and 50 tall, the black half on top,
    // centred; the order of the modifiers does not matter.
    jpegimage j;
    j.width = 400, j.height = 200, j.components = 1;
    for (int i = 0; i < 400 * 200; i++)
        j.samples.push_back(i % 400 < 200 ? 0 : 255);
    dir.write("p.jpg", encodejpeg(j));
    ASSERT_EQ(run({"-o", "p.bmp", "p.jpg:rcw:fit=100x50"}).status, 0);
    EXPECT_EQ(livecells("p.bmp"), box(147, 95, 25, 25));
    ASSERT_EQ(run({"-o", "p.bmp", "p.jpg:fit=100x50:rcw"}).status, 0);
    EXPECT_EQ(livecells("p.bmp"), box(147, 95, 25, 25));
    ASSERT_EQ(run({"-o", "p.bmp", "p.jpg:fit"}).status, 0); // 320 x 160, centred
    EXPECT_EQ(livecells("p.bmp"), box(0, 40, 160, 160));
    ASSERT_EQ(run({"-o", "p.bmp", "p.jpg@5,6:fit=40x40:invert"}).status, 0);
    EXPECT_EQ(livecells("p.bmp"), box(25, 6, 20, 20));
    const result large = run({"-o", "p.bmp", "p.jpg"});
    EXPECT_EQ(large.status, 1);
    EXPECT_EQ(large.err,
              "lifeseed: p.jpg: a picture of 400 x 200 pixels does not fit the 320 x 240 "
              "board: 80 columns too wide; :fit scales it down to fit\n");

    // A white GIF frame on a black screen... of no colour: the screen around it is white.
    gifimage g;
    g.width = 12, g.height = 10, g.left = 2, g.top = 3, g.framewidth = 4, g.frameheight = 5;
    g.palette = {0, 0, 0, 255, 255, 255};
    g.indices.assign(20, 0);
    dir.write("p.gif", encodegif(g));
    ASSERT_EQ(run({"-o", "p.bmp", "p.gif@10,20"}).status, 0);
    EXPECT_EQ(livecells("p.bmp"), box(12, 23, 4, 5));
    ASSERT_EQ(run({"-o", "p.bmp", "p.gif@10,20:threshold=0:invert"}).status, 0);
    EXPECT_EQ(livecells("p.bmp"), box(10, 20, 12, 10));
    // And +N takes the cells on, as it does a pattern's: the frame's 4 x 5 block, two on.
    dir.write("block45.cells", "OOOO\nOOOO\nOOOO\nOOOO\nOOOO\n");
    ASSERT_EQ(run({"-o", "p.bmp", "p.gif@10,20:+2"}).status, 0);
    const auto evolved = livecells("p.bmp");
    ASSERT_EQ(run({"-o", "p.bmp", "block45.cells@12,23:+2"}).status, 0);
    EXPECT_EQ(evolved, livecells("p.bmp"));
    EXPECT_NE(evolved, box(12, 23, 4, 5));

    // A flat 40% grey, dithered either way, lights 60% of its cells.
    const std::vector<uint8_t> grey(200 * 100 * 4, 102);
    std::vector<uint8_t> rgba = grey;
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    dir.write("p.webp", encodewebp(rgba, 200, 100, true));
    for (const std::string dither : {":dither", ":dither=ordered"}) {
        ASSERT_EQ(run({"-o", "p.bmp", "p.webp" + dither}).status, 0);
        EXPECT_NEAR(double(livecells("p.bmp").size()) / 20000, 0.6, 0.02) << dither;
    }
    ASSERT_EQ(run({"-o", "p.bmp", "p.webp"}).status, 0);
    EXPECT_EQ(livecells("p.bmp"), box(60, 70, 200, 100));
}

// +N draws the pattern N generations on in the frame of generation 0: @X,Y still places
// generation 0's top-left cell, whatever the pattern does, and turning before or after the
// generations gives the same cells in the same place.
TEST_F(lifeseed, GenerationsKeepTheFrameOfGenerationZero)
{
    const auto seed = [&](const std::string &arg) {
        const result r = run({"-o", "evolved.bmp", arg});
        EXPECT_EQ(r.status, 0) << arg << ": " << r.err;
        return livecells("evolved.bmp");
    };
    // A glider is itself again four generations on, a cell down and right.
    EXPECT_EQ(seed("glider.rle@100,100:+4"), seed("glider.rle@101,101"));
    EXPECT_EQ(seed("glider.rle@100,100:+400"), seed("glider.rle@200,200"));
    EXPECT_EQ(seed("glider.rle@100,100:+0"), seed("glider.rle@100,100"));
    EXPECT_EQ(seed("glider.rle@100,100:+1:+3"), seed("glider.rle@101,101"));
    // Without @X,Y the evolved cells are centred, as any pattern is.
    EXPECT_EQ(seed("glider.rle:+4"), seed("glider.rle"));
    // The fit is checked on the cells placed: a pattern that has died out places none, wherever
    // its generation 0 lay.
    dir.write("diehard.rle", "x = 8, y = 3\n6bo$2o$bo3b3o!\n");
    EXPECT_EQ(seed("diehard.rle@-5,300:+130"), (std::set<std::pair<int, int>>{}));

    // The R-pentomino grows up and left of its first box: the place holds generation 0's corner.
    dir.write("r.rle", "x = 3, y = 3\nb2o$2o$bo!\n");
    const auto grown = seed("r.rle@150,100:+50");
    ASSERT_FALSE(grown.empty());
    EXPECT_LT(grown.begin()->first, 150);
    EXPECT_LT(std::min_element(grown.begin(), grown.end(),
                               [](auto a, auto b) { return a.second < b.second; })
                  ->second,
              100);
    for (const char *turn :
         {"identity", "flip", "flip_x", "flip_y", "rcw", "rccw", "swap_xy", "swap_xy_flip"})
        for (const char *n : {"1", "7", "50"}) {
            SCOPED_TRACE(std::string(turn) + " +" + n);
            EXPECT_EQ(seed(std::string("r.rle@150,100:") + turn + ":+" + n),
                      seed(std::string("r.rle@150,100:+") + n + ":" + turn));
        }
    // Turned about generation 0's 3 x 3 box at 150, 100, not about the evolved cells' box.
    std::set<std::pair<int, int>> mirrored, halfturned;
    for (const auto &[x, y] : grown) {
        mirrored.insert({2 * 150 + 2 - x, y});
        halfturned.insert({2 * 150 + 2 - x, 2 * 100 + 2 - y});
    }
    EXPECT_EQ(seed("r.rle@150,100:flip_x:+50"), mirrored);
    EXPECT_EQ(seed("r.rle@150,100:+50:flip"), halfturned);
}

// Real file names that hold '@' and ':' keep working, with a place and modifiers after them.
TEST_F(lifeseed, FileNamesWithAtAndColonKeepWorking)
{
    dir.write("glider@2x.rle", slurp(dir.path + "/glider.rle"));
    dir.write("12:00.cells", "OO\nO.\n");
    std::filesystem::create_directory(dir.path + "/C:");
    dir.write("C:/x.cells", "O\n");
    const result r = run({"-o", "named.bmp", "glider@2x.rle@10,20:flip_y", "12:00.cells@50,60:rcw",
                          "C:/x.cells@70,80", "12:00.cells@90,100"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::pair<int, int>> want = drawn({"ooo", "..o", ".o."}, 10, 20);
    for (const auto &part :
         {drawn({"oo", ".o"}, 50, 60), drawn({"o"}, 70, 80), drawn({"oo", "o."}, 90, 100)})
        want.insert(part.begin(), part.end());
    EXPECT_EQ(livecells("named.bmp"), want);
}

// Whatever the size of an argument, what lifeseed says of it is cut short, on every path.
TEST_F(lifeseed, HugeArgumentsAreEchoedCutShort)
{
    const std::string huge(100000, 'x'), digits(100000, '1');
    const std::string cut = std::string(40, 'x') + "...";
    // A path is cut in the middle, so that its end, the file's own name, shows.
    const std::string cutpath = std::string(24, 'x') + "\u2026" + std::string(36, 'x');
    struct echo {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const echo cases[] = {
        {{"glider.rle@" + digits},
         1,
         "lifeseed: glider.rle@" + digits.substr(0, 29) + "...: bad place \"@" +
             digits.substr(0, 39) +
             "...\"; expected @X,Y, column X and row Y of the pattern's "
             "top-left cell\n"},
        {{"glider.rle@1," + huge},
         1,
         "lifeseed: glider.rle@1," + huge.substr(0, 27) + "...: bad place \"@1," +
             huge.substr(0, 37) +
             "...\"; expected @X,Y, column X and row Y of the pattern's "
             "top-left cell\n"},
        {{"glider.rle:+" + digits},
         1,
         "lifeseed: glider.rle:+" + digits.substr(0, 28) + "...: modifier \"+" +
             digits.substr(0, 39) + "...\": more than 1000000000000000 generations\n"},
        {{"glider.rle:" + huge}, 1, "lifeseed: glider.rle:" + huge.substr(0, 29) + "...: unknown"},
        {{"--" + huge}, 2, "lifeseed: unknown option --" + huge.substr(0, 38) + "...; try"},
        {{"-o", huge, "glider.rle"},
         1,
         "lifeseed: cannot write " + cutpath + ": File name too long\n"},
        {{huge}, 1, "lifeseed: " + cutpath + ": File name too long\n"},
        {{huge + "@1,1"}, 1, "lifeseed: " + cutpath + ": File name too long\n"},
    };
    for (const echo &c : cases) {
        SCOPED_TRACE(c.args[0].substr(0, 20));
        const result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_LT(r.err.size(), 400u);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// apgcodes stand beside files on the command line, placed and centred alike; a file of the same
// name is the file.
TEST_F(lifeseed, ApgcodesOnTheCommandLine)
{
    const result r = run({"-o", "codes.bmp", "xs4_33@10,10", "xq4_153"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(livecells("codes.bmp"), (std::set<std::pair<int, int>>{{10, 10},
                                                                     {11, 10},
                                                                     {10, 11},
                                                                     {11, 11}, // block at 10,10
                                                                     {158, 118},
                                                                     {159, 118},
                                                                     {160, 118}, // glider, centred
                                                                     {160, 119},
                                                                     {159, 120}}));
    dir.write("xp2_7", "O\n"); // a file, not the blinker
    ASSERT_EQ(run({"-o", "file.bmp", "xp2_7@5,6"}).status, 0);
    EXPECT_EQ(livecells("file.bmp"), (std::set<std::pair<int, int>>{{5, 6}}));
}

TEST_F(lifeseed, WritesLifeBmpUnlessToldOtherwise)
{
    ASSERT_EQ(run({"glider.rle"}).status, 0);
    EXPECT_TRUE(seedpasses(dir.path + "/life.bmp"));
    EXPECT_EQ(listing(), (std::set<std::string>{"bad.rle", "block.cells", "dots.png", "gap.cells",
                                                "glider.mc.gz", "glider.rle", "highlife.rle",
                                                "life.bmp", "notes.txt"}));
    // A file whose own name holds '@' is taken whole; '--' ends the options.
    dir.write("glider@home.rle", "x = 3, y = 1\n3o!\n");
    EXPECT_EQ(run({"-o", "at.bmp", "glider@home.rle"}).status, 0);
    dir.write("-dash.cells", "O\n");
    EXPECT_EQ(run({"-o", "dash.bmp", "--", "-dash.cells"}).status, 0);
}

TEST_F(lifeseed, HelpAndVersion)
{
    const result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: lifeseed [-fn] [-o FILE] [--preview=GIF [--generations=N]] "
                             "[--report]\n                PATTERN[@X,Y][:MODIFIER]...\n",
                             0),
              0u)
        << help.out;
    for (const std::string option :
         {"\n  -o, --output=FILE ", "\n  -f, --force ", "\n  -n, --dry-run ", "\n  --preview=GIF ",
          "\n  --generations=N ", "\n  --report ", "\n  -h, --help ", "\n  -V, --version "})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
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

// A pattern reads alike from its file, from standard input as a file or a pipe, and from a FIFO
// with a writer: each input is read once, as a stream.
TEST_F(lifeseed, EveryInputIsReadOnceAsAStream)
{
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string name : {"glider.rle", "block.cells", "dots.png", "glider.mc.gz"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run({"-o", "file.bmp", name + "@10,20"}).status, 0);
        const std::set<std::pair<int, int>> want = livecells("file.bmp");
        EXPECT_FALSE(want.empty());

        const result redirected = run({"-o", "in.bmp", "/dev/stdin@10,20"}, "", "< " + name);
        EXPECT_EQ(redirected.status, 0) << redirected.err;
        EXPECT_EQ(livecells("in.bmp"), want);
        const result piped = run({"-o", "pipe.bmp", "/dev/stdin@10,20"}, "cat " + name + " |");
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(livecells("pipe.bmp"), want);
        const result dash = run({"-o", "dash.bmp", "-@10,20"}, "", "< " + name);
        EXPECT_EQ(dash.status, 0) << dash.err;
        EXPECT_EQ(livecells("dash.bmp"), want);
        const result dashpiped = run({"-o", "dashpipe.bmp", "-@10,20"}, "cat " + name + " |");
        EXPECT_EQ(dashpiped.status, 0) << dashpiped.err;
        EXPECT_EQ(livecells("dashpipe.bmp"), want);

        // The test holds the FIFO open as its writer, with the pattern in it, until lifeseed has
        // taken the pattern out; its end then comes when the test lets go.
        const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        const std::string bytes = slurp(dir.path + "/" + name);
        ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        result fromfifo;
        std::thread reader([&] { fromfifo = run({"-o", "fifo.bmp", "fifo@10,20"}, "timeout 20"); });
        int left = 1;
        for (int i = 0; i < 20000 && left > 0 && ioctl(writer, FIONREAD, &left) == 0; i++)
            usleep(1000);
        EXPECT_EQ(left, 0) << "lifeseed did not read the FIFO";
        close(writer);
        reader.join();
        EXPECT_EQ(fromfifo.status, 0) << fromfifo.err;
        EXPECT_EQ(livecells("fifo.bmp"), want);
    }
}

TEST_F(lifeseed, AFifoWithNoWriterIsRefusedAtOnce)
{
    ASSERT_EQ(mkfifo((dir.path + "/fifo").c_str(), 0600), 0);
    dir.write("life.bmp", earlier);
    const result r = run({"fifo"}, "timeout 20");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lifeseed: fifo: a FIFO with no writer\n");
    EXPECT_EQ(slurp(dir.path + "/life.bmp"), earlier);
}

// An output that is not a regular file, or that is also an input of the run, is left alone, -f or
// not.
TEST_F(lifeseed, OutputsItMustNotReplaceAreRefused)
{
    ASSERT_EQ(mkfifo((dir.path + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path + "/folder");
    std::filesystem::create_symlink("glider.rle", dir.path + "/link.rle");
    const std::string glider = slurp(dir.path + "/glider.rle");
    struct refusal {
        std::vector<std::string> args;
        std::string after, says;
    };
    const refusal cases[] = {
        {{"-o", "fifo", "glider.rle"}, "", "cannot write fifo: not a regular file"},
        {{"-o", "folder", "glider.rle"}, "", "cannot write folder: not a regular file"},
        {{"-o", "glider.rle", "glider.rle"},
         "",
         "cannot write glider.rle: it is also an input, glider.rle"},
        {{"-o", "glider.rle", "block.cells", "glider.rle@0,0"},
         "",
         "cannot write glider.rle: it is also an input, glider.rle"},
        {{"-o", "link.rle", "glider.rle"},
         "",
         "cannot write link.rle: it is also an input, glider.rle"},
        {{"-o", "glider.rle", "/dev/stdin"},
         "< glider.rle",
         "cannot write glider.rle: it is also an input, /dev/stdin"},
        {{"-o", "glider.rle", "-@0,0"},
         "< glider.rle",
         "cannot write glider.rle: it is also an input, standard input"},
    };
    std::vector<refusal> all(std::begin(cases), std::end(cases));
    // A device node of the test's own, like /dev/null, that a fault here cannot cost the machine
    // its own; only root can make one.
    const bool device = mknod((dir.path + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (device)
        all.push_back({{"-o", "null", "glider.rle"}, "", "cannot write null: not a regular file"});
    const std::set<std::string> before = listing();
    for (const refusal &c : all)
        for (const bool force : {false, true}) {
            SCOPED_TRACE(c.args[1] + (force ? " -f" : ""));
            std::vector<std::string> args = c.args;
            if (force)
                args.insert(args.begin(), "-f");
            const result r = run(args, "timeout 20", c.after);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "lifeseed: " + c.says + "\n");
            EXPECT_EQ(slurp(dir.path + "/glider.rle"), glider);
            EXPECT_EQ(listing(), before);
        }
    struct stat st;
    EXPECT_TRUE(!device || (lstat((dir.path + "/null").c_str(), &st) == 0 && S_ISCHR(st.st_mode)));
    ASSERT_EQ(lstat((dir.path + "/fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A pattern of the collection named on the command line is read from its file, which is then one
// of the run's inputs like any other.
TEST_F(lifeseed, ANamedPatternsFileIsAnInputOfTheRun)
{
    owncollection();
    const std::string glider = slurp(dir.path + "/glider.rle");
    ASSERT_EQ(run({"-o", "named.bmp", "glider@10,20"}).status, 0);
    EXPECT_EQ(livecells("named.bmp"), drawn({".o.", "..o", "ooo"}, 10, 20));
    const std::set<std::string> before = listing();
    for (const std::string force : {"", "-f"}) {
        SCOPED_TRACE(force);
        std::vector<std::string> args = {"-o", "bin/seeds/glider.rle", "glider"};
        if (!force.empty())
            args.insert(args.begin(), force);
        const result r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(
            r.err.rfind("lifeseed: cannot write bin/seeds/glider.rle: it is also an input, ", 0),
            0u)
            << r.err;
        EXPECT_TRUE(slurp(dir.path + "/bin/seeds/glider.rle") == glider) << "replaced";
        EXPECT_EQ(listing(), before);
    }
}

// A name takes a place and modifiers as a file does, and a refusal of them, or of its pattern,
// speaks of the name as it was given, not of a path cut short; only a word that names nothing may
// be a file name misread.
TEST_F(lifeseed, RefusalsOfANameSpeakOfTheName)
{
    owncollection();
    const std::string modifiers =
        "; expected an orientation (identity, flip, flip_x, flip_y, rcw, rccw, swap_xy, "
        "swap_xy_flip), +N, clip, fit, fit=WxH, scale=K, threshold=P, invert, dither or "
        "dither=ordered\n";
    const std::pair<std::string, std::string> cases[] = {
        {"glider:spin", "lifeseed: glider:spin: unknown modifier \"spin\"" + modifiers},
        {"glider@1,x", "lifeseed: glider@1,x: bad place \"@1,x\"; expected @X,Y, column X and "
                       "row Y of the pattern's top-left cell\n"},
        {"glider:invert", "lifeseed: glider: not a picture, so it takes no picture modifier "
                          "(:fit, :threshold, :invert, :dither)\n"},
        {"gliderr:spin", "lifeseed: gliderr:spin: no such file, nor gliderr followed by a place or "
                         "modifiers: unknown modifier \"spin\"" +
                             modifiers},
    };
    for (const auto &[arg, says] : cases) {
        SCOPED_TRACE(arg);
        const result r = run({"-o", "named.bmp", arg});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, says);
    }
}

// A seed that is replaced keeps its permission bits, and a link to it stays a link.
TEST_F(lifeseed, ReplacedSeedsKeepTheirModeAndLinks)
{
    const mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(run({"-o", "new.bmp", "glider.rle"}).status, 0);
    struct stat st;
    ASSERT_EQ(stat((dir.path + "/new.bmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);

    for (const mode_t mode : {0640, 0604, 0600}) {
        ASSERT_EQ(chmod((dir.path + "/new.bmp").c_str(), mode), 0);
        ASSERT_EQ(run({"-o", "new.bmp", "block.cells"}).status, 0);
        ASSERT_EQ(stat((dir.path + "/new.bmp").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }

    std::filesystem::create_symlink("new.bmp", dir.path + "/link.bmp");
    ASSERT_EQ(run({"-o", "link.bmp", "glider.rle@0,0"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path + "/link.bmp"));
    EXPECT_EQ(livecells("new.bmp"),
              (std::set<std::pair<int, int>>{{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(stat((dir.path + "/new.bmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The temporary file adds nothing to the output's name.
TEST_F(lifeseed, TheLongestNameTakesASeed)
{
    const std::string longest = std::string(251, 's') + ".bmp";
    std::set<std::string> want = listing();
    ASSERT_EQ(run({"-o", longest, "glider.rle"}).status, 0);
    want.insert(longest);
    EXPECT_EQ(listing(), want);
    EXPECT_EQ(livecells(longest).size(), 5u);
}

// A run killed, or failing, as it writes its seed leaves no temporary file, whether the file system
// has unnamed files or not (the preload takes them away): a signal that can be blocked waits till
// the seed is renamed over the old one, then ends the run; SIGKILL before the temporary is named
// leaves the old seed; a call that fails leaves the old seed.
TEST_F(lifeseed, KillsAndFailuresLeaveNoTemporaryFile)
{
    ASSERT_EQ(run({"-o", "new.bmp", "glider.rle"}).status, 0);
    const std::string seed = slurp(dir.path + "/new.bmp");
    std::filesystem::remove(dir.path + "/new.bmp");
    const std::string failed = "lifeseed: cannot write life.bmp: Input/output error\n";
    struct interruption {
        std::string at;
        int signal; // 0: the call fails
        bool unnamed, replaced;
    };
    const interruption cases[] = {
        {"fsync", SIGKILL, true, false}, {"rename", SIGTERM, true, true},
        {"rename", SIGINT, true, true},  {"fsync", SIGTERM, false, true},
        {"rename", SIGHUP, false, true}, {"fsync", 0, true, false},
        {"fsync", 0, false, false},      {"rename", 0, true, false},
        {"rename", 0, false, false},
    };
    for (const interruption &c : cases) {
        SCOPED_TRACE(c.at + " " + std::to_string(c.signal) + (c.unnamed ? "" : " named"));
        dir.write("life.bmp", earlier);
        const std::set<std::string> before = listing();
        const result r = run({"glider.rle"}, "KILLSYNC_AT=" + c.at +
                                                 " KILLSYNC_SIGNAL=" + std::to_string(c.signal) +
                                                 (c.unnamed ? "" : " KILLSYNC_NOTMPFILE=1") +
                                                 " LD_PRELOAD='" KILLSYNC_LIBRARY "'");
        EXPECT_EQ(r.killedby, c.signal);
        if (c.signal == 0) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, failed);
        }
        EXPECT_EQ(slurp(dir.path + "/life.bmp"), c.replaced ? seed : earlier);
        EXPECT_EQ(listing(), before);
    }
}

// A call that fails is reported by its own cause: a write that writes nothing as a full device (not
// by the errno that a call before it left), and a collection folder that cannot be read to its end
// as that failure, not as a shorter list.
TEST_F(lifeseed, FailedCallsAreReportedByTheirCause)
{
    struct failure {
        std::string at;
        std::vector<std::string> args;
        std::string err;
    };
    // The collection that lifeseed finds in the build tree: the link beside it.
    const std::string collection = std::filesystem::path(binary).parent_path().string() + "/seeds";
    const failure cases[] = {
        {"write", {"glider.rle"}, "lifeseed: cannot write life.bmp: No space left on device\n"},
        {"readdir", {"--list"}, "lifeseed: " + collection + ": Input/output error\n"},
    };
    for (const failure &c : cases) {
        SCOPED_TRACE(c.at);
        const std::set<std::string> before = listing();
        const result r = run(c.args, "KILLSYNC_AT=" + c.at +
                                         " KILLSYNC_SIGNAL=0 LD_PRELOAD='" KILLSYNC_LIBRARY "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(listing(), before);
    }
}

// Only a seed or an empty file is replaced unasked, judged by what it holds and not by its name;
// -f replaces any regular file.
TEST_F(lifeseed, OnlySeedsAreReplacedUnlessForced)
{
    ASSERT_EQ(run({"-o", "seed.dat", "block.cells"}).status, 0); // a seed by its content
    ASSERT_EQ(run({"-o", "glider.bmp", "glider.rle@10,20"}).status, 0);
    const std::string glider = slurp(dir.path + "/glider.bmp");
    const std::string rle = "x = 1, y = 1\no!\n";
    struct output {
        std::string name, holds;
        std::vector<std::string> options;
        bool replaced;
    };
    const output cases[] = {
        {"mine.rle", rle, {}, false},
        {"notes.bmp", "nothing to see\n", {}, false},
        {"b.bmp", "B", {}, false},
        {"mb.bmp", "MB", {}, false},
        {"seed.dat", slurp(dir.path + "/seed.dat"), {}, true},
        {"empty.bmp", "", {}, true},
        {"mine.rle", rle, {"-f"}, true},
        {"mine.rle", rle, {"--force"}, true},
        {"notes.bmp", "nothing to see\n", {"-fo"}, true},
    };
    for (const output &c : cases) {
        SCOPED_TRACE(c.name + (c.options.empty() ? "" : " " + c.options[0]));
        dir.write(c.name, c.holds);
        std::vector<std::string> args = c.options;
        if (args.empty() || args[0] != "-fo")
            args.push_back("-o");
        args.insert(args.end(), {c.name, "glider.rle@10,20"});
        const result r = run(args);
        if (c.replaced) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(slurp(dir.path + "/" + c.name), glider);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err,
                      "lifeseed: cannot write " + c.name +
                          ": it is not a seed (it does not begin with a BMP's file header); -f "
                          "(--force) replaces it\n");
            EXPECT_EQ(slurp(dir.path + "/" + c.name), c.holds);
        }
    }
}

// Symbolic links at the output are followed to the file they lead to, which is written whether
// it is there yet or not, as a shell's '>' writes it, and the links stay; a loop of links is
// refused.
TEST_F(lifeseed, OutputLinksAreWrittenThrough)
{
    namespace fs = std::filesystem;
    fs::create_directory(dir.path + "/seeds");
    fs::create_directory(dir.path + "/later");
    fs::create_symlink("seeds/today.bmp", dir.path + "/life.bmp");
    fs::create_symlink("../later/chained.bmp", dir.path + "/seeds/next.bmp");
    fs::create_symlink("seeds/next.bmp", dir.path + "/chain.bmp");
    fs::create_symlink(dir.path + "/seeds/absolute.bmp", dir.path + "/absolute.bmp");
    const auto glider = drawn({".o.", "..o", "ooo"}, 10, 20);
    for (const auto &[output, target] :
         {std::pair<std::string, std::string>{"life.bmp", "seeds/today.bmp"},
          {"chain.bmp", "later/chained.bmp"},
          {"absolute.bmp", "seeds/absolute.bmp"}}) {
        SCOPED_TRACE(output);
        const result r = run({"-o", output, "glider.rle@10,20"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(dir.path + "/" + output));
        EXPECT_FALSE(fs::is_symlink(dir.path + "/" + target));
        EXPECT_EQ(livecells(target), glider);
    }
    EXPECT_EQ(fs::read_symlink(dir.path + "/life.bmp"), "seeds/today.bmp");

    fs::create_symlink("nowhere/seed.bmp", dir.path + "/lost.bmp");
    fs::create_symlink("b.bmp", dir.path + "/a.bmp");
    fs::create_symlink("a.bmp", dir.path + "/b.bmp");
    fs::create_symlink("self.bmp", dir.path + "/self.bmp");
    const std::set<std::string> before = listing();
    struct refusal {
        std::string output, says;
    };
    for (const refusal &c : {refusal{"lost.bmp", "No such file or directory"},
                             {"a.bmp", "a loop of symbolic links"},
                             {"self.bmp", "a loop of symbolic links"}})
        for (const bool force : {false, true}) {
            SCOPED_TRACE(c.output + (force ? " -f" : ""));
            const result r = run(force ? std::vector<std::string>{"-fo", c.output, "glider.rle"}
                                       : std::vector<std::string>{"-o", c.output, "glider.rle"});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "lifeseed: cannot write " + c.output + ": " + c.says + "\n");
            EXPECT_EQ(listing(), before);
            EXPECT_TRUE(fs::is_symlink(dir.path + "/" + c.output));
        }
}

// "-o -" writes the seed to standard output, the bytes it writes to a file, but never to a
// terminal.
TEST_F(lifeseed, DashOutputIsStandardOutput)
{
    ASSERT_EQ(run({"-o", "file.bmp", "glider.rle@10,20"}).status, 0);
    const std::set<std::string> before = listing();
    const result r = run({"-o", "-", "glider.rle@10,20"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, slurp(dir.path + "/file.bmp"));
    EXPECT_EQ(listing(), before);

    const std::string err = dir.path + "/stderr.txt";
    const auto status = [&](const std::string &out) {
        const int s =
            std::system(("cd '" + dir.path + "' && '" LIFESEED_BINARY "' -o - glider.rle >'" + out +
                         "' 2>'" + err + "'")
                            .c_str());
        return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    };
    EXPECT_EQ(status("/dev/full"), 1);
    EXPECT_EQ(slurp(err),
              "lifeseed: cannot write the seed to standard output: No space left on device\n");

    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    EXPECT_EQ(status(ptsname(terminal)), 1);
    EXPECT_EQ(slurp(err), "lifeseed: cannot write the seed to standard output: it is a terminal, "
                          "and the seed is a picture; redirect it to a file\n");
    int waiting = -1;
    EXPECT_EQ(ioctl(terminal, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0); // nothing written to it
    close(terminal);
    std::filesystem::remove(err);
    EXPECT_EQ(listing(), before);
}

// Each mistake people make, as they type it, and the one line that names it and its fix.
TEST_F(lifeseed, MessagesSayWhatToDo)
{
    std::filesystem::create_directories(dir.path +
                                        "/Patterns/Life-of-a-long-folder-name/Guns-and-Spaceships");
    dir.write("Patterns/Life-of-a-long-folder-name/Guns-and-Spaceships/glider-b.rle",
              "x = 3, y = 1\n2o*!\n");
    dir.write("caf\u00e9.rle", "x = 3, y = 1\no*!\n");
    dir.write("wide.cells", std::string(330, 'O') + "\n");
    struct message {
        std::vector<std::string> args;
        std::string after; // shell words after the command: standard input
        int status;
        std::string err;
    };
    const message cases[] = {
        {{"gilder"},
         "",
         1,
         "gilder: no such file, nor a pattern of that name; did you mean glider?"},
        {{"r-pentomino", "+500"},
         "",
         1,
         "+500: +N must follow its pattern as :+500, with no blank between them, as in "
         "r-pentomino:+500"},
        {{"r-pentomino+500"},
         "",
         1,
         "r-pentomino+500: +N must follow its pattern after a ':', as in r-pentomino:+500"},
        {{"glider.rle+4@1,1"},
         "",
         1,
         "glider.rle+4@1,1: +N must follow its pattern after a ':', as in glider.rle:+4"},
        {{"r-pentomino:+500@10,10"},
         "",
         1,
         "r-pentomino:+500@10,10: modifier \"+500@10,10\": expected +N, a number of generations; "
         "@X,Y goes before the modifiers"},
        {{"-v", "glider.rle"}, "", 2, "unknown option -v; try lifeseed --help"},
        {{},
         "<glider.rle",
         2,
         "no pattern given; to read standard input, name it - (lifeseed -); try lifeseed --help"},
        {{"r-pentomino@150,100:+500"},
         "",
         1,
         "r-pentomino@150,100:+500: does not fit: its 199 x 223 cells at column 61, row -7 are 7 "
         "rows off the top edge of the 320 x 240 board; it fits with its top-left cell from "
         "89,107 to 210,124"},
        {{"gosper-gun:+2000"},
         "",
         1,
         "gosper-gun:+2000: does not fit: its 518 x 505 cells at column -99, row -132 are 99 "
         "columns off the left edge and 99 columns off the right edge and 132 rows off the top "
         "edge and 133 rows off the bottom edge of the 320 x 240 board; it fits nowhere on it; "
         ":clip draws the part that lies on the board"},
        {{"Patterns/Life-of-a-long-folder-name/Guns-and-Spaceships/glider-b.rle"},
         "",
         1,
         "Patterns/\u2026/Guns-and-Spaceships/glider-b.rle:2:3: unexpected "
         "'*'; "
         "expected a run count, 'b', 'o', '$' or '!'"},
        {{"caf\u00e9.rle"},
         "",
         1,
         "caf\u00e9.rle:2:2: unexpected '*'; expected a run count, 'b', 'o', '$' or '!'"},
        {{"-o", "seed.png", "glider.rle"},
         "",
         1,
         "cannot write seed.png: its name is a PNG picture's, and lifeseed writes only BMP seeds "
         "(name it .bmp, or - for standard output)"},
        {{"-o", "Seed.JPEG", "glider.rle"},
         "",
         1,
         "cannot write Seed.JPEG: its name is a JPEG picture's, and lifeseed writes only BMP "
         "seeds (name it .bmp, or - for standard output)"},
        {{"-fo", "seed.webp", "glider.rle"},
         "",
         1,
         "cannot write seed.webp: its name is a WebP picture's, and lifeseed writes only BMP "
         "seeds (name it .bmp, or - for standard output)"},
        {{"-o", "seed.tif", "glider.rle"},
         "",
         1,
         "cannot write seed.tif: its name is a TIFF picture's, and lifeseed writes only BMP "
         "seeds (name it .bmp, or - for standard output)"},
        {{"glider@2x.png"},
         "",
         1,
         "glider@2x.png: no such file, nor glider followed by a place or modifiers: bad place "
         "\"@2x.png\"; expected @X,Y, column X and row Y of the pattern's top-left cell"},
        {{"soup:size=400x10"},
         "",
         1,
         "soup:size=400x10: modifier \"size=400x10\": expected size=WxH, a width of 1 to 320 and "
         "a height of 1 to 240"},
        {{"glider.rle:density=10"},
         "",
         1,
         "glider.rle:density=10: modifier \"density=10\": a soup's modifier, and glider.rle is no "
         "soup"},
        {{"soup:dither"},
         "",
         1,
         "soup:dither: \"dither\" is a picture modifier, and a soup is a Life pattern"},
        {{"dots.png:scale=0"},
         "",
         1,
         "dots.png:scale=0: modifier \"scale=0\": expected scale=K, a whole number from 1 to 16"},
    };
    for (const message &c : cases) {
        std::string trace;
        for (const std::string &a : c.args)
            trace += a + " ";
        SCOPED_TRACE(trace + c.after);
        const result r = run(c.args, "", c.after);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "lifeseed: " + c.err + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.path + "/life.bmp"));
    }
}

// -h and -V as people type them; --help and --list within 80 columns.
TEST_F(lifeseed, ShortHelpAndVersionAndEightyColumns)
{
    EXPECT_EQ(run({"-h"}).out, run({"--help"}).out);
    EXPECT_EQ(run({"-V"}).out, "lifeseed " LIFE_VERSION "\n");
    for (const char *option : {"--help", "--list"}) {
        const result r = run({option});
        ASSERT_EQ(r.status, 0);
        std::istringstream in(r.out);
        int lines = 0;
        for (std::string line; std::getline(in, line); lines++)
            EXPECT_LE(line.size(), 80u) << option << ": " << line;
        EXPECT_GT(lines, 20) << option;
    }
}

// A folder never shadows a name or an apgcode; a file does.
TEST_F(lifeseed, OnlyAFileShadowsAName)
{
    std::filesystem::create_directory(dir.path + "/r-pentomino");
    std::filesystem::create_directory(dir.path + "/xq4_153");
    ASSERT_EQ(run({"-o", "named.bmp", "r-pentomino@10,10", "xq4_153@30,30"}).status, 0);
    EXPECT_EQ(livecells("named.bmp").size(), 10u);
    dir.write("lwss", "x = 1, y = 1\no!\n");
    ASSERT_EQ(run({"-o", "file.bmp", "lwss@5,6"}).status, 0);
    EXPECT_EQ(livecells("file.bmp"), (std::set<std::pair<int, int>>{{5, 6}}));
}

// Names in any case and by their other names draw what the entry's own name draws.
TEST_F(lifeseed, NamesByAnySpellingDrawTheEntry)
{
    ASSERT_EQ(run({"-o", "a.bmp", "Glider@10,10", "rpentomino@50,50", "fishhook@100,100",
                   "lightweight-spaceship@200,20"})
                  .status,
              0);
    ASSERT_EQ(
        run({"-o", "b.bmp", "glider@10,10", "r-pentomino@50,50", "eater1@100,100", "lwss@200,20"})
            .status,
        0);
    EXPECT_EQ(slurp(dir.path + "/a.bmp"), slurp(dir.path + "/b.bmp"));
    EXPECT_EQ(livecells("a.bmp").size(), 5u + 5 + 7 + 9);
}

// A path to standard output itself is standard output: into a pipe and into a file.
TEST_F(lifeseed, StandardOutputByItsPath)
{
    ASSERT_EQ(run({"-o", "file.bmp", "glider.rle"}).status, 0);
    const std::string seed = slurp(dir.path + "/file.bmp");
    ASSERT_EQ(seed.size(), 38518u);
    const result file = run({"-o", "/dev/stdout", "glider.rle"});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_TRUE(file.out == seed) << file.out.size();
    const result piped = run({"-o", "/dev/stdout", "glider.rle"}, "", "| cat");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(piped.out == seed) << piped.out.size();
    const result fd = run({"-o", "/proc/self/fd/1", "glider.rle"}, "", "| cat");
    EXPECT_TRUE(fd.out == seed) << fd.out.size();
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/life.bmp"));
}

// Only a file whose first 14 bytes are a BMP's file header, or an empty one, is taken for a seed.
TEST_F(lifeseed, ASeedIsKnownByItsFileHeader)
{
    struct output {
        std::string holds;
        bool replaced;
    };
    std::string wrongsize = seedlike(" a note"), reserved = seedlike(" a note");
    wrongsize[2]++;
    reserved[7] = 1;
    const output cases[] = {
        {seedlike(""), true},
        {seedlike(", an earlier seed"), true},
        {"BM", false},
        {"BM, a note of mine", false},
        {wrongsize, false},
        {reserved, false},
        {seedlike("").substr(0, 13), false},
    };
    for (const output &c : cases) {
        SCOPED_TRACE(excerpt(c.holds));
        dir.write("out.bmp", c.holds);
        const result r = run({"-o", "out.bmp", "glider.rle"});
        EXPECT_EQ(r.status, c.replaced ? 0 : 1) << r.err;
        EXPECT_EQ(slurp(dir.path + "/out.bmp") == c.holds, !c.replaced);
        EXPECT_EQ(run({"-f", "-o", "out.bmp", "glider.rle"}).status, 0);
    }
}

// A seed its user may not write is replaced only by force, as rm asks before removing one. As
// root, whom access() lets write anything, the run is made as nobody.
TEST_F(lifeseed, WriteProtectedSeedsAreReplacedOnlyByForce)
{
    const std::string as =
        geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    std::filesystem::permissions(dir.path, std::filesystem::perms::all);
    ASSERT_EQ(run({"-o", "seed.bmp", "glider.rle"}).status, 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown((dir.path + "/seed.bmp").c_str(), 65534, 65534), 0);
    }
    const std::string seed = slurp(dir.path + "/seed.bmp");
    chmod((dir.path + "/seed.bmp").c_str(), 0444);
    chmod((dir.path + "/block.cells").c_str(), 0644);
    const result refused = run({"-o", "seed.bmp", "block.cells"}, as);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "lifeseed: cannot write seed.bmp: it is write-protected; -f (--force) "
                           "replaces it\n");
    EXPECT_EQ(slurp(dir.path + "/seed.bmp"), seed);
    const result forced = run({"-f", "-o", "seed.bmp", "block.cells"}, as);
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(slurp(dir.path + "/seed.bmp"), seed);
}

// :clip drops the cells off the board; +N evolves the whole pattern first. Against a model: the
// same cells drawn without the clip, on a board large enough, then cut to the board.
TEST_F(lifeseed, ClipDropsTheCellsOffTheBoard)
{
    // A glider entering from the top-left corner: its top row and left column off the board.
    ASSERT_EQ(run({"-o", "g.bmp", "glider.rle@-1,-1:clip"}).status, 0);
    EXPECT_EQ(livecells("g.bmp"), (std::set<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 1}}));
    // A line of 330 centred, at column -5, row 119: its columns 5 to 324 are on the board.
    dir.write("wide.cells", std::string(330, 'O') + "\n");
    ASSERT_EQ(run({"-o", "w.bmp", "wide.cells:clip"}).status, 0);
    std::set<std::pair<int, int>> row;
    for (int x = 0; x < 320; x++)
        row.insert({x, 119});
    EXPECT_EQ(livecells("w.bmp"), row);
    // +N before the clip: the glider placed off the board's left edge, two generations on, is
    // the glider two on drawn at 10,10 and moved 11 columns left.
    ASSERT_EQ(run({"-o", "a.bmp", "glider.rle@10,10:+2"}).status, 0);
    ASSERT_EQ(run({"-o", "b.bmp", "glider.rle@-1,10:+2:clip"}).status, 0);
    std::set<std::pair<int, int>> want;
    for (const auto &[x, y] : livecells("a.bmp"))
        if (x - 11 >= 0)
            want.insert({x - 11, y});
    EXPECT_EQ(livecells("b.bmp"), want);
    EXPECT_FALSE(want.empty());
    // Without :clip, as before: refused.
    EXPECT_EQ(run({"-o", "c.bmp", "glider.rle@-1,-1"}).status, 1);
}

// A soup through the command line: the cells of soup() at its place, turned and evolved as any
// pattern is.
TEST_F(lifeseed, SoupsAreDrawnAsTheirNumbersSay)
{
    ASSERT_EQ(run({"-o", "s.bmp", "soup@0,0"}).status, 0);
    ASSERT_EQ(run({"-o", "t.bmp", "soup@0,0:size=16x16:density=50:random=1"}).status, 0);
    EXPECT_EQ(slurp(dir.path + "/s.bmp"), slurp(dir.path + "/t.bmp"));
    // The first row of soup 1, "...OO...O.O.O.OO", fixed in habits_test as the generator's.
    const std::string first = "...oo...o.o.o.oo";
    std::set<std::pair<int, int>> top;
    for (const auto &cell : livecells("s.bmp"))
        if (cell.second == 0)
            top.insert(cell);
    EXPECT_EQ(top, drawn({first}, 0, 0));
    ASSERT_EQ(run({"-o", "u.bmp", "soup@0,0:random=2"}).status, 0);
    EXPECT_NE(slurp(dir.path + "/s.bmp"), slurp(dir.path + "/u.bmp"));
    ASSERT_EQ(run({"-o", "full.bmp", "soup:size=320x240:density=100"}).status, 0);
    EXPECT_EQ(livecells("full.bmp").size(), 320u * 240);
    ASSERT_EQ(run({"-o", "e.bmp", "soup@100,100:+30:rcw"}).status, 0);
}

} // namespace
