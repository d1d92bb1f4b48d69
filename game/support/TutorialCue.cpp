/*
 * Opens and closes one step's panel through the shared TutorialManager, remembering whether this
 * cue opened it. Without a manager or a panel for the step, nothing is shown.
 */
#include "game/support/TutorialCue.h"

#include "game/support/TutorialManager.h"

namespace rd {

namespace {
Object* panelOf(int step) {
  TutorialManager* tm = TutorialManager::instance.get();
  if (!tm || step < 0 || step >= int(tm->tutorialStepList.size())) return nullptr;
  return tm->tutorialStepList[size_t(step)].get();
}
}  // namespace

void TutorialCue::show() {
  TutorialManager* tm = TutorialManager::instance.get();
  if (shown_ || !tm || tm->currentTutorialStep != step || !panelOf(step)) return;
  tm->OpenTutorialAction();
  shown_ = true;
}

void TutorialCue::complete() {
  if (!shown_) return;
  if (TutorialManager* tm = TutorialManager::instance.get(); tm && tm->currentTutorialStep == step)
    tm->ComplateTutorialAction();
  // hide() finds the panel by this cue's own step, as the manager's current step has moved on by
  // now.
  hide();
}

void TutorialCue::hide() {
  if (!shown_) return;
  shown_ = false;
  if (Object* panel = panelOf(step)) panel->setActive(false);
}

}  // namespace rd
