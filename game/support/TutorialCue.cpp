#include "game/support/TutorialCue.h"

#include "game/support/TutorialManager.h"

namespace rd {

namespace {
Object* panelOf(Runtime& rt, int step) {
  TutorialManager* tm = instanceOf<TutorialManager>(rt).get();
  if (!tm || step < 0 || step >= int(tm->tutorialStepList.size())) return nullptr;
  return tm->tutorialStepList[size_t(step)].get();
}
}  // namespace

void TutorialCue::show(Runtime& rt) {
  TutorialManager* tm = instanceOf<TutorialManager>(rt).get();
  if (shown_ || !tm || tm->currentTutorialStep != step || !panelOf(rt, step)) return;
  tm->OpenTutorialAction();
  shown_ = true;
}

void TutorialCue::complete(Runtime& rt) {
  if (!shown_) return;
  if (TutorialManager* tm = instanceOf<TutorialManager>(rt).get(); tm && tm->currentTutorialStep == step)
    tm->ComplateTutorialAction();
  hide(rt);
}

void TutorialCue::hide(Runtime& rt) {
  if (!shown_) return;
  shown_ = false;
  if (Object* panel = panelOf(rt, step)) panel->setActive(false);
}

}  // namespace rd
