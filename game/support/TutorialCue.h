// TutorialCue — one tutorial step as the game plays it: shown (TutorialManager::OpenTutorialAction)
// when its moment comes and the stored progress is at this step, completed by the player's matching
// action (stored, panel hidden), or hidden without completing when the moment passes, so it shows
// again next time. The behaviours that know the moments (DuelTutorial, DragTutorial) hold one each.
// A reminder opens the step's panel whatever the stored progress, with a text of its own while it
// shows; completing a reminder stores nothing.
#pragma once

#include <string>
#include <string_view>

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
  // Opens the panel again for a player who needs the step, showing `text` (empty: the panel's own).
  void remind(Runtime& rt, std::string_view text);
  // The player did what the step asks: the step is stored as done and its panel hidden.
  void complete(Runtime& rt);
  void hide(Runtime& rt);

 private:
  bool shown_ = false;
  bool reminding_ = false;
  std::string panelText_;  // the panel's own text while a reminder's shows
};

}  // namespace rd
