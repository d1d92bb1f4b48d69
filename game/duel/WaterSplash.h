// WaterSplash — the thrown water as the player sees it, on the glass's splash effect
// (GlassDisplay::waterVfx): when the effect is switched on at the throw it turns its jet towards the
// loser's face (the side's face farther from the glass), and once the water has flown there it
// bursts into a crown of drops off that face, which then drips for a moment. The effect's own
// emitters (jet, drops, spray) play as it is switched on.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class ParticleEmitter;

class WaterSplash : public Behaviour {
 public:
  Ref<ParticleEmitter> crown;  // bursts up from the loser's face
  Ref<ParticleEmitter> drips;  // falls from it after the crown
  float flightTime = 0.3f;     // seconds from the throw until the water reaches the face
  float aimLift = 0.25f;       // aim this far above the face, for the water's fall on the way

  void onEnable() override;
  Routine Arrive();

  static void describe(TypeBuilder<WaterSplash>& t);
};

}  // namespace rd
