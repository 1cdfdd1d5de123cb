// SPDX-License-Identifier: MIT
// The preview: an animated GIF of what life shows of a seed, generation by generation, streamed
// through giflib a frame at a time, each frame only the rectangle that changed.
#include "preview.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <gif_lib.h>

#include "text.h"

namespace
{

[[noreturn]] void cannot(const std::string &name, const std::string &why)
{
    throw std::runtime_error("cannot write the preview " +
                             (name == "-" ? std::string("to standard output") : excerpt(name)) +
                             ": " + why);
}

// Whether the regular file at path is empty or begins as a GIF does; why not, when it cannot tell.
bool giflike(const std::string &path, std::string *why)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = strerror(errno);
        return false;
    }
    char magic[4];
    ssize_t n;
    do
        n = read(fd, magic, sizeof magic);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        *why = strerror(errno);
    close(fd);
    return n == 0 || (n == 4 && memcmp(magic, "GIF8", 4) == 0);
}

// The extensions of the other formats lifeseed reads or writes, which a GIF's name may not end in.
bool otherformat(const std::string &name)
{
    static const char *const others[] = {".bmp",  ".png",  ".jpg", ".jpeg", ".webp", ".heic",
                                         ".heif", ".avif", ".tif", ".tiff", ".rle",  ".cells",
                                         ".lif",  ".life", ".mc",  ".gz",   ".txt"};
    std::string lower = name.substr(name.find_last_of('/') + 1);
    for (char &c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char *ext : others) {
        const size_t n = strlen(ext);
        if (lower.size() > n && lower.compare(lower.size() - n, n, ext) == 0)
            return true;
    }
    return false;
}

bool samefile(const struct stat &a, const std::string &path)
{
    struct stat b;
    return (path == "-" ? fstat(STDIN_FILENO, &b) : stat(path.c_str(), &b)) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where giflib's bytes go: a descriptor, written whole, the first failure kept.
struct sink {
    int fd;
    bool failed = false;
};

int writegif(GifFileType *gif, const GifByteType *bytes, int length)
{
    sink &s = *static_cast<sink *>(gif->UserData);
    for (int done = 0; done < length && !s.failed;) {
        const ssize_t n = write(s.fd, bytes + done, size_t(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            s.failed = true;
        else
            done += int(n);
    }
    return s.failed ? 0 : length;
}

// The rectangle of cells that differ between two boards: left, top, right, bottom, exclusive;
// empty when none do.
struct rectangle {
    int left = 0, top = 0, right = 0, bottom = 0;
};

rectangle changed(const pattern &a, const pattern &b)
{
    rectangle r{boardwidth, boardheight, 0, 0};
    for (int y = 0; y < boardheight; y++) {
        const uint8_t *p = &a.cells[size_t(y) * boardwidth], *q = &b.cells[size_t(y) * boardwidth];
        if (std::equal(p, p + boardwidth, q))
            continue;
        int left = 0, right = boardwidth;
        while (p[left] == q[left])
            left++;
        while (p[right - 1] == q[right - 1])
            right--;
        r.top = std::min(r.top, y);
        r.bottom = y + 1;
        r.left = std::min(r.left, left);
        r.right = std::max(r.right, right);
    }
    return r.bottom == 0 ? rectangle{} : r;
}

// Writes one frame: the rectangle of board, after its delay; GIF_ERROR when giflib fails.
int putframe(GifFileType *gif, const pattern &board, rectangle r)
{
    if (r.right <= r.left) // nothing changed: one pixel as it was, for the frame's delay
        r = rectangle{0, 0, 1, 1};
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = 2;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR ||
        EGifPutImageDesc(gif, r.left, r.top, r.right - r.left, r.bottom - r.top, false, nullptr) ==
            GIF_ERROR)
        return GIF_ERROR;
    GifPixelType line[boardwidth];
    for (int y = r.top; y < r.bottom; y++) {
        for (int x = r.left; x < r.right; x++)
            line[x - r.left] =
                board.cells[size_t(y) * boardwidth + size_t(x)] ? 0 : 1; // black live
        if (EGifPutLine(gif, line, r.right - r.left) == GIF_ERROR)
            return GIF_ERROR;
    }
    return GIF_OK;
}

// The whole GIF, written to fd: false, with why, when it cannot be.
bool gif(int fd, const pattern &seed, long frames, std::string *why)
{
    sink s{fd};
    int error = 0;
    GifFileType *gif = EGifOpen(&s, writegif, &error);
    if (!gif) {
        *why = GifErrorString(error) ? GifErrorString(error) : "giflib failed";
        return false;
    }
    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject *map = GifMakeMapObject(2, colours);
    EGifSetGifVersion(gif, true);
    // Looping for ever: the application extension that browsers read.
    const GifByteType loop[3] = {1, 0, 0};
    bool ok = map && EGifPutScreenDesc(gif, boardwidth, boardheight, 1, 1, map) != GIF_ERROR &&
              EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
              EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
              EGifPutExtensionBlock(gif, 3, loop) != GIF_ERROR &&
              EGifPutExtensionTrailer(gif) != GIF_ERROR;
    GifFreeMapObject(map);
    // Two boards, the frame's and the last, whatever the number of frames.
    const universeptr u = boundedboard(seed);
    pattern board = seed, last;
    for (long k = 0; ok && k < frames; k++) {
        if (k > 0) {
            stepboard(*u);
            last.cells.swap(board.cells);
            board = boardof(*u);
        }
        const rectangle r =
            k == 0 ? rectangle{0, 0, boardwidth, boardheight} : changed(last, board);
        ok = putframe(gif, board, r) != GIF_ERROR;
    }
    const int saved = errno;
    const auto giferror = [](int e) {
        const char *text = GifErrorString(e);
        return std::string(text ? text : "giflib failed");
    };
    if (!ok)
        *why = s.failed ? strerror(saved) : giferror(gif->Error);
    ok = EGifCloseFile(gif, &error) != GIF_ERROR && ok;
    if (ok)
        return true;
    if (why->empty())
        *why = s.failed ? strerror(errno) : giferror(error);
    return false;
}

} // namespace

seedoutput previewtarget(const std::string &name, const std::vector<std::string> &inputs,
                         const seedoutput *seed, bool force)
{
    seedoutput out;
    out.name = out.path = name;
    if (name == "-") {
        if (isatty(STDOUT_FILENO))
            cannot(name, "it is a terminal, and the preview is a picture; redirect it to a file");
        return out;
    }
    if (otherformat(name))
        cannot(name, "its name ends as another format's does, and the preview is a GIF");
    struct stat st;
    if (!followlinks(&out.path, &st))
        cannot(name, errno == ELOOP ? "a loop of symbolic links" : strerror(errno));
    if (seed && seed->name != "-" && seed->path == out.path)
        cannot(name, "it is also the seed's output");
    const mode_t mask = umask(0);
    umask(mask);
    out.mode = 0666 & ~mask;
    if (st.st_mode == 0)
        return out;
    if (!S_ISREG(st.st_mode))
        cannot(name, "not a regular file");
    if (seed && seed->name != "-" && samefile(st, seed->path))
        cannot(name, "it is also the seed's output");
    for (const std::string &input : inputs)
        if (samefile(st, input))
            cannot(name,
                   "it is also an input, " + (input == "-" ? "standard input" : excerpt(input)));
    std::string why;
    if (!force && !giflike(out.path, &why))
        cannot(name, why.empty() ? "it is not a GIF; -f (--force) replaces it"
                                 : "cannot read it to see whether it is a GIF (" + why +
                                       "); -f (--force) replaces it");
    out.mode = st.st_mode & 0777;
    return out;
}

long previewframes(const pattern &seed, long generations)
{
    if (generations >= 0)
        return generations + 1;
    const settling s = settle(seed, defaultpreviewframes);
    return s.settled() ? s.mu + s.period : defaultpreviewframes;
}

void writepreview(const seedoutput &out, const pattern &seed, long frames)
{
    std::string why;
    try {
        writestreamed(out, [&](int fd) { return gif(fd, seed, frames, &why); });
    } catch (const std::runtime_error &) {
        cannot(out.name, why.empty() ? strerror(errno) : why);
    }
}
