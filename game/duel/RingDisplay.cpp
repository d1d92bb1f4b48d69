/*
 * Carries a ring through one throw and back to the start of its side's next turn. SetObject links
 * ring, arena and character; Shoot then frees the ring, launches it through throwAt and starts the
 * ResetMe timer. While it flies, onTriggerStay reads successShot to pin or brake it at the peg.
 * The timer runs from the throw itself, so the next turn comes even if the ring never reaches the
 * peg.
 */
#include "game/duel/RingDisplay.h"

#include "game/duel/DuelSides.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/MarkFadeOut.h"
#include "game/duel/PersonDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/LevelManager.h"
#include "platform/animation/tween.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace rd {

void RingDisplay::onCreate() {
  _rigidBody = object().get<RigidBody>();
  _area = object().getInParents<GameAreaDisplay>();
}

void RingDisplay::onFirstFrame() { start(SetObject()); }

Routine RingDisplay::SetObject() {
  if (instanceOf<LevelManager>(runtime()))
    instanceOf<LevelManager>(runtime())->objectList.push_back(&object());
  // Puts the look-ups below after the first frames, in which both characters hand themselves to
  // the LevelManager.
  co_await waitSeconds(0.2f);
  startPos = object().position();
  startRot = object().eulerAngles();
  if (!instanceOf<LevelManager>(runtime())) co_return;
  if (PlayerDisplay* p = levelPlayer(runtime())) _player = p;
  if (PersonDisplay* p = levelPerson(runtime())) _person = p;
  if (playerRing && _player) {
    _player->myRing = this;
    _player->_area = _area;
  } else if (!playerRing && _person) {
    _person->myRing = this;
    _person->_area = _area;
  }
}

void RingDisplay::Shoot(bool success) {
  handed = false;
  object().setParent(nullptr);
  if (_rigidBody) _rigidBody->setKinematic(false);
  // Must be cleared for the flight, since onTriggerStay ignores a pinned ring.
  pin = false;
  successShot = success;
  thudDue_ = !success;
  playSound(runtime(), "whoosh", sideVolume(), playerRing ? 1.0f : 0.9f);
  if (_area) {
    if (playerRing && _area->mark) start(_area->mark->Effect(success));
    if (Object* target = (playerRing ? _area->playerPerfectPos : _area->enemyPerfectPos).get())
      throwAt(target->position());
  }
  start(ResetMe(false));
}

// The impulse is the offset to the peg times the side's factor, so a farther peg gets a harder
// throw: an offset of (0, 1, 4) at factor 2 gives (0, 2, 8).
void RingDisplay::throwAt(Vec3 target) {
  if (noPhysicsMode) {
    if (!successShot) target.x += random().range(-missTakeRate, missTakeRate);
    moveTo(&object(), target, moveDuration)->setEase(Ease::Linear);
  } else if (_rigidBody) {
    // A hit and a miss leave alike; the peg's volume tells them apart.
    _rigidBody->addImpulse((target - object().position()) * (playerRing ? forcePower : enemyForcePower));
  }
}

void RingDisplay::onTriggerStay(Collider& other) {
  if (!other.object().compareTag("Success") || pin) return;
  if (successShot) {
    Pinned(&other.object());
    log("Pinn");
    playSound(runtime(), "clink", sideVolume());
  } else {
    if (thudDue_) playSound(runtime(), "thud", sideVolume());
    thudDue_ = false;
    Slow();
  }
}

void RingDisplay::Slow() {
  // Runs again for each stay callback of a miss, so the speed falls quickly: 8, 4, 2, 1.
  if (_rigidBody) _rigidBody->setVelocity(_rigidBody->velocity() * 0.5f);
}

void RingDisplay::Pinned(Ref<Object> other) {
  if (pin || !other) return;
  pin = true;
  if (_rigidBody) _rigidBody->setKinematic(true);
  log("Pinned Ring");
  // Parented before the tweens, whose zero targets are local and so mean the new parent's own
  // position and rotation.
  object().setParent(other.get());
  localMoveTo(&object(), {}, movementDuration)->setEase(Ease::Linear);
  localRotateTo(&object(), {}, movementDuration, RotateMode::Shortest)->setEase(Ease::Linear);
}

// With final true the ring is freed and its state cleared at once, and no new turn starts.
Routine RingDisplay::ResetMe(bool final) {
  if (!final) co_await waitSeconds(resetDelay + moveDuration);
  object().setParent(nullptr);
  if (_rigidBody) {
    _rigidBody->setKinematic(false);
    _rigidBody->setVelocity({});
    _rigidBody->setAngularVelocity({});
  }
  pin = handed = successShot = false;
  thudDue_ = false;
  if (final) co_return;
  if (playerRing) {
    if (_area) start(_area->CallBar());
  } else if (_person) {
    // Returns at once if the opponent's wait flag is still set; HandWaitPos then starts the turn
    // instead.
    start(_person->AIMovement());
  }
}

void RingDisplay::describe(TypeBuilder<RingDisplay>& t) {
  RD_FIELDS(RingDisplay, _area, _rigidBody, playerRing, movementDuration, forcePower, enemyForcePower,
            _player, _person, handed, startPos, startRot, noPhysicsMode, moveDuration, resetDelay,
            successShot, missTakeRate, pin);
}

RD_COMPONENT(RingDisplay)

}  // namespace rd
