#include "game/flow/LevelFileCheck.h"

#include "platform/core/content.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {

// Whether a path lies in a folder named "levels" ("levels/duel_1.json", "/x/levels/runner_1.json").
bool inLevelsFolder(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return false;
  std::string_view folder = path.substr(0, slash);
  return folder == "levels" || folder.ends_with("/levels");
}

std::string judge(Runtime& rt, const std::string& path, const LevelVerdict& verdict) {
  std::vector<std::string> errors;
  Template t = rt.content().loadTemplate(path, &errors);
  if (!errors.empty() || !t) return "";
  Object* level = rt.instantiate(t);
  if (!level) return "";
  std::string name = level->name, answer = verdict(*level);
  rt.destroy(level);
  rt.frame(0);  // destruction happens at the end of a frame
  return answer.empty() ? "" : path + ": " + name + ": " + answer;
}

}  // namespace

std::vector<std::string> checkLevelFiles(Runtime& rt, const std::string& dir, const LevelVerdict& verdict) {
  std::vector<std::string> out, unread;  // a folder that cannot be read is the load check's to report
  for (const std::string& path : rt.content().findJsonFiles(dir, unread))
    if (inLevelsFolder(path))
      if (std::string line = judge(rt, path, verdict); !line.empty()) out.push_back(std::move(line));
  return out;
}

}  // namespace rd
