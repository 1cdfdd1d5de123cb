// SPDX-License-Identifier: MIT
// lifeseed: draws Life patterns and pictures onto a 320 x 240 board and writes it as life's seed.
#include <errno.h>
#include <getopt.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "argument.h"
#include "bmpwrite.h"
#include "collection.h"
#include "formats.h"
#include "future.h"
#include "input.h"
#include "orient.h"
#include "output.h"
#include "preview.h"
#include "readpattern.h"
#include "report.h"
#include "soup.h"
#include "step.h"

static const char usage[] =
    "usage: lifeseed [-fn] [-o FILE] [--preview=GIF [--generations=N]] [--report]\n"
    "                PATTERN[@X,Y][:MODIFIER]...\n"
    "Draws each PATTERN onto a 320 x 240 board, its top-left cell at column X, row Y,\n"
    "or centred without @X,Y, and writes the board to FILE (life.bmp by default) as a\n"
    "seed for life. Live cells win where patterns overlap. A PATTERN is a Life\n"
    "pattern file (RLE, plaintext, Life 1.05, Life 1.06 or macrocell, plain or\n"
    "gzipped), a picture (PNG, JPEG, GIF, WebP, HEIC, AVIF, TIFF or BMP), a seed (a\n"
    "BMP that life reads: palette index 0 live, placed at 0,0 without @X,Y), an\n"
    "apgcode such as xq4_153, the name of a pattern of the collection (see --list),\n"
    "soup (a random pattern), or - for standard input (./- is a file named -). Each\n"
    "MODIFIER turns it about its box (identity, flip, flip_x, flip_y, rcw, rccw,\n"
    "swap_xy, swap_xy_flip), takes it +N generations on, in the frame of its\n"
    "generation 0 (a 320 x 240 seed: on life's board), lets it run off the board\n"
    "(clip), or changes how a picture becomes cells: fit (scaled down to the board as\n"
    "it finally stands), fit=WxH, scale=K (each pixel K x K cells), threshold=P (live\n"
    "below P% luminance, 50 by default), invert, dither or dither=ordered. A soup\n"
    "takes size=WxH (16x16 by default), density=P (50) and random=N (1).\n"
    "  -o, --output=FILE  write the seed to FILE; - is standard output, if not a tty\n"
    "  -f, --force        replace FILE even when it is neither empty nor a seed (a\n"
    "                     BMP), or is write-protected; and GIF when it is not a GIF\n"
    "  -n, --dry-run      draw and check everything, but write no seed\n"
    "  --preview=GIF      write an animated GIF of what life shows, a frame a\n"
    "                     generation until the board repeats (at most 1000 frames);\n"
    "                     - is standard output\n"
    "  --generations=N    the preview shows generations 0 to N (N up to 10000)\n"
    "  --report           print when the board settles, into what period, and what\n"
    "                     it leaves\n"
    "  --list             list the collection: each name, kind, size, what it is\n"
    "  -h, --help         print this help\n"
    "  -V, --version      print the version\n"
    "Exit status: 0 written; 1 a pattern, a file or the output failed; 2 a wrong\n"
    "command line.\n";

// A wrong command line: status 2, and a pointer to the help.
struct usageerror : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The long options without a short one, by the values getopt gives them.
enum { help = 256, version, list, previewing, generationsgiven, reporting };

struct options {
    std::string output = "life.bmp";
    bool force = false;
    bool dryrun = false;
    std::string preview;   // the preview's file, when one is asked for
    long generations = -1; // --generations, or -1: until the board repeats
    bool report = false;
    int printing = 0;                  // help, version or list, once read: the run prints it alone
    std::vector<std::string> patterns; // in order
};

// The options, wherever they stand before "--", and the patterns. "-@X,Y" and "-:MODIFIER",
// standard input placed or modified, are taken as patterns before getopt could read '@' or ':' as
// options.
static options readoptions(int argc, char **argv)
{
    static const option longoptions[] = {
        {"output", required_argument, nullptr, 'o'},
        {"force", no_argument, nullptr, 'f'},
        {"help", no_argument, nullptr, help},
        {"version", no_argument, nullptr, version},
        {"list", no_argument, nullptr, list},
        {"dry-run", no_argument, nullptr, 'n'},
        {"preview", required_argument, nullptr, previewing},
        {"generations", required_argument, nullptr, generationsgiven},
        {"report", no_argument, nullptr, reporting},
        {}};
    options o;
    bool output = false, generations = false;
    opterr = 0; // every message is lifeseed's own
    while (!o.printing) {
        if (optind < argc && standardinput(argv[optind])) {
            o.patterns.push_back(argv[optind++]);
            continue;
        }
        const int at = optind;
        const int c = getopt_long(argc, argv, "+:fno:hV", longoptions, nullptr);
        const std::string given = argv[optind - 1]; // the option, when it is the last in its word
        if (c == -1 && optind == argc)
            break;
        if (c == -1 && optind > at) { // past "--": all the rest are patterns
            o.patterns.insert(o.patterns.end(), argv + optind, argv + argc);
            break;
        }
        switch (c) {
        case -1:
            o.patterns.push_back(argv[optind++]);
            break;
        case 'o':
            if (output)
                throw usageerror("-o (--output) given twice");
            if (!*optarg)
                throw usageerror("-o (--output) needs a file name, not an empty one");
            o.output = optarg;
            output = true;
            break;
        case 'f':
            o.force = true;
            break;
        case 'n':
            o.dryrun = true;
            break;
        case previewing:
            if (!o.preview.empty())
                throw usageerror("--preview given twice");
            if (!*optarg)
                throw usageerror("--preview needs a file name, not an empty one");
            o.preview = optarg;
            break;
        case generationsgiven: {
            const std::string n = optarg;
            size_t end = 0;
            long value = 0;
            if (generations)
                throw usageerror("--generations given twice");
            if (!number(n, &end, maxpreviewgenerations, &value) || end != n.size() ||
                value > maxpreviewgenerations)
                throw usageerror("--generations=" + excerpt(n) + ": not a number from 0 to " +
                                 std::to_string(maxpreviewgenerations));
            o.generations = value;
            generations = true;
            break;
        }
        case reporting:
            o.report = true;
            break;
        case help:
        case version:
        case list:
            o.printing = c;
            break;
        case 'h':
            o.printing = help;
            break;
        case 'V':
            o.printing = version;
            break;
        case ':':
            if (optopt == generationsgiven)
                throw usageerror("--generations needs a number");
            if (optopt == previewing)
                throw usageerror("--preview needs a file name");
            throw usageerror(std::string(given.compare(0, 2, "--") == 0 ? "--output" : "-o") +
                             " needs a file name");
        default: // '?'
            if (optopt == 'f' || optopt == 'n' || optopt == help || optopt == version ||
                optopt == list || optopt == reporting)
                throw usageerror(excerpt(given) + ": takes no value");
            throw usageerror("unknown option " +
                             excerpt(optopt == 0 ? given : std::string("-") + char(optopt)));
        }
    }
    // Standard input that is a file or a pipe was likely meant to be read.
    struct stat in;
    if (o.patterns.empty() && !o.printing)
        throw usageerror(
            fstat(STDIN_FILENO, &in) == 0 &&
                    (S_ISREG(in.st_mode) || S_ISFIFO(in.st_mode) || S_ISSOCK(in.st_mode))
                ? "no pattern given; to read standard input, name it - (lifeseed -)"
                : "no pattern given");
    if (o.printing)
        return o;
    // Standard output holds one thing: the seed, the preview or the report.
    const bool seedout = o.output == "-" && !o.dryrun, previewout = o.preview == "-";
    if (seedout && previewout)
        throw usageerror("-o - and --preview=- both write to standard output");
    if (o.report && (seedout || previewout))
        throw usageerror(std::string("--report prints to standard output, where ") +
                         (seedout ? "-o -" : "--preview=-") + " writes too");
    if (generations && o.preview.empty())
        throw usageerror("--generations is the preview's; give --preview too");
    int standard = 0;
    for (const std::string &p : o.patterns)
        if (standardinput(p) && standard++)
            throw usageerror("standard input (-) given twice; it can be read only once");
    return o;
}

// Where a pattern that does not fit would: the places of generation 0's top-left cell, each end
// included, at which its cells, left and top of it, lie on the board; or that it fits nowhere.
static std::string fitsfrom(const pattern &p, long left, long top)
{
    if (p.width > boardwidth || p.height > boardheight)
        return "it fits nowhere on it; :clip draws the part that lies on the board";
    const auto place = [](long x, long y) { return std::to_string(x) + "," + std::to_string(y); };
    return "it fits with its top-left cell from " + place(-left, -top) + " to " +
           place(boardwidth - p.width - left, boardheight - p.height - top);
}

// Draws the pattern that a names onto the board, where it asks.
static void draw(bmpimage *board, const patternarg &a)
{
    const std::string shown = excerpt(a.arg);
    if (a.picture.given && (a.from == patternarg::apgcode || a.from == patternarg::soup))
        throw std::runtime_error(
            shown + ": \"" + excerpt(a.firstpicture) + "\" is a picture modifier, and " +
            (a.from == patternarg::soup ? "a soup" : "an apgcode") + " is a Life pattern");
    struct stat st;
    if (a.from == patternarg::missing && collectionname(a.path) && stat(a.path.c_str(), &st) != 0 &&
        errno == ENOENT)
        throw patternerror(nosuchname(a.path));
    // The picture modifiers act on the picture as it becomes cells, the orientations on the cells.
    // A name's file is read under the name, which its path cut short would hide. What is missing
    // is read as a file all the same, so that the system says why it cannot be opened.
    pattern p;
    switch (a.from) {
    case patternarg::apgcode:
        p = apgcodepattern(a.path);
        break;
    case patternarg::soup:
        p = soup(a.soupwidth, a.soupheight, a.soupdensity, a.souprandom);
        break;
    case patternarg::name:
        p = parsepattern(readinput(a.named), excerpt(a.path), a.picture);
        break;
    case patternarg::file:
    case patternarg::missing:
        p = readpattern(a.path, a.picture);
        break;
    }
    p = orient(p, a.turn);
    // +N keeps generation 0's frame: @X,Y places generation 0's top-left cell, and the evolved
    // cells lie left and top of it. Turned first or last, the cells are the same.
    long left = 0, top = 0;
    if (a.evolved && p.seed) {
        // A seed's generations are life's own: on the board, whose edges are dead.
        if (p.width != boardwidth || p.height != boardheight)
            throw patternerror(shown + ": +N takes a seed on as life does, on the whole " +
                               std::to_string(boardwidth) + " x " + std::to_string(boardheight) +
                               " board, and this seed is " + std::to_string(p.width) + " x " +
                               std::to_string(p.height));
        p = boardafter(p, a.generations, shown);
        p.seed = true;
    } else if (a.evolved) {
        p = evolve(p, a.generations, shown, &left, &top);
    }
    long x = a.x + left, y = a.y + top;
    if (!a.placed && p.seed) { // where life shows it
        x = 0;
        y = 0;
    } else if (!a.placed) {
        x = (boardwidth - p.width) / 2;
        y = (boardheight - p.height) / 2;
    }
    if (const std::string off = offboard(p, x, y); !off.empty() && !a.clip)
        throw std::runtime_error(shown + ": does not fit: its " + std::to_string(p.width) + " x " +
                                 std::to_string(p.height) + " cells at column " +
                                 std::to_string(x) + ", row " + std::to_string(y) + " are " + off +
                                 " of the " + std::to_string(boardwidth) + " x " +
                                 std::to_string(boardheight) + " board; " + fitsfrom(p, left, top));
    // With :clip the cells off the board are dropped.
    for (long py = std::max(0L, -y); py < p.height && y + py < boardheight; py++)
        for (long px = std::max(0L, -x); px < p.width && x + px < boardwidth; px++)
            if (p.cells[size_t(py) * p.width + size_t(px)])
                board->pixels[size_t(y + py) * boardwidth + size_t(x + px)] = live;
}

static int fail(const std::string &why, int status)
{
    fprintf(stderr, "lifeseed: %s\n", why.c_str());
    return status;
}

// Help and version go to stdout; a write of them that fails is an error like any other.
static int print(const char *text)
{
    if (fputs(text, stdout) == EOF || fflush(stdout) != 0)
        return fail(std::string("cannot write to standard output: ") + strerror(errno), 1);
    return 0;
}

int main(int argc, char **argv)
{
    try {
        const options o = readoptions(argc, argv);
        if (o.printing == help)
            return print(usage);
        if (o.printing == version)
            return print("lifeseed " LIFE_VERSION "\n");
        if (o.printing == list)
            return print(collectionlist().c_str());
        std::vector<patternarg> patterns;
        std::vector<std::string> inputs;
        for (const std::string &arg : o.patterns) {
            patterns.push_back(parsepatternarg(arg));
            // A name's file in the collection is as much an input as a file given by its path.
            const patternarg &a = patterns.back();
            if (a.from == patternarg::file)
                inputs.push_back(a.path);
            else if (a.from == patternarg::name)
                inputs.push_back(a.named);
        }
        const seedoutput out = o.dryrun ? seedoutput() : seedtarget(o.output, inputs, o.force);
        const seedoutput preview =
            o.preview.empty()
                ? seedoutput()
                : previewtarget(o.preview, inputs, o.dryrun ? nullptr : &out, o.force);

        bmpimage board;
        board.width = boardwidth;
        board.height = boardheight;
        board.bits = 4;
        board.pixels.assign(size_t(boardwidth) * boardheight, dead); // vgapalette's white
        for (const patternarg &a : patterns)
            draw(&board, a);
        // The preview before the seed: a preview that fails leaves the old seed as it was.
        pattern seed;
        seed.width = boardwidth;
        seed.height = boardheight;
        for (const uint8_t v : board.pixels)
            seed.cells.push_back(v == live);
        if (!o.preview.empty())
            writepreview(preview, seed, previewframes(seed, o.generations));
        if (!o.dryrun)
            writeseed(out, encodebmp(board));
        if (o.report)
            return print(report(seed, o.dryrun || o.output == "-" ? "seed" : excerpt(o.output),
                                collectioncodes(collectionfolder()))
                             .c_str());
        return 0;
    } catch (const usageerror &e) {
        return fail(std::string(e.what()) + "; try lifeseed --help", 2);
    } catch (const std::bad_alloc &) {
        return fail("out of memory", 1);
    } catch (const std::runtime_error &e) {
        return fail(e.what(), 1);
    }
}
