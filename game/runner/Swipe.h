// Swipe — sideways steering like a lever: each frame the finger is held, the character moves by
// the finger's horizontal distance from where it touched down, so it keeps moving while the finger
// is held off-centre (faster at higher frame rates). See SidewaysSteering.
#pragma once

#include "game/runner/SidewaysSteering.h"

namespace rd {

class Swipe : public SidewaysSteering {
 public:
  static void describe(TypeBuilder<Swipe>& t) { describeCommon(t); }

 protected:
  bool followsFinger() const override { return false; }
};

}  // namespace rd
