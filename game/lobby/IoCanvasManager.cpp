/*
 * Switches the lobby's start and winner panels and runs the waiting text and countdown as
 * routines. The wait is signalled through GameManager's waitIOPlayer: waitThenCount sets it, runs
 * the dots and TimeCounter, then clears it, and LobbyLink polls it to know when to go on. The
 * winner panel is opened here but closed by LobbyLink, which also resets its fade.
 */
#include "game/lobby/IoCanvasManager.h"

#include <string>

#include "game/flow/GameManager.h"
#include "game/flow/RemoteMatch.h"
#include "game/flow/Singleton.h"
#include "game/lobby/PlayerProfile.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {

void setActive(const Ref<Object>& o, bool on) {
  if (o) o->setActive(on);
}

void setWaiting(Runtime& rt, bool on) {
  if (GameManager* game = instanceOf<GameManager>(rt).get()) game->waitIOPlayer = on;
}

void startGame(Runtime& rt) {
  if (GameManager* game = instanceOf<GameManager>(rt).get()) game->StartGame();
}

}  // namespace

void IoCanvasManager::onCreate() {
  claimInstance(*this);
  runtime().keepAcrossLoads(&object());
  // A player who answered the start panel in an earlier launch is not asked again.
  if (PlayerProfile::answered(prefs())) nickWrited = true;
}

void IoCanvasManager::onFirstFrame() {
  // A duplicate on its way out must not flash its own start panel.
  if (instanceOf<IoCanvasManager>(runtime()).get() != this) return;
  if (!nickWrited) {
    setActive(startRect, true);
    nickWrited = true;
  }
}

void IoCanvasManager::NextLevel() { startGame(runtime()); }

void IoCanvasManager::RestartGame() { startGame(runtime()); }

void IoCanvasManager::OpenFinishRect(bool, const std::string& playerName, const UiImage* playerImage) {
  setActive(retryLevelButton, false);
  setActive(nextLevelButton, true);
  if (finishInfoText) finishInfoText->text = "Winner";
  if (winnerName) winnerName->text = playerName;
  if (winnerPlayerFlag && playerImage) winnerPlayerFlag->sprite = playerImage->sprite;
  setActive(inGameRect, false);
  if (finishRect) {
    // The fade starts from the group's current alpha, so it shows only because
    // LobbyLink::CloseWinner puts alpha back to 0 after an earlier opening.
    fadeTo(finishRect->get<UiCanvasGroup>(), 1, 2);
    finishRect->setActive(true);
  }
}

Routine IoCanvasManager::waitThenCount(Ref<RemoteMatch> match) {
  static constexpr const char* kDots[] = {"Waiting For Oppenent.", "Waiting For Oppenent..",
                                          "Waiting For Oppenent..."};
  // Set before anything is awaited: LobbyLink::onLateFrame takes a clear flag as the end of the
  // wait and would go on at once.
  setWaiting(runtime(), true);
  if (waitText) waitText->object().setActive(true);
  // Offline the bound is drawn afresh at every pass: one to four cycles, the first one always.
  auto another = [this, &match](int cycles) {
    // The draw gives 1 to 4. Pass 0 therefore always runs, a second pass needs a draw of at least
    // 2, a fourth needs exactly 4, and a fifth cannot happen.
    if (!match) return cycles < random().range(1, 5);
    // The match reference is tested again at each pass, so if it becomes empty during the search,
    // the offline rule above decides from then on.
    return cycles == 0 || match->looking();
  };
  for (int cycles = 0; another(cycles); ++cycles) {
    co_await nextPhysicsStep();
    // Three texts at 0.3 s make a cycle of about 0.9 s. The search is looked at only between
    // cycles, so a match found midway still lets the dots finish.
    for (const char* text : kDots) {
      if (waitText) waitText->text = text;
      co_await waitSeconds(0.3f);
    }
  }
  // The countdown runs on this HUD, which survives scene loads, whoever started the wait.
  co_await waitFor(start(TimeCounter()));
  // Cleared before the last pause, so LobbyLink can go on while "GO !" is still on screen.
  setWaiting(runtime(), false);
  co_await waitSeconds(0.5f);
  if (waitText) waitText->object().setActive(false);
}

Routine IoCanvasManager::TimeCounter() {
  for (int count = 3; count > 0; --count) {
    if (waitText) waitText->text = std::to_string(count);
    haptics().impact(HapticStrength::Heavy);
    playSound(runtime(), "beep");
    co_await waitSeconds(0.5f);
  }
  // Adds to the loop's last half second, so "1" stays for a second and "GO !" comes about 2 s
  // after "3".
  co_await waitSeconds(0.5f);
  if (waitText) waitText->text = "GO !";
  haptics().impact(HapticStrength::Heavy);
  playSound(runtime(), "go");
}

void IoCanvasManager::describe(TypeBuilder<IoCanvasManager>& t) {
  RD_FIELDS(IoCanvasManager, flagsImageList, nickList, countryDropDown, mainMenuRect, startRect, inGameRect,
            finishRect, tapToPlayButton, nextLevelButton, retryLevelButton, winnerPlayerFlag, playerSlider,
            enemySlider, enemySlider02, sensivitySlider, levelText, coinText, nickInputFieldText,
            finishInfoText, waitText, sensivitySliderText, winnerName, nickWrited)
      .op("NextLevel", &IoCanvasManager::NextLevel)
      .op("RestartGame", &IoCanvasManager::RestartGame);
}

RD_COMPONENT(IoCanvasManager)

}  // namespace rd
