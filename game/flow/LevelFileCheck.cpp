#include "game/flow/LevelFileCheck.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/content.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {

std::vector<std::string> levelFiles(Runtime& rt, const std::string& dir) {
  namespace fs = std::filesystem;
  bool absolute = !dir.empty() && dir[0] == '/';
  fs::path root = absolute ? fs::path(dir) : fs::path(rt.content().root()) / dir;
  std::vector<std::string> paths;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".json" && it->path().parent_path().filename() == "levels")
      paths.push_back(absolute ? it->path().string()
                               : fs::relative(it->path(), rt.content().root(), ec).string());
  std::sort(paths.begin(), paths.end());
  return paths;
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
  std::vector<std::string> out;
  for (const std::string& path : levelFiles(rt, dir))
    if (std::string line = judge(rt, path, verdict); !line.empty()) out.push_back(std::move(line));
  return out;
}

}  // namespace rd
