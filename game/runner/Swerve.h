// Swerve — sideways steering that follows the finger: each frame the character moves by the
// finger's horizontal travel since the last frame (100 pixels move it 1 unit with the default).
// See SidewaysSteering.
#pragma once

#include "game/runner/SidewaysSteering.h"

namespace rd {

class Swerve : public SidewaysSteering {
 public:
  static void describe(TypeBuilder<Swerve>& t) { describeCommon(t); }

 protected:
  bool followsFinger() const override { return true; }
};

}  // namespace rd
