// SPDX-License-Identifier: MIT
// What the reader tests share: a pattern as rows of 'O' and '.', the message a read fails with,
// and the pattern files they write (every line end, gzip data, macrocell trees).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formats.h"
#include "input.h"
#include "orient.h"
#include "readpattern.h"

using picture = std::vector<std::string>;

// A pattern as rows of 'O' live and '.' dead, to compare at a glance.
picture rows(const pattern &p);

// The message a reader fails with, or "read" when it does not fail.
template <class reader> std::string failure(reader read)
{
    try {
        read();
        return "read";
    } catch (const patternerror &e) {
        return e.what();
    }
}

// Every text fixture is written with '\n' and read with each way of ending lines.
extern const char *const lineends[4]; // "LF", "CRLF", "CR", "mixed"

// The text with each '\n' made the line end named by ends; "mixed" takes CRLF, LF and CR in turn
// (but never LF for an empty line).
std::string withends(const std::string &text, const std::string &ends);

// gzip data of text, in members of at most split bytes of it each.
std::string gzipped(const std::string &text, size_t split = std::string::npos);

// A macrocell file of a picture, its top-left cell at the tree's: leaves and nodes written once
// each and shared, as Golly writes them.
std::string macrocell(const picture &p);

// The live cells of RLE as bgolly writes it, a header line, then counts, 'b', 'o' and '$' up to
// '!', as column and row from the top-left cell of its box; throws on any other letter.
std::vector<std::pair<long, long>> gollycells(const std::string &text);
