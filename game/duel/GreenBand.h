// GreenBand — the green band drawn on the timing bar's gauge, sized from the player's own band
// (PlayerDisplay::minGreenAngle) when the bar is first shown, so a level sets the band once. The
// stick's reading folds at upright (90), so the band is the arc within 90 - minGreenAngle of upright
// on either side; it sits on the object's quad as the chord of that arc. A band whose top lies below
// upright (maxGreenAngle under 90) is drawn as if it reached it.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class GreenBand : public Behaviour {
 public:
  float radius = 1;  // the gauge arc's radius, in the bar's units

  void onFirstFrame() override;

  static void describe(TypeBuilder<GreenBand>& t);
};

}  // namespace rd
