#include "server/duel_rules.h"

#include <algorithm>

#include "game/duel/BarController.h"
#include "game/duel/DuelSides.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassPositioner.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/LevelManager.h"
#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"

namespace rd::server {
namespace {

constexpr size_t kMaxKept = 1024;  // levels past the list repeat; a bound keeps odd ones from piling up

// The level spawned in the game scene as the game spawns it, read once its pieces have set up.
std::optional<DuelRules> readLevel(const std::string& contentRoot, int level) {
  MemoryPrefStore prefs;
  prefs.setInt("Level", level);
  RecordingLog log;
  Runtime rt(Services{.log = &log, .prefs = &prefs, .contentRoot = contentRoot});
  if (!rt.loadScene("scenes/game.json").empty()) return std::nullopt;
  rt.frame(1.0f / 60.0f);
  GameAreaDisplay* arena = levelArena(rt);
  PlayerDisplay* player = levelPlayer(rt);
  if (!arena || !player || !arena->bar || arena->positionsList.empty()) return std::nullopt;
  DuelRules r;
  r.lowest = r.highest = 0;
  for (const Ref<GlassPositioner>& slot : arena->positionsList) {
    if (!slot) continue;
    r.lowest = std::min(r.lowest, slot->myPositionIndex);
    r.highest = std::max(r.highest, slot->myPositionIndex);
  }
  const BarController& bar = *arena->bar;
  Animator* stick = bar.myStick ? bar.myStick->get<Animator>() : nullptr;
  r.startSpeed = stick ? stick->speed : bar.startSpeed;  // the bar copies it at its first arming
  r.speedRate = bar.speedRate;
  r.minGreen = player->minGreenAngle;
  r.maxGreen = player->maxGreenAngle;
  return r;
}

}  // namespace

float DuelRules::swingSpeed(int lead) const { return BarController::swingSpeed(lead, startSpeed, speedRate); }

std::optional<DuelRules> RuleBook::forLevel(int level) {
  auto it = byLevel_.find(level);
  if (it != byLevel_.end()) return it->second;
  if (byLevel_.size() >= kMaxKept) byLevel_.clear();
  return byLevel_[level] = readLevel(contentRoot_, level);
}

}  // namespace rd::server
