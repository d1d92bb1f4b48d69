#include "app/level_results.h"

#include <cmath>

#include "game/flow/LevelManager.h"
#include "game/runner/RunnerSetupManager.h"
#include "platform/core/runtime.h"

namespace rd::app {

void LevelResults::started(Runtime& rt) { startedAt_ = rt.time().time; }

void LevelResults::finished(Runtime& rt, bool won) {
  Result r;
  r.won = won;
  r.seconds = std::round((rt.time().time - startedAt_) * 1000.0) / 1000.0;
  r.kind = "duel";
  if (LevelManager* levels = LevelManager::instance.get()) {
    r.level = levels->level;
    if (!levels->levelPrefabList.empty()) {
      int n = int(levels->levelPrefabList.size());
      const std::string& path = levels->levelPrefabList[size_t(((levels->level % n) + n) % n)].path();
      r.templateName = path.substr(path.find_last_of('/') + 1);
    }
    if (levels->currentLevel && levels->currentLevel->getInChildren<RunnerSetupManager>(true))
      r.kind = "runner";
  }
  results_.push_back(r);
}

nlohmann::ordered_json LevelResults::json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Result& r : results_)
    out.push_back({{"level", r.level},
                   {"template", r.templateName},
                   {"kind", r.kind},
                   {"won", r.won},
                   {"seconds", r.seconds}});
  return out;
}

}  // namespace rd::app
