// SPDX-License-Identifier: MIT
// The grammar of one pattern on lifeseed's command line: PATTERN[@X,Y][:MODIFIER]...
#include "argument.h"

#include <limits.h>
#include <sys/stat.h>

#include <cctype>

#include "collection.h"
#include "formats.h"
#include "text.h"

namespace
{

// Golly's names of the orientations, in the order of the enum.
const char *const orientations[] = {"identity", "flip", "flip_x",  "flip_y",
                                    "rcw",      "rccw", "swap_xy", "swap_xy_flip"};

const char modifiers[] = "an orientation (identity, flip, flip_x, flip_y, rcw, rccw, swap_xy, "
                         "swap_xy_flip), +N, clip, fit, fit=WxH, scale=K, threshold=P, invert, "
                         "dither or dither=ordered";

// Whether path names an existing file but a folder, which shadows no name of a pattern; a path
// too long for the system names none.
bool exists(const std::string &path)
{
    struct stat st;
    return !path.empty() && path.size() < PATH_MAX && stat(path.c_str(), &st) == 0 &&
           !S_ISDIR(st.st_mode);
}

// Whether path names a pattern: a file, an apgcode or a name of the collection.
bool names(const std::string &path)
{
    return exists(path) || apgcodelike(path) || !collectionfile(path).empty();
}

// Where the pattern that arg names ends, and whether it is a file.
size_t patternend(const std::string &arg, bool *file)
{
    *file = true;
    if (standardinput(arg))
        return 1;
    if (exists(arg))
        return arg.size();
    for (size_t at = arg.find_last_of("@:"); at != std::string::npos && at > 0;
         at = arg.find_last_of("@:", at - 1))
        if (at < PATH_MAX && exists(arg.substr(0, at)))
            return at;
    *file = false;
    return std::min(arg.find_first_of("@:"), arg.size());
}

// An optional '-' and one to six digits at s[*at], moving *at past them.
bool coordinate(const std::string &s, size_t *at, long *v)
{
    const bool negative = *at < s.size() && s[*at] == '-';
    const size_t start = *at += negative;
    if (!number(s, at, 999999, v) || *at - start > 6)
        return false;
    *v = negative ? -*v : *v;
    return true;
}

// The number making up the whole of s from at, of at least least and at most most.
bool wholenumber(const std::string &s, size_t at, long least, long most, long *v)
{
    return number(s, &at, most, v) && at == s.size() && *v >= least && *v <= most;
}

// Reads the modifier m into a, or throws why not through fail.
template <class failure> void modifier(const std::string &m, patternarg *a, failure failed)
{
    const std::string shown = "modifier \"" + excerpt(m) + "\"";
    // A place written after the modifiers is the likeliest mistake in any of them.
    const auto fail = [&](const std::string &why) {
        failed(why + (m.find('@') != std::string::npos ? "; @X,Y goes before the modifiers" : ""));
    };
    const auto soupmodifier = [&] {
        if (a->from != patternarg::soup)
            fail(shown + ": a soup's modifier, and " + excerpt(a->path) + " is no soup");
        if (a->firstsoup.empty())
            a->firstsoup = m;
    };
    pictureoptions &picture = a->picture;
    bool ispicture = true;
    long n = 0, w = 0, h = 0;
    size_t at = 0;
    if (m.empty()) {
        fail("an empty modifier (two ':' together, or one at the end)");
    } else if (m[0] == '+') {
        if (m.size() > 1 && m[1] == '-')
            fail(shown + ": a negative number of generations");
        if (!number(m, &++at, maxgenerations, &n) || at != m.size())
            fail(shown + ": expected +N, a number of generations");
        if (n > maxgenerations - a->generations)
            fail(shown + ": more than " + std::to_string(maxgenerations) + " generations" +
                 (n > maxgenerations ? "" : " in all"));
        a->evolved = true;
        a->generations += n;
        ispicture = false;
    } else if (m == "clip") {
        a->clip = true;
        ispicture = false;
    } else if (m.compare(0, 6, "scale=") == 0) {
        if (!wholenumber(m, 6, 1, maxscale, &n))
            fail(shown + ": expected scale=K, a whole number from 1 to " +
                 std::to_string(maxscale));
        picture.scale = int(n);
    } else if (m.compare(0, 5, "size=") == 0) {
        ispicture = false;
        soupmodifier();
        const size_t x = m.find('x', 5);
        if (x == std::string::npos || !wholenumber(m.substr(0, x), 5, 1, boardwidth, &w) ||
            !wholenumber(m, x + 1, 1, boardheight, &h))
            fail(shown + ": expected size=WxH, a width of 1 to " + std::to_string(boardwidth) +
                 " and a height of 1 to " + std::to_string(boardheight));
        a->soupwidth = w;
        a->soupheight = h;
    } else if (m.compare(0, 8, "density=") == 0) {
        ispicture = false;
        soupmodifier();
        if (!wholenumber(m, 8, 0, 100, &n))
            fail(shown + ": expected density=P, a percentage from 0 to 100");
        a->soupdensity = int(n);
    } else if (m.compare(0, 7, "random=") == 0) {
        ispicture = false;
        soupmodifier();
        if (!wholenumber(m, 7, 0, maxrandom, &n))
            fail(shown + ": expected random=N, a whole number from 0 to " +
                 std::to_string(maxrandom));
        a->souprandom = (unsigned long long)n;
    } else if (m == "fit") {
        picture.fit = true;
        picture.fitwidth = boardwidth;
        picture.fitheight = boardheight;
    } else if (m.compare(0, 4, "fit=") == 0) {
        const size_t x = m.find('x', 4);
        if (x == std::string::npos || !wholenumber(m.substr(0, x), 4, 1, boardwidth, &w) ||
            !wholenumber(m, x + 1, 1, boardheight, &h))
            fail(shown + ": expected fit=WxH, a width of 1 to " + std::to_string(boardwidth) +
                 " and a height of 1 to " + std::to_string(boardheight));
        picture.fit = true;
        picture.fitwidth = int(w);
        picture.fitheight = int(h);
    } else if (m.compare(0, 10, "threshold=") == 0) {
        if (!wholenumber(m, 10, 0, 100, &n))
            fail(shown + ": expected threshold=P, a percentage from 0 to 100");
        picture.threshold = int(n);
    } else if (m == "invert") {
        picture.invert = true;
    } else if (m == "dither" || m == "dither=ordered") {
        picture.dither = m == "dither" ? pictureoptions::diffusion : pictureoptions::ordered;
    } else if (m.compare(0, 7, "dither=") == 0) {
        fail(shown + ": expected dither or dither=ordered");
    } else {
        ispicture = false;
        int o = 0;
        while (o < 8 && m != orientations[o])
            o++;
        if (o == 8)
            fail("unknown " + shown + "; expected " + modifiers);
        a->turn = compose(a->turn, orientation(o));
    }
    if (ispicture && !picture.given) {
        picture.given = true;
        a->firstpicture = m;
    }
}

} // namespace

bool standardinput(const std::string &arg)
{
    return arg == "-" || arg.compare(0, 2, "-@") == 0 || arg.compare(0, 2, "-:") == 0;
}

patternarg parsepatternarg(const std::string &arg)
{
    patternarg a;
    a.arg = arg;
    bool file = false;
    size_t at = patternend(arg, &file);
    a.path = arg.substr(0, at);
    if (file)
        a.from = patternarg::file;
    else if (apgcodelike(a.path))
        a.from = patternarg::apgcode;
    else if (namekey(a.path) == "soup")
        a.from = patternarg::soup;
    else if (!(a.named = collectionfile(a.path)).empty())
        a.from = patternarg::name;
    const auto fail = [&](const std::string &why) {
        // A pattern that is no file, no apgcode and no name of the collection may be a file name
        // misread; so may a name followed by what looks like the rest of a file's name.
        const bool misread = (a.from == patternarg::missing && !a.path.empty()) ||
                             (a.from != patternarg::file &&
                              arg.find_first_of("./", a.path.size()) != std::string::npos);
        throw patternerror(excerpt(arg) + ": " +
                           (misread ? "no such file, nor " + excerpt(a.path) +
                                          " followed by a place or modifiers: "
                                    : "") +
                           why);
    };
    if (arg.empty())
        throw patternerror("an empty argument names no pattern");
    // +N parted from its pattern by a blank, or glued to it without its ':'.
    const auto generations = [](const std::string &s, size_t from) {
        return from < s.size() && s.find_first_not_of("0123456789", from) == std::string::npos;
    };
    const size_t plus = a.path.rfind('+');
    if (!file && plus == 0 && generations(a.path, 1))
        throw patternerror(excerpt(arg) + ": +N must follow its pattern as :" + excerpt(a.path) +
                           ", with no blank between them, as in r-pentomino:" + excerpt(a.path));
    if (a.from == patternarg::missing && plus != std::string::npos && plus > 0 &&
        generations(a.path, plus + 1) && names(a.path.substr(0, plus)))
        throw patternerror(excerpt(arg) + ": +N must follow its pattern after a ':', as in " +
                           excerpt(a.path.substr(0, plus)) + ":" + excerpt(a.path.substr(plus)));
    if (at == 0)
        fail(std::string(arg[0] == '@' ? "a place" : "a modifier") +
             " must follow its pattern with no blank between them, as in glider.rle" +
             (arg[0] == '@' ? "@10,20" : ":rcw"));
    if (at < arg.size() && arg[at] == '@') {
        const size_t start = at++;
        const size_t end = std::min(arg.find(':', at), arg.size());
        if (!coordinate(arg, &at, &a.x) || at == arg.size() || arg[at++] != ',' ||
            !coordinate(arg, &at, &a.y) || at != end)
            fail("bad place \"" + excerpt(arg.substr(start, end - start)) +
                 "\"; expected @X,Y, column X and row Y of the pattern's top-left cell");
        a.placed = true;
    }
    while (at < arg.size()) { // at a ':'
        const size_t end = std::min(arg.find(':', at + 1), arg.size());
        modifier(arg.substr(at + 1, end - at - 1), &a, fail);
        at = end;
    }
    // The fit's box is the size as finally placed: a quarter turn stands a picture fitted to W x H
    // before it as H x W, so it is fitted to H x W.
    if (a.picture.fit && quarterturn(a.turn))
        std::swap(a.picture.fitwidth, a.picture.fitheight);
    if (a.clip)
        a.picture.bound = clipbound;
    return a;
}
