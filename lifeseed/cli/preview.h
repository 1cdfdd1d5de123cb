// SPDX-License-Identifier: MIT
// The preview: an animated GIF of what life shows of a seed, generation by generation, and where
// it goes.
#pragma once

#include <string>
#include <vector>

#include "future.h"
#include "output.h"

// The most frames --generations asks for past generation 0, and the most a preview shows without
// it.
constexpr long maxpreviewgenerations = 10000;
constexpr long defaultpreviewframes = 1000;

// Where the preview named name goes: standard output when it is not a terminal, or a file that
// is new, empty, a GIF, or to be replaced by force; never the seed's output (seed, when one is
// written) nor one of inputs, nor a name ending in another format's extension. Throws why not.
seedoutput previewtarget(const std::string &name, const std::vector<std::string> &inputs,
                         const seedoutput *seed, bool force);

// How many frames a preview of seed (boardwidth x boardheight) shows: generations 0 to generations
// when it is 0 or more; else each generation once until the board repeats one it has shown, at most
// defaultpreviewframes.
long previewframes(const pattern &seed, long generations);

// Writes frames generations of seed, from generation 0, as a looping GIF of boardwidth x
// boardheight pixels, live black on dead white, 2 centiseconds a frame; each frame after the
// first is only the rectangle that changed. Throws why not.
void writepreview(const seedoutput &out, const pattern &seed, long frames);
