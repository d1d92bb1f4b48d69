#include "game/duel/AnimatorController.h"

#include "game/characters/FaceDisplay.h"
#include "game/duel/DuelSides.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/PersonDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/animation/animation.h"
#include "platform/animation/tween.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {

// The ring chase closes this share of the remaining distance per physics step.
constexpr float kRingChaseLerp = 0.02f;

}  // namespace

void AnimatorController::onCreate() {
  _animator = object().get<Animator>();
  _player = object().get<PlayerDisplay>();
  _person = object().get<PersonDisplay>();
  _myFace = object().get<FaceDisplay>();
}

void AnimatorController::onFirstFrame() { NullParent(); }

void AnimatorController::NullParent() {
  // Detached markers leave the level's hierarchy; the level reset must still destroy them.
  if (LevelManager* levels = instanceOf<LevelManager>(runtime()).get()) {
    for (const Ref<Object>& marker : {shootPos, finalPos, firstShootPos, handWaitPos})
      levels->objectList.push_back(marker);
    if (_myFace) levels->objectList.push_back(_myFace->emotes);
    // A ring chase leaves the positioner at the root; a level reset in the middle of one would
    // otherwise keep it (and the hand trigger riding on it) alive into the next level.
    levels->objectList.push_back(ikPositioner);
  }
  // From here on the markers stay where the character started, whatever its own movement.
  for (const Ref<Object>& marker : {shootPos, firstShootPos, finalPos, handWaitPos})
    if (marker) marker->setParent(nullptr, true);
}

void AnimatorController::onFrame() {
  if (input().keyPressed(Key::S)) SadMovement();
  if (!myRing) return;
  if (!_player) _player = levelPlayer(runtime());
  // Once per frame, not scaled by the frame time.
  if (myRing->handed && _player && _player->shooting && !takeGlass)
    ikRotWeight = lerp(ikRotWeight, 1.0f, rotationLerp);
}

void AnimatorController::onIKPass(Animator& animator) {
  if (!ikTarget) return;
  const IkHand hand = player ? IkHand::Right : IkHand::Left;
  animator.setHandPositionWeight(hand, ikWeight);
  animator.setHandPosition(hand, ikTarget->position() + ikOffset);
  animator.setHandRotationWeight(hand, ikRotWeight);
  animator.setHandRotation(hand, ikTarget->rotation());

  if (lookAtTarget) {
    const bool running = GameManager::running(runtime());
    // During play the gaze eases to 0.3; after the level it fades out.
    lookAtWeight = lerp(lookAtWeight, running ? 0.3f : 0.0f, lookAtLerp);
    const float overall = running ? lookAtWeight * lookAtExponent : lookAtWeight;
    animator.setLookAtWeights(overall, lookAtWeight * lookAtExponent, 1, 0, 0.5f);
    animator.setLookAtPosition(lookAtTarget->position());
  } else if (myRing) {
    animator.setLookAtWeights(lookAtExponentForRing, 0, 1, 0, 0.5f);
    animator.setLookAtPosition(myRing->object().position());
  }
}

Routine AnimatorController::chaseRing(RingDisplay& ring) {
  ikRotWeight = 0;
  ikOffset = ringOffset;
  takeRing = true;
  myRing = &ring;
  ikTarget = ikPositioner;
  return IKPosController(&ring.object(), false, true, 0, 0.25f);
}

Routine AnimatorController::IKPosController(Ref<Object> target, bool glass, bool ring, float duration,
                                            float animTransitionDelay) {
  if (ikMoving) co_return;
  if (ikPositioner) killTweens(ikPositioner.get());
  log("IK TARGET" + (target ? target->name : std::string()));
  ikMoving = true;
  if (ikPositioner) ikPositioner->setParent(nullptr, true);

  co_await waitSeconds(animTransitionDelay);

  if (glass) {
    while (_area && _area->glassBusy()) co_await nextPhysicsStep();
    GameAreaDisplay* area = _player ? _player->_area.get() : nullptr;
    if (ikPositioner && area && area->_glass) {
      ikPositioner->setParent(&area->_glass->object(), true);
      if (TweenRef move = localMoveTo(ikPositioner.get(), {}, duration)) move->setEase(Ease::Linear);
    }
    ikMoving = false;
  } else if (ring) {
    // The test comes first: a chase whose ring is already taken makes no step.
    while (takeRing && ikPositioner && target) {
      ikPositioner->setPosition(
          lerp(ikPositioner->position(), target->position() + ringOffset, kRingChaseLerp));
      co_await nextPhysicsStep();
    }
    ikMoving = false;
  } else {
    if (ikPositioner && target) {
      ikPositioner->setParent(target.get(), true);
      if (TweenRef move = localMoveTo(ikPositioner.get(), {}, duration)) move->setEase(Ease::Linear);
      TweenRef turn = localRotateTo(ikPositioner.get(), {}, duration, RotateMode::Shortest);
      if (turn) {
        turn->setEase(Ease::Linear);
        co_await waitFor(turn);
      }
    }
    ikMoving = false;
  }
}

void AnimatorController::SadMovement() {
  sad = true;
  // A stopped move never clears the flag itself.
  ikMoving = false;
  stopAllRoutines();
  if (myRing) start(myRing->ResetMe(true));
  if (_myFace) _myFace->Starter(_myFace->Confused());
  start(IKPosController(handFacePos, false, false, 1, 0));
  ikRotWeight = 1;
  takeGlass = false;
  ikOffset = {};
}

Routine AnimatorController::RingTriggedForTake() {
  log("Trigged");
  if (!takeRing || !myRing) co_return;
  takeRing = false;
  myRing->Pinned(ringHandPos);
  // The chase notices takeRing only at its next step; the lift must not be dropped meanwhile.
  ikMoving = false;
  co_await waitSeconds(TakeRingDelay);
  co_await waitFor(start(IKPosController(firstShootPos, false, false, 0.5f, 0)));
  if (myRing) myRing->handed = true;
}

Routine AnimatorController::GoShootPos(bool gls, bool ring, float duration, float animdelay) {
  co_await waitFor(start(IKPosController(shootPos, gls, ring, duration, animdelay)));
  co_await waitSeconds(0.25f);
}

void AnimatorController::GoFinalPosForThrow() {
  takeGlass = true;
  start(IKPosController(finalPos, false, false, 0.35f, 0.2f));
  log("GoFinal");
}

Routine AnimatorController::GoGlass() {
  if (takedGlass) co_return;
  _area = levelArena(runtime());
  takedGlass = true;
  lookAtWeight = lookAtExponentForRing;
  const Vec3 step{0, 0, player ? 0.1f : -0.1f};
  moveTo(&object(), object().position() + step, 1);
  Ref<Object> takePosition =
      _area ? (player ? _area->glassPosition : _area->glassPositionForEnemy) : Ref<Object>();
  lookAtTarget = takePosition;
  co_await waitFor(start(IKPosController(takePosition, false, false, 0.35f, 0.2f)));
  co_await waitSeconds(0.35f);
  takeGlassForFinal = true;
  takedGlass = false;
}

void AnimatorController::TakeGlass(Ref<Object> glass) {
  lookAtTarget = finalPos;
  throwWater = true;
  if (!glass) return;
  glass->setParent(glassReference.get(), true);
  localMoveTo(glass.get(), {}, 0.1f);
  localRotateTo(glass.get(), {}, 0.1f, RotateMode::Shortest);
  if (GlassDisplay* display = glass->get<GlassDisplay>()) start(display->SendWater(player));
}

Routine AnimatorController::AgainGlass(bool iAmPlayer, std::vector<Ref<GlassPositioner>> list) {
  if (waitGlass) co_return;
  waitGlass = true;
  // A throw by the development keys never hands the rig its arena; the move must not be lost.
  if (!_area) _area = levelArena(runtime());
  while (_area && _area->glassBusy()) {
    co_await nextPhysicsStep();
    // Exactly these bytes: the third character is U+FFFD (EF BF BD); log readers match the line.
    log("WA\xEF\xBF\xBDT NEXT ");
  }
  co_await waitSeconds(0.25f);
  if (_area && _area->_glass) _area->_glass->Movement(iAmPlayer, list, this);
  waitGlass = false;
}

void AnimatorController::AfterThrow(bool playerSide) {
  takeGlass = false;
  throwWater = false;
  if (LevelManager* levels = instanceOf<LevelManager>(runtime()).get())
    lookAtTarget = playerSide ? levels->person : levels->player;
  if (!finalPos) return;
  // The positioner sits on finalPos since the throwing pose and travels back with it.
  finalPos->setParent(handWaitPos.get(), true);
  localMoveTo(finalPos.get(), {}, 1);
  localRotateTo(finalPos.get(), {}, 1, RotateMode::Shortest);
}

void AnimatorController::describe(TypeBuilder<AnimatorController>& t) {
  RD_FIELDS(AnimatorController, player, _myFace, _animator, _player, _person, _area, ikTarget, ringHandPos,
            shootPos, firstShootPos, finalPos, handWaitPos, myRing, ikWeight, ikRotWeight, rotationLerp,
            ringOffset, ikOffset, takeRing, takeGlass, lookAtWeight, lookAtExponent, lookAtExponentForRing,
            lookAtTarget, throwWater, glassOffset, ikPositioner, ikMoving, lookAtLerp, TakeRingDelay,
            WaitPosDelay, takeGlassForFinal, takedGlass, glassReference, handFacePos, sad, waitGlass)
      .op("SadMovement", &AnimatorController::SadMovement)
      .op("GoFinalPosForThrow", &AnimatorController::GoFinalPosForThrow)
      .op("GoGlass", &AnimatorController::GoGlass)
      .op("AfterThrow", &AnimatorController::AfterThrow);
}

RD_COMPONENT(AnimatorController)

}  // namespace rd
