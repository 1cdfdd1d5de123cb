// SPDX-License-Identifier: MIT
// Telling the formats apart by content, and whether a pattern fits the board where it is placed.
#include "readpattern.h"

#include "formats.h"
#include "input.h"

#include "text.h"

namespace
{

const char textformats[] = "RLE, plaintext, Life 1.05, Life 1.06, macrocell";

using reader = pattern (*)(const std::string &, const std::string &);

// The reader of the text format that the first line that is not blank shows: the headers of Life
// 1.0x and macrocell, a "#P X Y" line (Life 1.05 without its header, as search programs write
// it), then RLE ('#' comments, or the "x = " header) and plaintext ('!' comments, or a row of
// cells); none when it shows none of them. MCell, whose cells are in '#' lines too, is refused.
reader textreader(const std::string &text, const std::string &name)
{
    lines in(text);
    std::string_view line;
    while (in.next(&line)) {
        const std::string_view s = line.substr(firstchar(line));
        if (s.empty())
            continue;
        const size_t next = firstchar(s.substr(1)) + 1;
        if (s.substr(0, 10) == "#Life 1.05")
            return parselife105;
        if (s.substr(0, 10) == "#Life 1.06")
            return parselife106;
        if (s.substr(0, 4) == "[M2]")
            return parsemacrocell;
        if (s.substr(0, 3) == "#P ")
            return parselife105;
        if (s.substr(0, 6) == "#MCell")
            throw patternerror(name + ": MCell, a format lifeseed does not read");
        if (s[0] == '#' || ((s[0] == 'x' || s[0] == 'X') && next < s.size() && s[next] == '='))
            return parserle;
        if (s[0] == '!' || s[0] == '.' || s[0] == 'O')
            return parseplaintext;
        break;
    }
    return nullptr;
}

using picturereader = pattern (*)(const std::string &, const std::string &, const pictureoptions &);

// The picture format that the bytes begin with, by its signature, and its reader; none when they
// begin with none of them.
const char *picturekind(const std::string &bytes, picturereader *read = nullptr)
{
    const struct {
        const char *kind;
        picturereader read;
        bool is;
    } kinds[] = {
        {"PNG", parsepng, bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0},
        {"JPEG", parsejpeg, bytes.compare(0, 3, "\xff\xd8\xff") == 0},
        {"GIF", parsegif, bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0},
        {"WebP", parsewebp,
         bytes.compare(0, 4, "RIFF") == 0 && bytes.size() >= 12 &&
             bytes.compare(8, 4, "WEBP") == 0},
        {"BMP", parsebmp, bytes.compare(0, 2, "BM") == 0},
    };
    for (const auto &k : kinds)
        if (k.is) {
            if (read)
                *read = k.read;
            return k.kind;
        }
    return nullptr;
}

} // namespace

std::string offboard(const pattern &p, long x, long y)
{
    std::string why;
    if (p.width == 0 || p.height == 0) // no cell, so none off the board
        return why;
    if (x < 0)
        also(why, many(-x, "column") + " off the left edge");
    if (x + p.width > boardwidth)
        also(why, many(x + p.width - boardwidth, "column") + " off the right edge");
    if (y < 0)
        also(why, many(-y, "row") + " off the top edge");
    if (y + p.height > boardheight)
        also(why, many(y + p.height - boardheight, "row") + " off the bottom edge");
    return why;
}

pattern parsepattern(const std::string &bytes, const std::string &name,
                     const pictureoptions &options)
{
    if (bytes.empty())
        throw patternerror(name + ": empty file");
    picturereader picture;
    if (picturekind(bytes, &picture))
        return picture(bytes, name, options);
    if (options.given)
        throw patternerror(name + ": not a picture, so it takes no picture modifier (:fit, "
                                  ":threshold, :invert, :dither)");
    if (bytes.size() > maxinput)
        throw patternerror(name + ": larger than " + mebibytes(maxinput) +
                           ", too large for a pattern");
    if (bytes.compare(0, 2, "\x1f\x8b") == 0) {
        // Only text is read from gzip data: a picture is compressed already, and gzip data within
        // gzip data could go on unwinding for ever.
        const std::string text = gunzip(bytes, name);
        if (const char *kind = picturekind(text))
            throw patternerror(name + ": gzip data holding a " + kind +
                               " picture, which lifeseed reads only as it is");
        if (const reader read = textreader(text, name))
            return read(text, name);
        throw patternerror(name + ": gzip data holding no pattern that lifeseed reads (tried " +
                           textformats + ")");
    }
    if (const reader read = textreader(bytes, name))
        return read(bytes, name);
    throw patternerror(name + ": not a pattern or picture that lifeseed reads (tried " +
                       textformats + ", PNG, JPEG, GIF, WebP, BMP and gzip)");
}

pattern parsepattern(const std::string &bytes, const std::string &name)
{
    return parsepattern(bytes, name, pictureoptions());
}

pattern readpattern(const std::string &path, const pictureoptions &options)
{
    return parsepattern(readinput(path), excerpt(path), options);
}

pattern readpattern(const std::string &path)
{
    return readpattern(path, pictureoptions());
}
