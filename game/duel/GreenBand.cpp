/*
 * Sets the object's x scale once, on its first frame; without a registered player the scale stays.
 */
#include "game/duel/GreenBand.h"

#include <algorithm>
#include <cmath>

#include "game/duel/DuelSides.h"
#include "game/duel/PlayerDisplay.h"
#include "platform/core/reflect.h"

namespace rd {

void GreenBand::onFirstFrame() {
  PlayerDisplay* player = levelPlayer(runtime());
  if (!player) return;
  // minGreenAngle 60 gives 30 degrees, a chord equal to radius; 90 or more gives 0.
  float half = std::clamp(90 - player->minGreenAngle, 0.0f, 90.0f) * kDeg2Rad;
  Vec3 s = object().localScale();
  object().setLocalScale({2 * radius * std::sin(half), s.y, s.z});
}

void GreenBand::describe(TypeBuilder<GreenBand>& t) { RD_FIELDS(GreenBand, radius); }

RD_COMPONENT(GreenBand)

}  // namespace rd
