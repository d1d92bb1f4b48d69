/*
 * Loads the stored progress at creation, gathers the step panels, then opens the current one or
 * advances the count on request. currentTutorialStep is both an index and a count: with 4 panels,
 * 3 opens the last one and 4 opens nothing.
 */
#include "game/support/TutorialManager.h"

#include <algorithm>
#include <limits>

#include "game/flow/Singleton.h"
#include "platform/core/reflect.h"

namespace rd {

namespace {
// Players' progress is stored under this key, so renaming it would lose what they have completed.
constexpr const char* kStepKey = "TutorialStep";
}

void TutorialManager::onCreate() {
  claimInstance(*this);
  // A negative stored step (a damaged or hand-edited store) names no panel: start from the first.
  currentTutorialStep = std::max(0, prefs().getInt(kStepKey));
  // Without a parent for the panels, the list keeps what it was given.
  if (!tutorialSteps) return;
  totalTutorialStep = tutorialSteps->childCount();
  FillList(tutorialStepList, *tutorialSteps);
}

// Appends without clearing, so a child's index equals its step number only if the list starts
// empty.
void TutorialManager::FillList(std::vector<Ref<Object>>& list, const Object& parentObject) {
  for (Object* child : parentObject.children()) list.push_back(child);
}

void TutorialManager::OpenTutorialAction() {
  // The count may run past the last panel, which is how a finished tutorial stays finished.
  if (currentTutorialStep >= int(tutorialStepList.size())) return;
  if (Object* panel = tutorialStepList[size_t(currentTutorialStep)].get()) panel->setActive(true);
}

void TutorialManager::ComplateTutorialAction() {
  // Saturates: a wrapped count would bring every step back.
  if (currentTutorialStep < std::numeric_limits<int>::max()) ++currentTutorialStep;
  prefs().setInt(kStepKey, currentTutorialStep);
}

void TutorialManager::describe(TypeBuilder<TutorialManager>& t) {
  RD_FIELDS(TutorialManager, tutorialSteps, tutorialStepList, totalTutorialStep, currentTutorialStep)
      .op("OpenTutorialAction", &TutorialManager::OpenTutorialAction)
      .op("ComplateTutorialAction", &TutorialManager::ComplateTutorialAction);
}

RD_COMPONENT(TutorialManager)

}  // namespace rd
