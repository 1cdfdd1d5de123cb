// SPDX-License-Identifier: MIT
// Reading an input whole, once, as a stream: files, FIFOs, pipes and /dev/stdin alike.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "input.h"

#include "text.h"

std::string mebibytes(size_t limit)
{
    return std::to_string(limit >> 20) + " MiB";
}

std::string readinput(const std::string &path)
{
    const auto fail = [&](const std::string &why) {
        throw patternerror(shownpath(path) + ": " + why);
    };
    // Opened without waiting, so that a FIFO with no writer is refused rather than waited on.
    // Standard input is open already, and read as it stands.
    const bool standard = path == "-";
    const int fd = standard ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                            : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail(std::strerror(errno));
    struct closer {
        int fd;
        ~closer()
        {
            close(fd);
        }
    } closed{fd};

    struct stat st;
    if (fstat(fd, &st) != 0)
        fail(std::strerror(errno));
    std::string bytes;
    size_t have = 0;
    if (S_ISREG(st.st_mode)) // room for all of it and one byte more, to see its end at once
        bytes.resize(size_t(std::min<off_t>(st.st_size, off_t(maxpicture))) + 1);
    if (!standard) {
        if (S_ISFIFO(st.st_mode)) {
            // While a writer has it open, even one still waiting in its own open, a read finds
            // nothing yet (EAGAIN); with no writer it finds the end.
            bytes.resize(1 << 16);
            const ssize_t n = read(fd, bytes.data(), bytes.size());
            if (n == 0)
                fail("a FIFO with no writer");
            if (n < 0 && errno != EAGAIN)
                fail(std::strerror(errno));
            have = n > 0 ? size_t(n) : 0;
        }
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
            fail(std::strerror(errno));
    }

    for (;;) {
        if (have == bytes.size()) {
            if (have > maxpicture)
                fail("larger than " + mebibytes(maxpicture) + ", too large for a picture");
            bytes.resize(std::min(std::max<size_t>(2 * have, 1 << 16), maxpicture + 1));
        }
        const ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        // Standard input may come non-blocking from whoever started lifeseed, and its flags are
        // theirs too: wait for what is to come rather than take "nothing yet" for a failure.
        pollfd ready = {fd, POLLIN, 0};
        if (n < 0 && errno == EAGAIN && poll(&ready, 1, -1) >= 0)
            continue;
        if (n < 0)
            fail(std::strerror(errno));
        if (n == 0)
            break;
        have += size_t(n);
    }
    bytes.resize(have);
    return bytes;
}
