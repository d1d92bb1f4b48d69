/*
 * Opens and closes one step's panel, with shown_ guarding every transition so that repeated calls
 * each frame do nothing more. The panel is looked up anew from `step` in each call, so `step` must
 * not change while the cue is shown, or hide() would act on another panel.
 */
#include "game/support/TutorialCue.h"

#include "game/support/TutorialManager.h"
#include "platform/ui/ui.h"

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

void TutorialCue::remind(Runtime& rt, std::string_view text) {
  Object* panel = panelOf(rt, step);
  // Leaving an open panel alone also keeps panelText_ from being overwritten with a reminder's
  // text.
  if (shown_ || !panel) return;
  UiText* label = text.empty() ? nullptr : panel->getInChildren<UiText>(true);
  if (label) {
    panelText_ = label->text;
    label->text = text;
  }
  panel->setActive(true);
  shown_ = reminding_ = true;
}

// The reminder flag is tested before hide() clears it. Advancing the manager does not disturb the
// hiding, which goes by the cue's own step.
void TutorialCue::complete(Runtime& rt) {
  if (!shown_) return;
  if (TutorialManager* tm = instanceOf<TutorialManager>(rt).get();
      tm && !reminding_ && tm->currentTutorialStep == step)
    tm->ComplateTutorialAction();
  hide(rt);
}

void TutorialCue::hide(Runtime& rt) {
  if (!shown_) return;
  Object* panel = panelOf(rt, step);
  // A non-empty panelText_ means a reminder replaced the label's text, which is put back before
  // the panel closes.
  if (UiText* label = panel && !panelText_.empty() ? panel->getInChildren<UiText>(true) : nullptr)
    label->text = panelText_;
  panelText_.clear();
  shown_ = reminding_ = false;
  if (panel) panel->setActive(false);
}

}  // namespace rd
