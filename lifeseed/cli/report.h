// SPDX-License-Identifier: MIT
// The report: what life will do with a seed, how it settles and what it leaves, the objects named
// by the collection where it has them.
#pragma once

#include <map>
#include <string>

#include "future.h"

// The canonical apgcode of each still life and oscillator of the collection in folder, and its
// name; empty when there is no collection. Patterns whose first '#C' line says neither are left
// out.
std::map<std::string, std::string> collectioncodes(const std::string &folder);

// The report of seed, under the name shown (the output's, or "seed"), naming objects by names
// where they have one: its first line, how it settles, and what it leaves, a line for each kind.
// Settling is looked for up to generation limit.
std::string report(const pattern &seed, const std::string &shown,
                   const std::map<std::string, std::string> &names, long limit = settlelimit);
