/*
 * Keeps the flag that says a level is under way and carries control from start to finish.
 * LevelComplete and LevelFail act only while it is up, lower it through FinishTheGame and then
 * hand the result to CanvasManager. FinishTheGame called alone sends no event and opens no card.
 */
#include "game/flow/GameManager.h"

#include "game/flow/CameraDisplay.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/Singleton.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void GameManager::onCreate() {
  claimInstance(*this);
  time().targetFrameRate = 60;
  time().screenNeverSleeps = true;
}

void GameManager::onFirstFrame() {
  // A duplicate on its way out must not set the clock of the live one.
  if (instanceOf<GameManager>(runtime()).get() != this) return;
  if (gameSpeed != 1) time().timeScale = gameSpeed;
}

void GameManager::StartGame() {
  log("<color=#5fe769><b>Game is started!</b> </color>");
  // A repeated start gets no further than the log line, so it neither sends a second event nor
  // moves the camera again.
  if (isGameRunning) return;
  analytics().progression(ProgressStatus::Start, "Start The Game");
  isGameRunning = true;
  if (_camera) _camera->GoToGameCamPos();
}

void GameManager::FinishTheGame() {
  isGameRunning = false;
  if (_camera) _camera->GoToStartCamPos();
}

void GameManager::LevelComplete() {
  if (!isGameRunning) return;
  if (conffetti) conffetti->setActive(true);
  analytics().progression(ProgressStatus::Complete, "Complate The Game");
  // The flag drops before the card opens, so a result reported while the card is being filled in
  // is ignored.
  FinishTheGame();
  if (instanceOf<CanvasManager>(runtime())) instanceOf<CanvasManager>(runtime())->OpenFinishRect(true);
}

void GameManager::LevelFail() {
  if (!isGameRunning) return;
  FinishTheGame();
  analytics().progression(ProgressStatus::Fail, "Fail The Game");
  if (instanceOf<CanvasManager>(runtime())) instanceOf<CanvasManager>(runtime())->OpenFinishRect(false);
}

void GameManager::describe(TypeBuilder<GameManager>& t) {
  RD_FIELDS(GameManager, conffetti, isGameRunning, waitIOPlayer, player, gameSpeed, _camera)
      .op("StartGame", &GameManager::StartGame)
      .op("FinishTheGame", &GameManager::FinishTheGame)
      .op("LevelComplete", &GameManager::LevelComplete)
      .op("LevelFail", &GameManager::LevelFail);
}

RD_COMPONENT(GameManager)

}  // namespace rd
