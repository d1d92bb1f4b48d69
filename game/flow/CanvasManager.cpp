/*
 * Passes button clicks and development keys on to GameManager and LevelManager, and fills in the
 * finish card when GameManager reports a result. The managers are looked up at each use, and a
 * step whose manager or widget is absent is skipped. The card's texts come from the flow itself,
 * with additions from the current level's FinishCardNote if it has one.
 */
#include "game/flow/CanvasManager.h"

#include <cstdint>
#include <string>

#include "game/flow/FinishCardNote.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Singleton.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {
void setActive(const Ref<Object>& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

void CanvasManager::onCreate() {
  claimInstance(*this);
  setActive(mainMenuRect, true);
}

void CanvasManager::onFirstFrame() {
  // With the glass shown moving on its track the HUD need not show its progress too.
  if (instanceOf<LevelManager>(runtime()))
    setActive(glassPanel, !instanceOf<LevelManager>(runtime())->glassMode);
}

void CanvasManager::onFrame() {
  GameManager* game = instanceOf<GameManager>(runtime()).get();
  if (!game) return;
  // With both keys pressed in one frame the completion wins: it clears the running flag, so
  // LevelFail then returns at once.
  if (input().keyPressed(Key::C)) game->LevelComplete();
  if (input().keyPressed(Key::F)) game->LevelFail();
}

void CanvasManager::TapToPlayButtonClick() {
  setActive(tutorialRect, false);
  if (instanceOf<GameManager>(runtime())) instanceOf<GameManager>(runtime())->StartGame();
}

void CanvasManager::NextLevel() {
  if (!instanceOf<LevelManager>(runtime())) return;
  // The index has to go up first, because SetLevel spawns whatever template the index points to at
  // that moment.
  instanceOf<LevelManager>(runtime())->IncreaseLevel();
  instanceOf<LevelManager>(runtime())->SetLevel();
}

void CanvasManager::RestartGame() {
  // The index is left alone, so the same level is built afresh.
  if (instanceOf<LevelManager>(runtime())) instanceOf<LevelManager>(runtime())->SetLevel();
}

void CanvasManager::OpenFinishRect(bool isSuccess) {
  if (finishInfoText) finishInfoText->text = isSuccess ? "Congratulations" : "Fail";
  LevelManager* levels = instanceOf<LevelManager>(runtime()).get();
  Object* level = levels ? levels->currentLevel.get() : nullptr;
  // A level without a note is normal: the stats line is then just the level number and the cheer
  // is the plain one.
  FinishCardNote* note = level ? level->getInChildren<FinishCardNote>(true) : nullptr;
  const std::string modeStats = note ? note->onFinishCard(isSuccess) : std::string();
  // The stored index is zero-based, so index 0 reads "Level 1". Widening to 64 bits before adding
  // 1 keeps the largest int from overflowing.
  if (finishStatsText)
    finishStatsText->text =
        levels ? "Level " + std::to_string(int64_t(levels->level) + 1) + modeStats : std::string();
  std::string cheer = note ? note->cheerLine(isSuccess) : std::string();
  if (cheer.empty()) cheer = isSuccess ? "Well played! On to the next one." : "So close! One more try.";
  if (finishCheerText) finishCheerText->text = cheer;
  playSound(runtime(), isSuccess ? "fanfare" : "sting");
  setActive(retryLevelButton, !isSuccess);
  setActive(nextLevelButton, isSuccess);
  setActive(inGameRect, false);
  if (finishRect) {
    // The fade runs from the group's present alpha to 1 over 2 seconds, so it shows only if the
    // alpha was put back beforehand.
    fadeTo(finishRect->get<UiCanvasGroup>(), 1, 2);
    finishRect->setActive(true);
  }
}

void CanvasManager::describe(TypeBuilder<CanvasManager>& t) {
  RD_FIELDS(CanvasManager, tapToPlayButton, nextLevelButton, retryLevelButton, tutorialRect, mainMenuRect,
            inGameRect, finishRect, levelSliderImage, levelText, coinText, finishInfoText, collectImage,
            finishStatsText, finishCheerText, glassPosListForUi, glassPanel, glassSlotTemplate, glassSlotRow,
            glassSlotsWidth)
      .op("TapToPlayButtonClick", &CanvasManager::TapToPlayButtonClick)
      .op("NextLevel", &CanvasManager::NextLevel)
      .op("RestartGame", &CanvasManager::RestartGame)
      .op("OpenFinishRect", &CanvasManager::OpenFinishRect);
}

RD_COMPONENT(CanvasManager)

}  // namespace rd
