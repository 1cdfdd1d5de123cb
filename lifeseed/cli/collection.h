// SPDX-License-Identifier: MIT
// The collection of named patterns: the folder it is installed in, the file a name stands for,
// and the list of its patterns.
#pragma once

#include <string>
#include <vector>

// The collection's folder: the source tree's seeds/ for a lifeseed in its own build tree, through
// the link the build puts beside it; else the install's data folder, found from the folder the
// program lies in (so that an install to any prefix finds its own) or as the build configured it.
// Empty when there is none.
std::string collectionfolder();

// Whether name could name a pattern of the collection: a plain word of ASCII letters, digits, '-'
// and '_', beginning with a letter or digit, never a path.
bool collectionname(const std::string &name);

// The file of the pattern called name in the collection in folder: its file's name, or the same
// in any case and with or without its hyphens and underscores (namekey), or one of the other
// names its file gives in a "#C also: NAME, NAME" line; empty when name is not a collectionname or
// the collection has no pattern of that name.
std::string collectionfile(const std::string &name, const std::string &folder = collectionfolder());

// A name as the look-up compares it: lower case, without '-' and '_' ("R_Pentomino" is
// "rpentomino").
std::string namekey(const std::string &name);

// The names of the collection nearest name by edit distance (transpositions counting 1), within a
// third of its length and at least 1, one for each pattern and at most three: its file's name, or
// the other name that is nearer.
std::vector<std::string> nearestnames(const std::string &name,
                                      const std::string &folder = collectionfolder());

// The message for a word that names no file and no pattern: the nearest names, when there are any.
std::string nosuchname(const std::string &name, const std::string &folder = collectionfolder());

// What lifeseed --list prints: a line for each pattern of the collection in folder, in the order
// of their names, giving its name, its kind (up to the kind line's second comma: a still life, an
// oscillator and its period, a spaceship and its speed, a gun and its period, a methuselah and its
// lifespan) and its size, then below, indented and wrapped to 80 columns, what it is and its other
// names; the kind line and what it is are its file's first two '#C' lines but "#C also:". Throws
// patternerror when there is no collection or one of its files cannot be read.
std::string collectionlist(const std::string &folder = collectionfolder());
