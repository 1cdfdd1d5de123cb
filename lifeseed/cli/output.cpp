// SPDX-License-Identifier: MIT
// Where lifeseed's seed goes, and writing it there so that no run, failed or killed, loses a file.
#include "output.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "text.h"

namespace
{

// Throws "cannot write NAME: why".
[[noreturn]] void cannot(const std::string &name, const std::string &why)
{
    throw std::runtime_error("cannot write " +
                             (name == "-" ? "the seed to standard output" : shownpath(name)) +
                             ": " + why);
}

bool writeall(int fd, const std::string &bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) { // no error, and no progress: as a full device, not the errno of a call before
            errno = ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

} // namespace

bool followlinks(std::string *path, struct stat *st)
{
    for (int links = 0; links <= 40; links++) { // as many as the kernel itself follows
        if (lstat(path->c_str(), st) != 0) {
            st->st_mode = 0;
            return errno == ENOENT;
        }
        if (!S_ISLNK(st->st_mode))
            return true;
        char to[PATH_MAX];
        const ssize_t n = readlink(path->c_str(), to, sizeof to);
        if (n < 0 || size_t(n) == sizeof to) {
            errno = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const size_t slash = path->rfind('/');
        *path = to[0] == '/' || slash == std::string::npos
                    ? std::string(to, size_t(n))
                    : path->substr(0, slash + 1) + std::string(to, size_t(n));
    }
    errno = ELOOP;
    return false;
}

namespace
{

// Whether the regular file at path is empty or begins with a BMP's file header; why not, when it
// cannot tell.
bool seedlike(const std::string &path, std::string *why)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = strerror(errno);
        return false;
    }
    unsigned char header[14];
    size_t n = 0;
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    while (ok && n < sizeof header) {
        const ssize_t got = read(fd, header + n, sizeof header - n);
        if (got < 0 && errno == EINTR)
            continue;
        ok = got >= 0;
        if (got <= 0)
            break;
        n += size_t(got);
    }
    if (!ok)
        *why = strerror(errno);
    close(fd);
    return ok && (n == 0 || bmpfileheader(header, n, (unsigned long long)st.st_size));
}

// Whether name ends as a picture's name does, in any case; the kind, then.
const char *picturename(const std::string &name)
{
    static const char *const kinds[][2] = {{".png", "PNG"},   {".gif", "GIF"},   {".jpg", "JPEG"},
                                           {".jpeg", "JPEG"}, {".webp", "WebP"}, {".heic", "HEIF"},
                                           {".heif", "HEIF"}, {".avif", "AVIF"}, {".tif", "TIFF"},
                                           {".tiff", "TIFF"}};
    for (const auto &k : kinds) {
        const size_t n = strlen(k[0]);
        if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, k[0]) == 0)
            return k[1];
    }
    return nullptr;
}

// Whether the file at path begins with a BMP's 14-byte file header (bmpfileheader). Every input
// is read whole before the output is written, and the output replaces its target whole, so a seed
// that is also an input is safe to replace.
bool bmpfile(const std::string &path)
{
    std::string why;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0 && seedlike(path, &why);
}

// Gives the unnamed file fd the name *name, ending in six random hex digits, in its folder.
bool nametemp(int fd, std::string *name)
{
    char self[32];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; attempt++) {
        unsigned random = 0;
        if (getrandom(&random, sizeof random, 0) != sizeof random)
            return false;
        char suffix[8];
        snprintf(suffix, sizeof suffix, "%06x", random & 0xffffff);
        name->replace(name->size() - 6, 6, suffix); // in place: nothing is allocated
        if (linkat(AT_FDCWD, self, AT_FDCWD, name->c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT && linkat(fd, "", AT_FDCWD, name->c_str(), AT_EMPTY_PATH) == 0))
            return true;
        if (errno != EEXIST)
            break;
    }
    return false;
}

// Writes bytes beside path and renames them over it, so that no reader ever sees half a seed.
// The file is unnamed while it is written, where the file system has unnamed files, and named
// from the start where it does not. From its naming to its rename, or its removal when anything
// fails, every signal that can be blocked is, so that only SIGKILL can leave it behind; signals
// that come meanwhile take effect once it is gone.
bool replace(const std::string &path, const std::function<bool(int)> &fill, mode_t mode)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    std::string temp = folder + "/.lifeseed-XXXXXX";
    sigset_t all, old;
    sigfillset(&all);
    bool blocked = false, named = false;
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        blocked = sigprocmask(SIG_SETMASK, &all, &old) == 0;
        fd = mkstemp(temp.data());
        named = fd >= 0;
    }
    bool ok = fd >= 0 && fchmod(fd, mode) == 0 && fill(fd) && fsync(fd) == 0;
    if (ok && unnamed) {
        blocked = sigprocmask(SIG_SETMASK, &all, &old) == 0;
        ok = named = nametemp(fd, &temp);
    }
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    const int saved = errno;
    if (fd >= 0)
        close(fd);
    if (!ok && named)
        unlink(temp.c_str());
    if (blocked)
        sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    return ok;
}

} // namespace

bool bmpfileheader(const unsigned char *bytes, size_t n, unsigned long long filesize)
{
    if (n < 14 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const unsigned long long size = bytes[2] | unsigned(bytes[3]) << 8 | unsigned(bytes[4]) << 16 |
                                    (unsigned long long)bytes[5] << 24;
    return size == filesize && bytes[6] == 0 && bytes[7] == 0 && bytes[8] == 0 && bytes[9] == 0;
}

seedoutput seedtarget(const std::string &name, const std::vector<std::string> &inputs, bool force)
{
    seedoutput out;
    out.name = out.path = name;
    if (const char *kind = picturename(name))
        cannot(name, std::string("its name is a ") + kind +
                         " picture's, and lifeseed writes only BMP seeds (name it .bmp, or - for "
                         "standard output)");
    // A path to standard output itself, as /dev/stdout is, is standard output.
    struct stat self, named;
    if (name != "-" && fstat(STDOUT_FILENO, &self) == 0 && stat(name.c_str(), &named) == 0 &&
        self.st_dev == named.st_dev && self.st_ino == named.st_ino)
        out.name = out.path = "-";
    if (out.name == "-") {
        if (isatty(STDOUT_FILENO))
            cannot(name, "it is a terminal, and the seed is a picture; redirect it to a file");
        return out;
    }
    struct stat st, in;
    if (!followlinks(&out.path, &st))
        cannot(name, errno == ELOOP ? "a loop of symbolic links" : strerror(errno));
    const mode_t mask = umask(0);
    umask(mask);
    out.mode = 0666 & ~mask;
    if (st.st_mode == 0) // a new file
        return out;
    if (!S_ISREG(st.st_mode))
        cannot(name, "not a regular file");
    for (const std::string &input : inputs)
        if ((input == "-" ? fstat(STDIN_FILENO, &in) : stat(input.c_str(), &in)) == 0 &&
            in.st_dev == st.st_dev && in.st_ino == st.st_ino && !bmpfile(out.path))
            cannot(name,
                   "it is also an input, " + (input == "-" ? "standard input" : excerpt(input)));
    std::string why;
    if (!force && !seedlike(out.path, &why))
        cannot(name, why.empty() ? "it is not a seed (it does not begin with a BMP's file "
                                   "header); -f (--force) replaces it"
                                 : "cannot read it to see whether it is a seed (" + why +
                                       "); -f (--force) replaces it");
    // The rename would go around the file's own mode: as rm asks before removing a
    // write-protected file, lifeseed replaces one only by force.
    if (!force && access(out.path.c_str(), W_OK) != 0)
        cannot(name, "it is write-protected; -f (--force) replaces it");
    out.mode = st.st_mode & 0777;
    return out;
}

void writeseed(const seedoutput &out, const std::string &bytes)
{
    writestreamed(out, [&](int fd) { return writeall(fd, bytes); });
}

void writestreamed(const seedoutput &out, const std::function<bool(int)> &fill)
{
    if (out.name == "-" ? !fill(STDOUT_FILENO) : !replace(out.path, fill, out.mode))
        cannot(out.name, strerror(errno));
}
