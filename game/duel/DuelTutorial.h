// DuelTutorial — the duel's three tutorial steps, on the arena, each shown at its moment and
// completed by the player's next throw:
//   firstStep      "Tap when the needle is in the green": when the bar is first armed;
//   firstStep + 1  "Each hit slides the glass your way": once a hit has slid the glass towards the
//                  player;
//   firstStep + 2  "Get the glass to your end first": at the arming after that.
// A step still open when the level ends is hidden and shows again in the next level. The stored
// progress (TutorialManager) keeps completed steps from ever showing again.
#pragma once

#include "game/support/TutorialCue.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class GameAreaDisplay;

class DuelTutorial : public Behaviour {
 public:
  int firstStep = 0;

  void onCreate() override;
  void onFrame() override;
  void onDisable() override;

  static void describe(TypeBuilder<DuelTutorial>& t);

 private:
  void hideAll();
  Ref<GameAreaDisplay> area_;
  TutorialCue tap_, slide_, race_;
  bool wasShooting_ = false;
};

}  // namespace rd
