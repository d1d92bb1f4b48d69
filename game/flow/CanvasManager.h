// CanvasManager — the main HUD: the main-menu, tutorial, in-game and finish panels, the level label,
// the level progress bar and the glass-progress panel. Its buttons start the game, go to the next
// level or retry; keys C and F force the running level to complete or fail (development).
//
// The code switches only what the operations below say; the rest of the panel switching (main menu
// away on play, finish panel away and its alpha back to 0 on next or retry, tap-to-play back) is the
// scene's button set-up.
#pragma once

#include <vector>

#include "game/flow/Singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class UiImage;
class UiText;
class GlassPositioner;

class CanvasManager : public Behaviour {
 public:
  Ref<Object> tapToPlayButton;    // its click is bound to TapToPlayButtonClick
  Ref<Object> nextLevelButton;    // shown after a completed level
  Ref<Object> retryLevelButton;   // shown after a failed level
  Ref<Object> tutorialRect;       // hidden when play starts
  Ref<Object> mainMenuRect;       // shown when the HUD is created
  Ref<Object> inGameRect;         // hidden when the finish panel opens
  Ref<Object> finishRect;         // carries the canvas group that fades in
  Ref<UiImage> levelSliderImage;  // level progress (fill amount), written by the runner's finish
  Ref<UiText> levelText;          // "Level N", written by LevelManager::Spawn
  Ref<UiText> coinText;           // written by nothing
  Ref<UiText> finishInfoText;     // "Congratulations" or "Fail"
  Ref<UiText> finishStatsText;    // the finish card's level number and, in a duel, your hits/throws
  Ref<UiText> finishCheerText;    // the finish card's line of encouragement
  Ref<Object> collectImage;       // the glass-progress marker, slid by the glass
  std::vector<Ref<GlassPositioner>> glassPosListForUi;  // one UI slot per glass track index
  Ref<Object> glassPanel;  // shown exactly when the glass itself is not shown moving
  // The UI slots are built from each level's track (showTrackOnHud, game/duel/GlassTrack.h): clones of
  // glassSlotTemplate under glassSlotRow (which sits under the marker), the outer two glassSlotsWidth apart.
  // Without a template the slots listed by content stay as they are.
  Template glassSlotTemplate;
  Ref<Object> glassSlotRow;
  float glassSlotsWidth = 660;

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

  void TapToPlayButtonClick();
  void NextLevel();
  void RestartGame();
  void OpenFinishRect(bool isSuccess);

  static void describe(TypeBuilder<CanvasManager>& t);
};

}  // namespace rd
