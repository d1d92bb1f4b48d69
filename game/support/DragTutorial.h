// DragTutorial — a runner level's tutorial step: while the game runs its panel shows (when the
// stored progress is at `step`), and the player's first drag of at least dragDistance pixels from
// the touch-down point (steering, or a jump or slide swipe) completes it. The panel carries the
// TapTutorail hand. Put it on the level template.
//
// A player who is stuck (the level's player has come no further than a unit for `remindAfter`
// seconds of a running game: stumbling at the same obstacle, or standing) is shown the panel again,
// whatever the stored progress, with `hint` as its text, until the next such drag.
#pragma once

#include <string>

#include "game/support/TutorialCue.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class DragTutorial : public Behaviour {
 public:
  int step = 3;
  float dragDistance = 60;
  float remindAfter = 3;  // seconds; 0: never remind
  std::string hint;       // the reminder's text; empty keeps the panel's

  void onFrame() override;
  void onDisable() override;

  static void describe(TypeBuilder<DragTutorial>& t);

 private:
  // True once the player has been stuck for remindAfter seconds.
  bool stuck();

  TutorialCue cue_;
  Vec2 downAt_;
  bool tracking_ = false;  // the game runs and bestZ_ holds the player's furthest z
  float bestZ_ = 0, stuckFor_ = 0;
};

}  // namespace rd
