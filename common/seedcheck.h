// SPDX-License-Identifier: MIT
// The check a seed passes before Allegro's BMP reader, which trusts its header, may read it.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

// Sides above this are refused: at 32 bits a pixel the reader's int size arithmetic stays below
// 2^31.
constexpr long bmpmaxside = 16384;

// The largest file read as a seed: the largest picture the check passes uncompressed, a 32-bit one
// of bmpmaxside square after its headers and a full palette's gap. An RLE stream that holds the
// same picture is smaller.
constexpr size_t seedmaxbytes = 14 + 40 + 256 * 4 + size_t(bmpmaxside) * bmpmaxside * 4;

// Why Allegro 4.4's BMP reader may not be given these bytes, or an empty string when it decodes
// them wholly within the picture it allocates and within the bytes: a Windows or OS/2 BMP of a
// depth and compression the reader handles soundly, whose pixels (or whose RLE stream, walked as
// the reader will) the bytes hold.
std::string seedrefusal(const unsigned char *bytes, size_t size);

// Reads the regular file at path whole, once, into bytes, so that the bytes checked are the bytes
// loaded: an empty string, or why not. Opened without blocking, so that a FIFO with no writer is
// refused rather than waited on; a file past seedmaxbytes is refused unread.
std::string readseed(const char *path, std::vector<unsigned char> &bytes);
