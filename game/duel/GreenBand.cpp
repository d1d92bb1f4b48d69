#include "game/duel/GreenBand.h"

#include <algorithm>
#include <cmath>

#include "game/duel/PlayerDisplay.h"
#include "game/flow/LevelManager.h"

namespace rd {

void GreenBand::onFirstFrame() {
  LevelManager* lm = LevelManager::instance.get();
  PlayerDisplay* player = lm && lm->player ? lm->player->get<PlayerDisplay>() : nullptr;
  if (!player) return;
  float half = std::clamp(90 - player->minGreenAngle, 0.0f, 90.0f) * kDeg2Rad;
  Vec3 s = object().localScale();
  object().setLocalScale({2 * radius * std::sin(half), s.y, s.z});
}

void GreenBand::describe(TypeBuilder<GreenBand>& t) { RD_FIELDS(GreenBand, radius); }

RD_COMPONENT(GreenBand)

}  // namespace rd
