// TutorialCue — one tutorial step as the game plays it: shown (TutorialManager::OpenTutorialAction)
// when its moment comes and the stored progress is at this step, completed by the player's matching
// action (stored, panel hidden), or hidden without completing when the moment passes, so it shows
// again next time. The behaviours that know the moments (DuelTutorial, DragTutorial) hold one each.
#pragma once

namespace rd {

class Runtime;

// Each call names the runtime whose tutorial it is.
class TutorialCue {
 public:
  explicit TutorialCue(int cueStep = 0) : step(cueStep) {}
  int step;

  bool shown() const { return shown_; }
  // Opens the panel when this step is the current one and it is not showing yet.
  void show(Runtime& rt);
  // The player did what the step asks: the step is stored as done and its panel hidden.
  void complete(Runtime& rt);
  void hide(Runtime& rt);

 private:
  bool shown_ = false;
};

}  // namespace rd
