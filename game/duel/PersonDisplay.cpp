/*
 * Runs the opponent's turns as a chain of routines over shared state. AIMovement waits for the
 * game, sends the hand after the ring, waits until it is handed and starts ShootStarter. That
 * settles hit or miss and throws; a miss goes on through HandWaitPos, which starts AIMovement
 * again. The ring's own reset also starts AIMovement, so the wait flag keeps two loops from
 * running side by side.
 */
#include "game/duel/PersonDisplay.h"

#include "game/characters/FaceDisplay.h"
#include "game/duel/AnimatorController.h"
#include "game/duel/DuelSides.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/RemoteMatch.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {
void PersonDisplay::onCreate() {
  _animatorController = object().get<AnimatorController>();
  _myFace = object().get<FaceDisplay>();
}

void PersonDisplay::onFirstFrame() {
  if (_animatorController && _animatorController->ikPositioner)
    _animatorController->ikTarget = _animatorController->ikPositioner;
  if (instanceOf<LevelManager>(runtime())) instanceOf<LevelManager>(runtime())->person = &object();
  start(AIMovement());
}

Routine PersonDisplay::AIMovement() {
  if (_animatorController && _animatorController->sad) {
    stopAllRoutines();
    co_return;
  }
  // A second start while a turn is under way ends here; HandWaitPos clears the flag just before it
  // starts the next turn.
  if (wait) co_return;
  wait = true;
  while (!GameManager::running(runtime())) co_await waitSeconds(0.2f);
  co_await waitSeconds(1);
  if (_animatorController) _animatorController->_area = _area;
  if (PlayerDisplay* p = levelPlayer(runtime())) _player = p;
  TakeRing();
  while (!myRing || !myRing->handed) co_await waitSeconds(0.2f);
  co_await waitSeconds(0.5f);
  // Against a person over there, this side throws when they do.
  while (RemoteMatch* match = RemoteMatch::judging(runtime())) {
    // Tests whether an answer has come, not whether it is a hit: a reported miss holds false and
    // still ends the wait. If judging stops first, remoteThrow_ stays empty and the roll decides.
    if ((remoteThrow_ = match->takeOpponentThrow())) break;
    co_await waitSeconds(0.1f);
  }
  start(ShootStarter());
}

void PersonDisplay::TakeRing() {
  AnimatorController* rig = _animatorController.get();
  if (!rig || rig->sad || !myRing) return;
  start(rig->chaseRing(*myRing));
}

Routine PersonDisplay::ShootStarter() {
  AnimatorController* rig = _animatorController.get();
  if (!rig || rig->sad) co_return;
  shooting = false;
  log("Shoot");
  int roll = random().range(0, 5);
  co_await rig->GoShootPos(false, false, 0.5f, 0);
  // Fetched again because the rig may have gone while the pose played.
  rig = _animatorController.get();
  if (!rig || !myRing) co_return;
  if (rig->ikPositioner) {
    Vec3 e = rig->ikPositioner->localEulerAngles();
    rig->ikPositioner->setLocalEulerAngles({e.x - 30, e.y, e.z});
  }
  ++throws;
  // A remote result overrides the roll. Otherwise, at rate 2 the roll must exceed 2, so 3 and 4
  // out of 0 to 4 hit.
  const bool hit = remoteThrow_.value_or(opponentThrowHits(roll, succcessRate));
  // Cleared so that this result cannot decide a later throw.
  remoteThrow_.reset();
  if (!hit) {
    myRing->Shoot(false);
    if (_myFace) _myFace->Starter(_myFace->Angry());
    start(HandWaitPos(false));
    co_return;
  }
  ++hits;
  myRing->Shoot(true);
  if (_area) co_await _area->moveGlassAfterHit(false, _animatorController, 0.25f, glassMovementWaitDelay);
  co_await waitSeconds(1.25f);
  if (_animatorController) _animatorController->takeRing = false;
}

Routine PersonDisplay::HandWaitPos(bool /*final*/) {  // the hand returns alike either way
  if (AnimatorController* rig = _animatorController.get())
    co_await waitFor(start(rig->IKPosController(rig->handWaitPos, false, false, 0.5f, rig->WaitPosDelay)));
  wait = false;
  start(AIMovement());
}

void PersonDisplay::describe(TypeBuilder<PersonDisplay>& t) {
  RD_FIELDS(PersonDisplay, _animatorController, _player, isDead, movementSpeed, health, cointCount, _myFace,
            myRing, _area, person, ringHanded, minGreenAngle, maxGreenAngle, shooting, myColor, succcessRate,
            glassMovementWaitDelay, wait);
}

RD_COMPONENT(PersonDisplay)

}  // namespace rd
