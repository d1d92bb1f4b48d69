// LevelFileCheck — the walk the content checks of levels share: every .json file in a "levels"
// folder under dir (content-relative or absolute; found through the runtime's files by
// Content::findJsonFiles, as the content check walks them), in path order, instantiated on its own and
// destroyed again before the next. A file that does not load is skipped: the load check reports it.
//
//   auto errors = checkLevelFiles(rt, "levels", [](Object& level) { return whatIsWrongWith(level); });
//
// Each non-empty answer comes back as "path: level name: answer".
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rd {

class Object;
class Runtime;

using LevelVerdict = std::function<std::string(Object& level)>;
std::vector<std::string> checkLevelFiles(Runtime& rt, const std::string& dir, const LevelVerdict& verdict);

}  // namespace rd
