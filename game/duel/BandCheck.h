// BandCheck — a content check of the duel levels under a folder: a warning for each level whose
// player's green band lies wholly where its bar's swing never takes the reading, a level nobody
// could ever hit. Warnings, not errors: the content still loads and plays.
#pragma once

#include <string>
#include <vector>

namespace rd {

class Runtime;

// Level files are the .json files in a "levels" folder under dir (content-relative or absolute).
std::vector<std::string> bandWarnings(Runtime& rt, const std::string& dir);

}  // namespace rd
