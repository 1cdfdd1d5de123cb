// SPDX-License-Identifier: MIT
// Reading an input once, as a stream, whole or as its reader takes it: files, FIFOs, pipes and
// /dev/stdin alike.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "input.h"

#include "text.h"

std::string mebibytes(size_t limit)
{
    return std::to_string(limit >> 20) + " MiB";
}

namespace
{

// What is looked at before the rest is read, and the blocks in which a pipe is read.
constexpr size_t headsize = 64 << 10, blocksize = 1 << 20;

} // namespace

std::string streaminput(const std::string &path,
                        const std::function<streamreader(std::string_view)> &lookat)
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
    std::string pending; // the byte a FIFO's first read took

    struct stat st;
    if (fstat(fd, &st) != 0)
        fail(std::strerror(errno));
    if (!standard && S_ISFIFO(st.st_mode)) {
        // While a writer has it open, even one still waiting in its own open, a read finds
        // nothing yet (EAGAIN); with no writer it finds the end.
        char first;
        const ssize_t n = read(fd, &first, 1);
        if (n == 0)
            fail("a FIFO with no writer");
        if (n < 0 && errno != EAGAIN)
            fail(std::strerror(errno));
        if (n > 0)
            pending.assign(1, first);
    }
    if (!standard) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
            fail(std::strerror(errno));
    }
    // Reads into to, up to length bytes or the end: how many.
    const auto readsome = [&](char *to, size_t length) {
        size_t have = 0;
        if (!pending.empty() && length > 0) {
            to[have++] = pending[0];
            pending.clear();
        }
        while (have < length) {
            const ssize_t n = read(fd, to + have, length - have);
            if (n < 0 && errno == EINTR)
                continue;
            // Standard input may come non-blocking from whoever started lifeseed, and its flags
            // are theirs too: wait for what is to come rather than take "nothing yet" for a
            // failure.
            pollfd ready = {fd, POLLIN, 0};
            if (n < 0 && errno == EAGAIN && poll(&ready, 1, -1) >= 0)
                continue;
            if (n < 0)
                fail(std::strerror(errno));
            if (n == 0)
                break;
            have += size_t(n);
        }
        return have;
    };
    const auto toolong = [&] {
        fail("larger than " + mebibytes(maxpicture) + ", too large for a picture");
    };

    // The first bytes, looked at before any more is read: a picture's header says its size.
    std::string head(headsize, '\0');
    head.resize(readsome(head.data(), head.size()));
    const streamreader stream = lookat ? lookat(head) : nullptr;
    // A regular file's size is known: one too large is refused before more of it is read.
    if (S_ISREG(st.st_mode) && st.st_size > off_t(maxpicture))
        toolong();
    if (stream) {
        size_t given = 0, total = head.size();
        const bool ended = head.size() < headsize;
        const bytesource source = [&](char *to, size_t length) {
            size_t n = std::min(length, head.size() - given);
            std::copy_n(head.data() + given, n, to);
            given += n;
            if (n < length && !ended) {
                const size_t more = readsome(to + n, std::min(length - n, maxpicture + 1 - total));
                total += more;
                n += more;
                if (total > maxpicture)
                    toolong();
            }
            return n;
        };
        stream(source);
        // The rest, unread by the decoder, read through into the head's room and let go.
        if (!ended && !S_ISREG(st.st_mode)) {
            for (size_t n; (n = readsome(head.data(), head.size())) > 0;)
                if ((total += n) > maxpicture)
                    toolong();
        }
        return std::string();
    }
    if (head.size() < headsize)
        return head;
    if (S_ISREG(st.st_mode)) {
        // Room for all of it and one byte more, to see its end at once.
        std::string bytes = std::move(head);
        const size_t size = size_t(std::min<off_t>(st.st_size, off_t(maxpicture))) + 1;
        size_t have = bytes.size();
        bytes.resize(std::max(size, have + 1));
        for (;;) {
            have += readsome(bytes.data() + have, bytes.size() - have);
            if (have < bytes.size())
                break;
            if (have > maxpicture)
                toolong();
            bytes.resize(std::min(2 * have, maxpicture + 1)); // it grew as it was read
        }
        bytes.resize(have);
        return bytes;
    }
    // A pipe's bytes, of a size not known until their end, in blocks, then once into one
    // string, each block given back as it is copied: at most the input and a block at once,
    // never a buffer that doubles past it.
    std::deque<std::string> blocks;
    size_t total = head.size();
    blocks.push_back(std::move(head));
    for (;;) {
        std::string block(blocksize, '\0');
        block.resize(readsome(block.data(), block.size()));
        total += block.size();
        if (total > maxpicture)
            toolong();
        if (block.empty())
            break;
        const bool last = block.size() < blocksize;
        blocks.push_back(std::move(block));
        if (last)
            break;
    }
    std::string bytes;
    bytes.reserve(total);
    for (; !blocks.empty(); blocks.pop_front())
        bytes += blocks.front();
    return bytes;
}

std::string readinput(const std::string &path, const std::function<void(std::string_view)> &lookat)
{
    return streaminput(path, [&](std::string_view head) -> streamreader {
        if (lookat)
            lookat(head);
        return nullptr;
    });
}

std::string readinput(const std::string &path)
{
    return streaminput(path, nullptr);
}
