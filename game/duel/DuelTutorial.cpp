/*
 * Polls the arena's player, bar and glass each frame to drive three cues. The frame where the
 * player's shooting falls completes them, before the show conditions are tested.
 */
#include "game/duel/DuelTutorial.h"

#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "platform/core/reflect.h"

namespace rd {

void DuelTutorial::onCreate() { area_ = object().get<GameAreaDisplay>(); }

void DuelTutorial::onFrame() {
  tap_.step = firstStep;
  slide_.step = firstStep + 1;
  race_.step = firstStep + 2;
  PlayerDisplay* player = area_ ? area_->_player.get() : nullptr;
  BarController* bar = area_ ? area_->bar.get() : nullptr;
  if (!player || !bar || !GameManager::running(runtime())) return hideAll();
  // A throw clears shooting in the frame of the tap.
  bool threw = wasShooting_ && !player->shooting;
  wasShooting_ = player->shooting;
  if (threw)
    for (TutorialCue* cue : {&tap_, &slide_, &race_}) cue->complete(runtime());
  // shooting alone comes too early: at the first arming CallBar sets it while the bar is still
  // dropping in.
  bool armed = bar->working && player->shooting && player->myRing && player->myRing->handed &&
               bar->object().activeInHierarchy();
  if (armed) tap_.show(runtime());
  // The index must be past zero: a hit taking the glass from -2 to -1 shows nothing.
  if (area_->_glass && area_->_glass->myPositionIndex > 0) slide_.show(runtime());
  if (armed) race_.show(runtime());
}

void DuelTutorial::onDisable() { hideAll(); }

void DuelTutorial::hideAll() {
  // Cleared so that shooting dropping while the cues are hidden is not taken for a throw later.
  wasShooting_ = false;
  for (TutorialCue* cue : {&tap_, &slide_, &race_}) cue->hide(runtime());
}

void DuelTutorial::describe(TypeBuilder<DuelTutorial>& t) { RD_FIELDS(DuelTutorial, firstStep); }

RD_COMPONENT(DuelTutorial)

}  // namespace rd
