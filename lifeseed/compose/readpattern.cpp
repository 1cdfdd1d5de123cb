// SPDX-License-Identifier: MIT
// Telling the formats apart by content, and whether a pattern fits the board where it is placed.
#include "readpattern.h"

#include "formats.h"
#include "input.h"

#include "text.h"

namespace
{

const char textformats[] = "RLE, plaintext, Life 1.05, Life 1.06, macrocell";

using reader = pattern (*)(const std::string &, const std::string &, patternbound);

// Whether the text from its first line that is not blank is RLE runs alone, as people paste them
// ("bo$2bo$3o!"): up to the first '!' nothing but run counts, 'b', 'o', '$' and blanks, at least
// one 'o', and on its first line a run count or the '!'. Golly reads such a text as RLE; a first
// line of letters alone ("o$o") it reads as a picture of text, so that is left to no reader.
bool pastedruns(const std::string &text)
{
    lines in(text);
    std::string_view line;
    bool first = true, live = false, marked = false;
    while (in.next(&line)) {
        if (first && firstchar(line) == line.size())
            continue;
        bool counted = false;
        for (const char c : line) {
            if (c == '!') {
                if (first)
                    marked = true;
                return live && (marked || counted);
            }
            if (c == 'o')
                live = true;
            else if (c >= '0' && c <= '9')
                counted = true;
            else if (c != 'b' && c != '$' && !blank(c))
                return false;
        }
        marked = marked || (first && counted);
        first = false;
    }
    return live && marked;
}

// The reader of the text format that the first line that is not blank shows: the headers of Life
// 1.0x and macrocell, a "#P X Y" line (Life 1.05 without its header, as search programs write
// it), then RLE ('#' comments, the "x = " header, or runs alone) and plaintext ('!' comments, or a
// row of cells, '.', '*', 'O' or 'o'); none when it shows none of them. MCell, whose cells are in
// '#' lines too, is refused.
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
        if (pastedruns(text))
            return parserle;
        // Plaintext, or Golly's pictures of text, '*', 'O' and 'o' live.
        if (s[0] == '!' || s[0] == '.' || s[0] == 'O' || s[0] == 'o' || s[0] == '*')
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
    bool avif = false;
    const bool heif = heifbrand(bytes, &avif);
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
        {avif ? "AVIF" : "HEIF", parseheif, heif},
        // Either byte order, of classic TIFF (42) or BigTIFF (43).
        {"TIFF", parsetiff,
         bytes.compare(0, 4, "II*\0", 4) == 0 || bytes.compare(0, 4, "MM\0*", 4) == 0 ||
             bytes.compare(0, 4, "II+\0", 4) == 0 || bytes.compare(0, 4, "MM\0+", 4) == 0},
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
            return read(text, name, options.bound);
        throw patternerror(name + ": gzip data holding no pattern that lifeseed reads (tried " +
                           textformats + ")");
    }
    if (const reader read = textreader(bytes, name))
        return read(bytes, name, options.bound);
    throw patternerror(name + ": not a pattern or picture that lifeseed reads (tried " +
                       textformats + ", PNG, JPEG, GIF, WebP, HEIF, AVIF, TIFF, BMP and gzip)");
}

pattern parsepattern(const std::string &bytes, const std::string &name)
{
    return parsepattern(bytes, name, pictureoptions());
}

pattern readpattern(const std::string &path, const pictureoptions &options)
{
    // A picture too large for its decoder is refused from its header, before the rest is read.
    const std::string name = shownpath(path);
    // PNG, JPEG and GIF are then decoded as they are read, never held whole; the others are read
    // whole, to at most maxpicture, or maxinput for text.
    pattern streamed;
    bool wasstreamed = false;
    const auto lookat = [&](std::string_view head) -> streamreader {
        const std::string start(head.substr(0, 16));
        const char *kind = picturekind(start);
        const std::string k = kind ? kind : "";
        if (k == "PNG")
            pngheader(head, name);
        else if (k == "JPEG")
            jpegheader(head, name);
        else if (k == "GIF")
            gifheader(head, name);
        else if (k == "WebP")
            webpheader(head, name);
        using decoder =
            pattern (*)(const bytesource &, const std::string &, const pictureoptions &);
        const decoder decode = k == "PNG"                         ? decoder(parsepng)
                               : k == "JPEG" && jpegstreams(head) ? decoder(parsejpeg)
                               : k == "GIF"                       ? decoder(parsegif)
                                                                  : nullptr;
        if (!decode)
            return nullptr;
        return [&, decode](const bytesource &in) {
            streamed = decode(in, name, options);
            wasstreamed = true;
        };
    };
    const std::string bytes = streaminput(path, lookat);
    if (wasstreamed)
        return streamed;
    return parsepattern(bytes, name, options);
}

pattern readpattern(const std::string &path)
{
    return readpattern(path, pictureoptions());
}
