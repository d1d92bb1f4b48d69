/*
 * Checks the duel's state each late frame and either redraws the scene's aim line between the ring
 * and the perfect peg or hides it. The arena found in onCreate leads to the player, the ring and
 * the bar that the test reads. shown_ records that this component put the line up, and ties the
 * hiding to that.
 */
#include "game/duel/AimLineDisplay.h"

#include "game/duel/AimLineManager.h"
#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "platform/core/reflect.h"

namespace rd {

void AimLineDisplay::onCreate() { area_ = object().get<GameAreaDisplay>(); }

bool AimLineDisplay::aiming() const {
  if (!showAimLine || !area_ || !instanceOf<GameManager>(runtime()) ||
      !instanceOf<GameManager>(runtime())->isGameRunning)
    return false;
  PlayerDisplay* player = area_->_player.get();
  BarController* bar = area_->bar.get();
  return player && bar && bar->working && bar->object().activeInHierarchy() && player->shooting &&
         player->myRing && player->myRing->handed && area_->playerPerfectPos;
}

// After the animation pass, so the arc starts where the hand holds the ring this frame.
void AimLineDisplay::onLateFrame() {
  AimLineManager* line = instanceOf<AimLineManager>(runtime()).get();
  if (!line) return;
  if (!aiming()) return hide();
  // Both ends are handed over again each frame, since SetLine reads their positions only when it
  // is called.
  line->startPoint = &area_->_player->myRing->object();
  line->endPoint = area_->playerPerfectPos;
  line->SetLine();
  shown_ = true;
}

void AimLineDisplay::onDisable() { hide(); }

void AimLineDisplay::hide() {
  // Without this test each late frame spent not aiming would switch the line off again, and a
  // disable would hide a line this component never showed.
  if (!shown_) return;
  shown_ = false;
  if (AimLineManager* line = instanceOf<AimLineManager>(runtime()).get()) line->HideLine();
}

void AimLineDisplay::describe(TypeBuilder<AimLineDisplay>& t) {
  RD_FIELDS(AimLineDisplay, showAimLine).pictureOnly(kLateFrameCallback);
}

RD_COMPONENT(AimLineDisplay)

}  // namespace rd
