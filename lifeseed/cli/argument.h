// SPDX-License-Identifier: MIT
// The grammar of one pattern on lifeseed's command line: PATTERN[@X,Y][:MODIFIER]...
#pragma once

#include <string>

#include "orient.h"
#include "pictures.h"
#include "text.h"

// A pattern as the command line gives it: which, where, and how it is to be changed.
struct patternarg {
    std::string arg;  // the argument as given
    std::string path; // the pattern's part of arg: a file, "-", an apgcode or a name
    enum source {
        file,
        apgcode,
        name,
        soup,
        missing
    } from = missing;            // what path names; "-" is a file
    std::string named;           // when it is a name of the collection, that pattern's file
    bool placed = false;         // whether @X,Y was given; else the pattern is centred
    long x = 0, y = 0;           // where its top-left cell goes
    orientation turn = identity; // its orientations composed, in order
    bool evolved = false;        // whether +N was given
    long generations = 0;        // the sum of its +N
    pictureoptions picture;      // its picture modifiers, the last of each kind counting; the fit's
                                 // box before the orientations, which turn it to fit=WxH
    std::string firstpicture;    // the first picture modifier as written, for messages
    bool clip = false;           // whether :clip was given: cells off the board are dropped
    long soupwidth = 16, soupheight = 16; // a soup's size=WxH
    int soupdensity = 50;                 // its density=P, the percentage of cells live
    unsigned long long souprandom = 1;    // its random=N, which chooses its cells
    std::string firstsoup;                // the first soup modifier as written, for messages
};

// The most generations that +N, or all of a pattern's +N together, may ask for: far beyond what any
// evolution can reach, and far enough below LONG_MAX that sums of them and the digits read stay
// clear of overflow.
constexpr long maxgenerations = 1000000000000000;

// The largest random=N of a soup: any number of up to 18 digits.
constexpr long maxrandom = 999999999999999999;

// True for "-", "-@X,Y" and "-:MODIFIER": standard input, placed or modified.
bool standardinput(const std::string &arg);

// The pattern arg names, split from its suffix so that real file names keep working: "-" and what
// follows it; else the whole of arg when it names an existing file; else its longest prefix ending
// before an '@' or ':' that names one; else arg up to its first '@' or ':', an apgcode when it
// begins as one, "soup" for a random pattern, else looked up in the collection, else missing. This
// is the one place that decides what a pattern argument names. The rest must read exactly as
// [@X,Y](:MODIFIER)*. Throws patternerror naming arg, cut short, and what it could not read.
patternarg parsepatternarg(const std::string &arg);
