// SPDX-License-Identifier: MIT
// What the reader tests compare: a pattern as rows of 'O' and '.', and the message a read fails
// with.
#pragma once

#include <string>
#include <vector>

#include "pattern.h"

using picture = std::vector<std::string>;

// A pattern as rows of 'O' live and '.' dead, to compare at a glance.
inline picture rows(const pattern &p)
{
    picture out;
    for (int y = 0; y < p.height; y++) {
        std::string row;
        for (int x = 0; x < p.width; x++)
            row += p.cells[size_t(y) * p.width + x] ? 'O' : '.';
        out.push_back(row);
    }
    return out;
}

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
