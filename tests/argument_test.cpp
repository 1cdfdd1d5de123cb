// SPDX-License-Identifier: MIT
// The grammar of a pattern on lifeseed's command line: how an argument splits into its pattern
// and what follows, and what each modifier reads as, among real files whose names hold '@' and ':'.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "argument.h"
#include "tempdir.h"

namespace
{

// Runs in a folder of files whose names look like the grammar's.
class argument : public ::testing::Test
{
  protected:
    // The cases name their files by relative path, so the folder must be the current one before a
    // test body runs. A fatal failure here keeps the body from running in the wrong folder. The
    // files hold the same one-cell pattern, because only their names matter to these tests.
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(cwd, sizeof cwd));
        for (const char *name : {"glider@2x.png", "12:00.rle", "a", "a:b", "p.png"})
            dir.write(name, "x = 1, y = 1\no!\n");
        // A folder whose own name ends in ':' puts the colon before the last slash, so that
        // C:/x.rle cannot be split at its first ':'.
        std::filesystem::create_directory(dir.path + "/C:");
        dir.write("C:/x.rle", "x = 1, y = 1\no!\n");
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override
    {
        // The fixture's members are destroyed after TearDown, so the process has left the folder
        // by the time dir goes.
        ASSERT_EQ(chdir(cwd), 0);
    }

    tempdir dir;
    char cwd[4096];
};

// Where each argument's pattern ends, and what its place and orientations read as.
TEST_F(argument, SplitsAtTheLongestFileName)
{
    // What one argument must read as. x and y are 0 where no place is given, and turn is the
    // single orientation that all the orientation modifiers amount to, not the last of them.
    struct split {
        std::string arg, path;
        patternarg::source from;
        bool placed;
        long x, y;
        orientation turn;
    };
    // Both a and a:b exist, so a:b:flip_x shows the longer name winning, while a:flip_y falls back
    // to a because no file is called a:flip_y. "-" reads as a file although the folder holds none
    // of that name. Two rcw make flip: (x, y) -> (-y, x) -> (-x, -y). The places 999999 and
    // -999999 have the six digits that are still taken; the refusals below try seven.
    const split cases[] = {
        {"glider@2x.png", "glider@2x.png", patternarg::file, false, 0, 0, identity},
        {"glider@2x.png@3,4", "glider@2x.png", patternarg::file, true, 3, 4, identity},
        {"12:00.rle", "12:00.rle", patternarg::file, false, 0, 0, identity},
        {"12:00.rle:rcw", "12:00.rle", patternarg::file, false, 0, 0, rcw},
        {"12:00.rle@-5,-6:flip", "12:00.rle", patternarg::file, true, -5, -6, flip},
        {"C:/x.rle@999999,-999999", "C:/x.rle", patternarg::file, true, 999999, -999999, identity},
        {"a:b:flip_x", "a:b", patternarg::file, false, 0, 0,
         flip_x}, // the longest prefix that is a file
        {"a:flip_y", "a", patternarg::file, false, 0, 0, flip_y},
        {"a:b@1,2", "a:b", patternarg::file, true, 1, 2, identity},
        {"xq4_153@1,2:rcw:rcw", "xq4_153", patternarg::apgcode, true, 1, 2,
         flip}, // no file: the first '@'
        {"no-such-name:swap_xy", "no-such-name", patternarg::missing, false, 0, 0, swap_xy},
        {"-", "-", patternarg::file, false, 0, 0, identity},
        {"-@10,20:rccw", "-", patternarg::file, true, 10, 20, rccw},
        {"-:swap_xy_flip", "-", patternarg::file, false, 0, 0, swap_xy_flip},
        // Orientations compose in order: (x, y) -> rcw (-y, x) -> flip_x (y, x).
        {"p.png:rcw:flip_x", "p.png", patternarg::file, false, 0, 0, swap_xy},
        {"p.png:flip_x:rcw", "p.png", patternarg::file, false, 0, 0, swap_xy_flip},
        {"p.png:rcw:rcw:rcw", "p.png", patternarg::file, false, 0, 0, rccw},
        {"p.png:rcw:rccw:identity", "p.png", patternarg::file, false, 0, 0, identity},
        {"p.png:flip_x:flip_y", "p.png", patternarg::file, false, 0, 0, flip},
        {"p.png:swap_xy:swap_xy_flip", "p.png", patternarg::file, false, 0, 0, flip},
    };
    // The trace names the argument in each failure, without which a failed comparison in this loop
    // would not tell its case.
    for (const split &c : cases) {
        SCOPED_TRACE(c.arg);
        const patternarg a = parsepatternarg(c.arg);
        EXPECT_EQ(a.arg, c.arg);
        EXPECT_EQ(a.path, c.path);
        EXPECT_EQ(a.from, c.from);
        EXPECT_EQ(a.placed, c.placed);
        EXPECT_EQ(a.x, c.x);
        EXPECT_EQ(a.y, c.y);
        EXPECT_EQ(a.turn, c.turn);
        // No case above has a +N or a picture modifier, so neither flag may be set by a place, an
        // orientation or a colon inside a file name.
        EXPECT_FALSE(a.evolved);
        EXPECT_FALSE(a.picture.given);
    }
}

// +0 still sets evolved, so a caller can tell it from no +N at all, though both run no
// generations. Several +N are summed even with an orientation between them: 4 + 100000 gives
// 100004, and the rcw is kept as the turn.
TEST_F(argument, GenerationsAddUp)
{
    const patternarg none = parsepatternarg("p.png");
    EXPECT_FALSE(none.evolved);
    const patternarg zero = parsepatternarg("p.png:+0");
    EXPECT_TRUE(zero.evolved);
    EXPECT_EQ(zero.generations, 0);
    const patternarg some = parsepatternarg("xq4_153@5,5:+4:rcw:+100000");
    EXPECT_TRUE(some.evolved);
    EXPECT_EQ(some.generations, 100004);
    EXPECT_EQ(some.turn, rcw);
    // The greatest count is itself accepted; one more is refused in RefusalsNameWhatCannotBeRead.
    EXPECT_EQ(parsepatternarg("p.png:+1000000000000000").generations, maxgenerations);
}

// Picture modifiers fill in the options the picture is read with; the last of each kind counts.
TEST_F(argument, PictureModifiersSetTheirOptions)
{
    // The options expected after every modifier has been read. first is the text of the first
    // picture modifier just as it was written, even where a later one of its kind replaces its
    // value.
    struct picture {
        std::string arg;
        bool fit;
        int width, height, threshold;
        bool invert;
        pictureoptions::dithering dither;
        std::string first;
    };
    const auto none = pictureoptions::none, diffusion = pictureoptions::diffusion,
               ordered = pictureoptions::ordered;
    // Options that an argument leaves out keep their defaults: a 320 by 240 box, threshold 50, no
    // inversion, no dithering. A bare fit sets the full box again, so fit=7x3:fit ends at 320 by
    // 240, not 7 by 3. In the last case rcw swaps the sides of fit=20x10, which gives a width of
    // 10 and a height of 20.
    const picture cases[] = {
        {"p.png:fit", true, 320, 240, 50, false, none, "fit"},
        {"p.png:fit=100x50", true, 100, 50, 50, false, none, "fit=100x50"},
        {"p.png:fit=1x1:fit=320x240", true, 320, 240, 50, false, none, "fit=1x1"},
        {"p.png:fit=7x3:fit", true, 320, 240, 50, false, none, "fit=7x3"},
        {"p.png:threshold=0", false, 320, 240, 0, false, none, "threshold=0"},
        {"p.png:threshold=30:threshold=100", false, 320, 240, 100, false, none, "threshold=30"},
        {"p.png:invert", false, 320, 240, 50, true, none, "invert"},
        {"p.png:dither", false, 320, 240, 50, false, diffusion, "dither"},
        {"p.png:dither=ordered", false, 320, 240, 50, false, ordered, "dither=ordered"},
        {"p.png:dither=ordered:dither", false, 320, 240, 50, false, diffusion, "dither=ordered"},
        // fit=WxH is the size as finally placed: turned a quarter, the box before the turn is H x
        // W.
        {"p.png@1,2:rcw:invert:threshold=70:dither:fit=20x10", true, 10, 20, 70, true, diffusion,
         "invert"},
    };
    for (const picture &c : cases) {
        SCOPED_TRACE(c.arg);
        const patternarg a = parsepatternarg(c.arg);
        EXPECT_TRUE(a.picture.given);
        EXPECT_EQ(a.picture.fit, c.fit);
        EXPECT_EQ(a.picture.fitwidth, c.width);
        EXPECT_EQ(a.picture.fitheight, c.height);
        EXPECT_EQ(a.picture.threshold, c.threshold);
        EXPECT_EQ(a.picture.invert, c.invert);
        EXPECT_EQ(a.picture.dither, c.dither);
        EXPECT_EQ(a.firstpicture, c.first);
    }
    // Picture modifiers must leave the place and the orientation of the same argument as they were
    // read.
    const patternarg turned = parsepatternarg("p.png@1,2:rcw:invert");
    EXPECT_EQ(turned.turn, rcw);
    EXPECT_TRUE(turned.placed);
}

// What cannot be read is refused naming the argument and the part of it that is wrong.
TEST_F(argument, RefusalsNameWhatCannotBeRead)
{
    // The messages are compared whole, so these shared pieces must match the parser's wording to
    // the letter. A new modifier that joins the parser's list has to be added here as well.
    const std::string expected =
        "expected an orientation (identity, flip, flip_x, flip_y, rcw, rccw, swap_xy, "
        "swap_xy_flip), +N, clip, fit, fit=WxH, scale=K, threshold=P, invert, dither or "
        "dither=ordered";
    const std::string fit = "expected fit=WxH, a width of 1 to 320 and a height of 1 to 240";
    // Starts with the closing quote, because each case ends its own text with the opening quote
    // and the bad place.
    const std::string place =
        "\"; expected @X,Y, column X and row Y of the pattern's top-left cell";
    struct refusal {
        std::string arg, says;
    };
    // Many cases sit one step past a limit: 321 wide, 241 high, a threshold of 101, a count of
    // 1000000000000001. In the case with two counts each is within the limit alone, but
    // 600000000000000 + 400000000000001 is one too many, so it is the second that the message
    // names. Others check that numbers are read strictly: a plus sign or doubled minus in a place,
    // a capital X in fit, or anything after the last digit is refused.
    const refusal cases[] = {
        {"", "an empty argument names no pattern"},
        {"@10,20", "@10,20: a place must follow its pattern with no blank between them, as in "
                   "glider.rle@10,20"},
        {":rcw", ":rcw: a modifier must follow its pattern with no blank between them, as in "
                 "glider.rle:rcw"},
        {"p.png@1", "p.png@1: bad place \"@1" + place},
        {"p.png@1,2,3", "p.png@1,2,3: bad place \"@1,2,3" + place},
        {"p.png@1234567,0", "p.png@1234567,0: bad place \"@1234567,0" + place},
        {"p.png@--1,0", "p.png@--1,0: bad place \"@--1,0" + place},
        {"p.png@+1,0", "p.png@+1,0: bad place \"@+1,0" + place},
        {"p.png@1,2x:rcw", "p.png@1,2x:rcw: bad place \"@1,2x" + place},
        {"p.png@1,2@3,4", "p.png@1,2@3,4: bad place \"@1,2@3,4" + place},
        {"p.png:", "p.png:: an empty modifier (two ':' together, or one at the end)"},
        {"p.png::rcw", "p.png::rcw: an empty modifier (two ':' together, or one at the end)"},
        {"p.png:spin", "p.png:spin: unknown modifier \"spin\"; " + expected},
        {"p.png:RCW", "p.png:RCW: unknown modifier \"RCW\"; " + expected},
        {"p.png:rcw@1,1", "p.png:rcw@1,1: unknown modifier \"rcw@1,1\"; " + expected +
                              "; @X,Y goes before the modifiers"},
        {"p.png:invert=1", "p.png:invert=1: unknown modifier \"invert=1\"; " + expected},
        {"p.png:+", "p.png:+: modifier \"+\": expected +N, a number of generations"},
        {"p.png:+x", "p.png:+x: modifier \"+x\": expected +N, a number of generations"},
        {"p.png:+1x", "p.png:+1x: modifier \"+1x\": expected +N, a number of generations"},
        {"p.png:++1", "p.png:++1: modifier \"++1\": expected +N, a number of generations"},
        {"p.png:+-1", "p.png:+-1: modifier \"+-1\": a negative number of generations"},
        {"p.png:+1000000000000001",
         "p.png:+1000000000000001: modifier \"+1000000000000001\": more than 1000000000000000 "
         "generations"},
        {"p.png:+99999999999999999999999",
         "p.png:+99999999999999999999999: modifier \"+99999999999999999999999\": more than "
         "1000000000000000 generations"},
        {"p.png:+600000000000000:+400000000000001:rcw",
         "p.png:+600000000000000:+400000000000001:...: modifier \"+400000000000001\": more than "
         "1000000000000000 generations in all"}, // the argument cut at 40 characters
        {"p.png:fit=", "p.png:fit=: modifier \"fit=\": " + fit},
        {"p.png:fit=0x10", "p.png:fit=0x10: modifier \"fit=0x10\": " + fit},
        {"p.png:fit=321x10", "p.png:fit=321x10: modifier \"fit=321x10\": " + fit},
        {"p.png:fit=10x241", "p.png:fit=10x241: modifier \"fit=10x241\": " + fit},
        {"p.png:fit=10x0", "p.png:fit=10x0: modifier \"fit=10x0\": " + fit},
        {"p.png:fit=10", "p.png:fit=10: modifier \"fit=10\": " + fit},
        {"p.png:fit=x10", "p.png:fit=x10: modifier \"fit=x10\": " + fit},
        {"p.png:fit=10x10x", "p.png:fit=10x10x: modifier \"fit=10x10x\": " + fit},
        {"p.png:fit=-1x5", "p.png:fit=-1x5: modifier \"fit=-1x5\": " + fit},
        {"p.png:fit=10X10", "p.png:fit=10X10: modifier \"fit=10X10\": " + fit},
        {"p.png:threshold=101", "p.png:threshold=101: modifier \"threshold=101\": expected "
                                "threshold=P, a percentage from 0 to 100"},
        {"p.png:threshold=", "p.png:threshold=: modifier \"threshold=\": expected threshold=P, a "
                             "percentage from 0 to 100"},
        {"p.png:threshold=5%", "p.png:threshold=5%: modifier \"threshold=5%\": expected "
                               "threshold=P, a percentage from 0 to 100"},
        {"p.png:dither=floyd",
         "p.png:dither=floyd: modifier \"dither=floyd\": expected dither or dither=ordered"},
        // No file has the whole name, so the pattern ends at the first '@' or ':', and the rest
        // is read as a place and modifiers.
        {"missing.rle@1,x", "missing.rle@1,x: no such file, nor missing.rle followed by a place or "
                            "modifiers: bad place \"@1,x" +
                                place},
        {"13:00.rle", "13:00.rle: no such file, nor 13 followed by a place or modifiers: unknown "
                      "modifier \"00.rle\"; " +
                          expected},
        {"xq4_153:spin", "xq4_153:spin: unknown modifier \"spin\"; " + expected},
        {"-@1", "-@1: bad place \"@1" + place},
        {"-:spin", "-:spin: unknown modifier \"spin\"; " + expected},
    };
    // Only a patternerror is caught. An argument that is accepted adds a failure and the loop goes
    // on to the next case; any other exception ends the test as failed.
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.arg);
        try {
            parsepatternarg(c.arg);
            ADD_FAILURE() << "taken";
        } catch (const patternerror &e) {
            // says is a std::string, so the text itself is compared and not a pointer to it.
            EXPECT_EQ(e.what(), c.says);
        }
    }
}

// However long an argument, a refusal echoes it, and the part that is wrong, cut short.
TEST_F(argument, LongArgumentsAreCutShortInMessages)
{
    // A hundred thousand digits overflow any built-in integer and are longer than any path Linux
    // takes, so the same string strains the number reading and the search for a file name.
    const std::string many(100000, '1');
    // The long part stands in a different position each time: the column, the row, an unknown
    // modifier, a count, a fit size, a run of empty modifiers, and a pattern name followed by a
    // bad place or by an empty modifier. Each position can lead to a different message, and each
    // message has to do its own cutting.
    for (const std::string &arg :
         {"p.png@" + many, "p.png@1," + many + "x", "p.png:" + many, "p.png:+" + many,
          "p.png:fit=" + many, "p.png" + std::string(50000, ':'), many + "@1,x", many + ":"}) {
        // Only the first 20 characters go in the trace, or a failure would print the whole
        // argument.
        SCOPED_TRACE(arg.substr(0, 20));
        try {
            parsepatternarg(arg);
            ADD_FAILURE() << "taken";
        } catch (const patternerror &e) {
            // The bound covers the whole message, its fixed wording included, so it must leave
            // room for the long list of modifiers that an unknown one brings. The dots show that
            // the text was cut and not merely left out.
            EXPECT_LT(std::string(e.what()).size(), 400u) << e.what();
            EXPECT_NE(std::string(e.what()).find("..."), std::string::npos) << e.what();
        }
    }
}

} // namespace
