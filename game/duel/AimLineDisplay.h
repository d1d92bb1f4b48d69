// AimLineDisplay — the arena's link to the scene's aim line: while the player's bar is armed and the
// ring is in the hand, the arc runs from the ring to the player's peg, following the hand; at the
// throw (or when the level ends) it hides. A level switches it off with showAimLine false.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class GameAreaDisplay;

class AimLineDisplay : public Behaviour {
 public:
  bool showAimLine = true;

  void onCreate() override;
  void onLateFrame() override;
  void onDisable() override;

  static void describe(TypeBuilder<AimLineDisplay>& t);

 private:
  bool aiming() const;
  void hide();
  Ref<GameAreaDisplay> area_;  // the arena on the same object
  bool shown_ = false;
};

}  // namespace rd
