// TutorialManager — the tutorial's step panels (the children of tutorialSteps, in child order) and
// how many of them the player has completed, kept across launches under "TutorialStep".
// OpenTutorialAction shows the current step's panel (nothing once every step is done);
// ComplateTutorialAction advances and stores the step. Neither hides a panel: the callers do
// (TutorialCue.h). One manager per scene: a second destroys its own object.
#pragma once

#include <vector>

#include "game/flow/Singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class TutorialManager : public Behaviour {
 public:
  Ref<Object> tutorialSteps;  // parent of the step panels
  std::vector<Ref<Object>> tutorialStepList;
  int totalTutorialStep = 0;    // read by nothing
  int currentTutorialStep = 0;  // the next step to show; also the number of steps completed

  void onCreate() override;

  void OpenTutorialAction();
  void ComplateTutorialAction();
  static void FillList(std::vector<Ref<Object>>& list, const Object& parentObject);

  static void describe(TypeBuilder<TutorialManager>& t);
};

}  // namespace rd
