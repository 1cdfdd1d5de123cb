// SPDX-License-Identifier: MIT
// The check a seed passes before Allegro's BMP reader, which trusts its header, may read it.
#pragma once

// Sides above this are refused: at 32 bits a pixel the reader's int size arithmetic stays below
// 2^31.
constexpr long bmpmaxside = 16384;

// True when path is a regular file that Allegro 4.4's BMP reader decodes wholly within the picture
// it allocates and within the file: a Windows or OS/2 BMP of a depth and compression the reader
// handles soundly, whose pixels (or whose RLE stream, walked as the reader will) the file holds.
bool bmpsafe(const char *path);
