// IoCanvasManager — the lobby HUD that dresses the duel up as an online match: a start panel shown
// once, a "Waiting For Oppenent..." text with animated dots, a countdown from 3 that ends with
// "GO !", and a winner panel with the winner's nickname and flag. It stands beside the main HUD
// (CanvasManager) and never refers to it.
//
// It is the one singleton that survives scene loads: a lobby HUD that comes with a later scene
// destroys itself, so the surviving one (and a countdown it is running) carries on unchanged.
// Its next and retry buttons only start the game; they never change the level.
//
// The start panel is shown before the first frame of the first lobby HUD unless the player has
// answered it in an earlier launch (a nickname is stored): nickWrited starts from the store.
#pragma once

#include <string>
#include <vector>

#include "game/flow/Singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

struct Sprite;
class UiDropdown;
class UiImage;
class UiSlider;
class UiText;
class RemoteMatch;

class IoCanvasManager : public Behaviour {
 public:
  std::vector<const Sprite*> flagsImageList;  // held; read by no operation
  std::vector<std::string> nickList;          // held; read by no operation
  Ref<UiDropdown> countryDropDown;            // the start panel's country choice
  Ref<Object> mainMenuRect;                   // not switched by any operation
  Ref<Object> startRect;                      // shown once, before the first frame
  Ref<Object> inGameRect;                     // hidden when the winner panel opens
  Ref<Object> finishRect;                     // the winner panel; its canvas group fades in
  Ref<Object> tapToPlayButton;                // not switched by any operation
  Ref<Object> nextLevelButton;                // shown when the winner panel opens
  Ref<Object> retryLevelButton;               // hidden when the winner panel opens
  Ref<UiImage> winnerPlayerFlag;              // the winner's flag on the winner panel
  Ref<UiSlider> playerSlider;                 // held; read by no operation
  Ref<UiSlider> enemySlider;
  Ref<UiSlider> enemySlider02;
  Ref<UiSlider> sensivitySlider;
  Ref<UiText> levelText;  // written by no operation
  Ref<UiText> coinText;
  Ref<UiText> nickInputFieldText;  // the start panel's nickname field text
  Ref<UiText> finishInfoText;      // "Winner"
  Ref<UiText> waitText;            // the waiting and countdown text
  Ref<UiText> sensivitySliderText;
  Ref<UiText> winnerName;   // the winner's nickname on the winner panel
  bool nickWrited = false;  // the start panel has been shown (or answered in an earlier launch)

  void onCreate() override;
  void onFirstFrame() override;

  void NextLevel();
  void RestartGame();
  // Opens the winner panel for playerName with the flag that playerImage shows; isSuccess is not
  // used: the panel reads "Winner" whoever won.
  void OpenFinishRect(bool isSuccess, const std::string& playerName, const UiImage* playerImage);
  // The waiting text with one to four cycles of dots, then TimeCounter. GameManager::waitIOPlayer
  // is set from its first step until just after "GO !"; the text hides 0.5 s after "GO !".
  Routine WaitingForOppenent() { return waitThenCount(nullptr); }
  // The same for a real search: the dots cycle for as long as the match looks (one cycle at least).
  Routine WaitingForMatch(Ref<RemoteMatch> match) { return waitThenCount(match); }
  // "3", "2", "1" half a second apart, "GO !" a second after "1"; a heavy haptic pulse on each.
  Routine TimeCounter();

  static void describe(TypeBuilder<IoCanvasManager>& t);

 private:
  Routine waitThenCount(Ref<RemoteMatch> match);
};

}  // namespace rd
