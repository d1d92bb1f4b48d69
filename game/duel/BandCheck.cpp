/*
 * Hands bandWarning to checkLevelFiles, which gathers the warnings for a folder's levels. For one
 * level it takes the green band from the player and the swing clip from the bar's stick, and lets
 * unreachableBandWarning compare the two.
 */
#include "game/duel/BandCheck.h"

#include "game/duel/BandReading.h"
#include "game/duel/BarController.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/LevelFileCheck.h"
#include "platform/animation/animation.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {

// The bar's swing: the first clip of its stick's animator.
const AnimationClip* swingClip(const BarController& bar) {
  Animator* a = bar.myStick ? bar.myStick->get<Animator>() : nullptr;
  if (!a) return nullptr;
  // States without a clip are passed over, so the order of the graph's states decides which swing
  // the band is judged against.
  for (const AnimatorState& s : a->graph.states)
    if (s.clip) return s.clip;
  return nullptr;
}

// Why nobody could hit the level's band, or "".
std::string bandWarning(Object& level) {
  const PlayerDisplay* player = level.getInChildren<PlayerDisplay>(true);
  const BarController* bar = level.getInChildren<BarController>(true);
  // Without both a player and a bar there is no band to compare, so the level passes without a
  // warning.
  if (!player || !bar) return "";
  const AnimationClip* clip = swingClip(*bar);
  return clip ? unreachableBandWarning(player->minGreenAngle, player->maxGreenAngle, swingReadings(*clip))
              : "";
}

}  // namespace

std::vector<std::string> bandWarnings(Runtime& rt, const std::string& dir) {
  return checkLevelFiles(rt, dir, bandWarning);
}

}  // namespace rd
