// SPDX-License-Identifier: MIT
// Reading an input, whole or as its reader takes it, from a file, a FIFO or standard input,
// within the limits of what a pattern or a picture may hold.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The most a pattern's text may hold, gzipped or not: large enough for any pattern that fits the
// board, with its comments; no text is parsed past it, nor gzip data decompressed past it.
constexpr size_t maxinput = 16 << 20;

// The most a picture file may hold: a phone's photograph, with room to spare.
constexpr size_t maxpicture = 64 << 20;

// A limit of whole mebibytes as messages give it: "16 MiB".
std::string mebibytes(size_t limit);

// The whole of an input, read once as a stream so that FIFOs, pipes and standard input ("-") read
// as files do; a FIFO with no writer is refused at once, and so is an input larger than
// maxpicture (parsepattern holds the text formats to maxinput).
std::string readinput(const std::string &path);

// The same, with lookat given the input's first 64 KiB (or all of it, if shorter) before any more
// is read, so that it may refuse the input at once by throwing.
std::string readinput(const std::string &path, const std::function<void(std::string_view)> &lookat);

// An input's bytes in order, each once, as a reader takes them: up to length of them into to,
// fewer only at its end. It throws patternerror when the input cannot be read, or holds more
// than maxpicture.
using bytesource = std::function<size_t(char *to, size_t length)>;

// What looks at an input's first bytes: nothing, and the input is read whole; or a reader that
// takes it as it comes, from its first byte, so that it is never held whole.
using streamreader = std::function<void(const bytesource &)>;

// readinput, but when lookat gives a reader, the input is given to it and nothing is
// returned; what the reader leaves unread is read through to its end, held to maxpicture as a
// whole read is, so that a pipe is read once and its writer never stopped.
std::string streaminput(const std::string &path,
                        const std::function<streamreader(std::string_view)> &lookat);
