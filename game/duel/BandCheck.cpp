#include "game/duel/BandCheck.h"

#include <algorithm>
#include <filesystem>

#include "game/duel/BandReading.h"
#include "game/duel/BarController.h"
#include "game/duel/PlayerDisplay.h"
#include "platform/animation/animation.h"
#include "platform/core/content.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {

// The bar's swing: the first clip of its stick's animator.
const AnimationClip* swingClip(const BarController& bar) {
  Animator* a = bar.myStick ? bar.myStick->get<Animator>() : nullptr;
  if (!a) return nullptr;
  for (const AnimatorState& s : a->graph.states)
    if (s.clip) return s.clip;
  return nullptr;
}

std::string levelWarning(Runtime& rt, const std::string& path) {
  std::vector<std::string> errors;
  Template t = rt.content().loadTemplate(path, &errors);
  if (!errors.empty() || !t) return "";  // the load check reports these
  Object* level = rt.instantiate(t);
  if (!level) return "";
  std::string warning, name = level->name;
  const PlayerDisplay* player = level->getInChildren<PlayerDisplay>(true);
  const BarController* bar = level->getInChildren<BarController>(true);
  if (player && bar)
    if (const AnimationClip* clip = swingClip(*bar))
      warning = unreachableBandWarning(player->minGreenAngle, player->maxGreenAngle, swingReadings(*clip));
  rt.destroy(level);
  rt.frame(0);  // destruction happens at the end of a frame
  return warning.empty() ? "" : path + ": " + name + ": " + warning;
}

}  // namespace

std::vector<std::string> bandWarnings(Runtime& rt, const std::string& dir) {
  namespace fs = std::filesystem;
  fs::path root = !dir.empty() && dir[0] == '/' ? fs::path(dir) : fs::path(rt.content().root()) / dir;
  std::vector<std::string> paths;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".json" && it->path().parent_path().filename() == "levels")
      paths.push_back(fs::relative(it->path(), rt.content().root(), ec).string());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> warnings;
  for (const std::string& p : paths)
    if (std::string w = levelWarning(rt, p); !w.empty()) warnings.push_back(w);
  return warnings;
}

}  // namespace rd
