// DragTutorial — a runner level's tutorial step: while the game runs its panel shows (when the
// stored progress is at `step`), and the player's first drag of at least dragDistance pixels from
// the touch-down point (steering, or a jump or slide swipe) completes it. The panel carries the
// TapTutorail hand. Put it on the level template.
#pragma once

#include "game/support/TutorialCue.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"

namespace rd {

class DragTutorial : public Behaviour {
 public:
  int step = 3;
  float dragDistance = 60;

  void onFrame() override;
  void onDisable() override;

  static void describe(TypeBuilder<DragTutorial>& t);

 private:
  TutorialCue cue_;
  Vec2 downAt_;
};

}  // namespace rd
