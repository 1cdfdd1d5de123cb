// SPDX-License-Identifier: MIT
// Helpers the text formats share.
#include "text.h"

#include <cctype>
#include <cstdio>

std::string quoted(char c)
{
    if (std::isprint(static_cast<unsigned char>(c)))
        return std::string("'") + c + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(c));
    return code;
}

void skipblanks(cursor &c)
{
    while (!c.done() && (c.peek() == ' ' || c.peek() == '\t' || c.peek() == '\r'))
        c.take();
}

bool number(cursor &c, long limit, long *value)
{
    if (c.done() || !std::isdigit(static_cast<unsigned char>(c.peek())))
        return false;
    *value = 0;
    while (!c.done() && std::isdigit(static_cast<unsigned char>(c.peek()))) {
        *value = *value * 10 + (c.take() - '0');
        if (*value > limit)
            c.fail("number larger than " + std::to_string(limit));
    }
    return true;
}
