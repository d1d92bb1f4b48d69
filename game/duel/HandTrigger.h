// HandTrigger — the trigger volume on a character's IK hand: hands a touched ring or glass to the
// character's rig (seating the ring, taking the glass at the end of the duel). The ring is taken
// only on entering the volume, so the hand's waiting pose must leave the volume clear of the
// counter. In the duel templates the volume rides on the rig's positioner, the point the IK hand is
// pulled onto, so a ring or glass beyond the arm's reach is still taken.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class AnimatorController;

class HandTrigger : public Behaviour {
 public:
  Ref<AnimatorController> _animatorController;  // on this object or the nearest parent with one

  void onCreate() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;

  static void describe(TypeBuilder<HandTrigger>& t);

 private:
  void takeGlassIfArmed(Collider& other);
};

}  // namespace rd
