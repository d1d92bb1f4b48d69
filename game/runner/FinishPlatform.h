// FinishPlatform — the finish of a runner course. After every frame's updates it fills the HUD's
// level progress bar with the player's share of the way from z = 0 to the platform's z (held
// within [0, 1] by the image). When a body tagged "Player" enters its trigger volume it stops a
// joystick runner's forward movement, completes the level and removes itself.
//
// The player whose joystick it stops is GameManager's player, or, when the level carries its own
// player (GameManager has none), the level's player.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class FinishPlatform : public Behaviour {
 public:
  void onLateFrame() override;
  void onTriggerEnter(Collider& other) override;

  static void describe(TypeBuilder<FinishPlatform>&) {}
};

}  // namespace rd
