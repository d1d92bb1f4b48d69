// PlayFX — a tap on the object's collider clones an effect at a fixed world position 0.2 s later.
// Every tap makes its own clone; the clone is not tracked and goes only if it carries a KillTime.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class PlayFX : public Behaviour {
 public:
  Template effectToPlay;  // the effect to clone
  Vec3 effectPos;         // world position of each clone; no rotation, no parent

  void onTapped() override;
  Routine PlayEffect();

  static void describe(TypeBuilder<PlayFX>& t);
};

}  // namespace rd
