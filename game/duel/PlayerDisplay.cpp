#include "game/duel/PlayerDisplay.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/characters/FaceDisplay.h"
#include "game/duel/AnimatorController.h"
#include "game/duel/BarController.h"
#include "game/duel/DuelSides.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GaugeBand.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/PersonDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/RemoteMatch.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {

// The hand tilts this much about x for the release.
constexpr float kReleaseTiltDegrees = 30;
// Development keys in bar-closed mode throw with these fixed bar angles.
constexpr float kKey1Angle = 95;
constexpr float kKey2Angle = 0;
// How long a throw waits for the match's verdict before it counts as a miss here.
constexpr float kVerdictWaitSeconds = 2;

}  // namespace

void PlayerDisplay::onCreate() {
  _animatorController = object().get<AnimatorController>();
  _myFace = object().get<FaceDisplay>();
}

void PlayerDisplay::onFirstFrame() {
  if (LevelManager* levels = instanceOf<LevelManager>(runtime()).get()) levels->player = &object();
  if (_animatorController) _animatorController->ikTarget = _animatorController->ikPositioner;
}

void PlayerDisplay::onFrame() {
  if (!myRing) return;
  if (!_area && !GameManager::running(runtime())) return;
  LevelManager* levels = instanceOf<LevelManager>(runtime()).get();
  const bool barClose = levels && levels->barClose;
  if (!person)
    if (PersonDisplay* p = levelPerson(runtime())) person = p;

  if (input().pointerPressed() && shooting) {
    if (_animatorController && _animatorController->sad) return;
    log("Mouse 0");
    if (_area && _area->bar && _area->bar->working && myRing->handed) {
      if (barClose) return;
      if (_animatorController) _animatorController->_area = _area;
      start(ShootStarter(false, 0));
    }
  }
  if (!barClose) return;
  // A started throw clears shooting at once, so one frame throws at most once.
  if (input().keyPressed(Key::Num1) && myRing->handed && shooting) start(ShootStarter(true, kKey1Angle));
  if (input().keyPressed(Key::Num2) && myRing->handed && shooting) start(ShootStarter(true, kKey2Angle));
}

float PlayerDisplay::touchLead() const {
  // A host's lead past the frame's own span would judge a moment the player never saw.
  return std::clamp(input().pointerPressLead(), 0.0f, time().unscaledDeltaTime) * time().timeScale;
}

bool PlayerDisplay::inGreenBand(float angle, float minGreen, float maxGreen) {
  const float a = std::fabs(angle);
  return a >= minGreen && a <= maxGreen;  // false for a value that is not a number
}

Routine PlayerDisplay::ShootStarter(bool button, float ang) {
  shooting = false;
  log("Shoot");
  const float angle =
      button ? ang : (_area && _area->bar ? _area->bar->TurnAngle(touchLead()) : std::nanf(""));
  if (!button && _area && _area->bar) {
    playSound(runtime(), "tap");
    if (GaugeBand* gauge = _area->bar->object().get<GaugeBand>()) gauge->Tapped(angle, inGreenBand(angle));
  }
  bool hit = inGreenBand(angle);
  if (RemoteMatch* match = RemoteMatch::judging(runtime())) match->tapped(hit);
  if (!_animatorController) co_return;
  co_await _animatorController->GoShootPos(false, false, 0.5f, 0);
  // Against a person the match judges the tap; the ring lands as it says.
  for (double since = time().time; RemoteMatch* match = RemoteMatch::judging(runtime());
       co_await nextFrame()) {
    if (std::optional<bool> verdict = match->verdict()) {
      hit = *verdict;
      break;
    }
    // No word (a stalled network): a hit shown here would wait for a glass move only the match
    // can make; a miss lets the duel go on, and a move the match makes later still shows.
    if (time().time - since > kVerdictWaitSeconds) {
      hit = false;
      break;
    }
  }
  if (!_animatorController || !myRing || !_area) co_return;
  if (Object* positioner = _animatorController->ikPositioner.get()) {
    Vec3 e = positioner->localEulerAngles();
    positioner->setLocalEulerAngles({e.x - kReleaseTiltDegrees, e.y, e.z});
  }

  ++throws;
  if (hit) {
    ++hits;
    myRing->Shoot(true);
    co_await _area->moveGlassAfterHit(true, _animatorController, 0.15f, glassMovementWaitDelay);
    co_await waitSeconds(1);
    if (_animatorController) _animatorController->takeRing = false;
    co_await waitSeconds(1);
  } else {
    if (_area->bar) _area->bar->ShakeMe();
    myRing->Shoot(false);
    if (_myFace) _myFace->Starter(_myFace->Angry());
    start(HandWaitPos());
    co_await waitSeconds(1);
  }

  // The ring comes back by its reset, the next arming and the hand.
  while (myRing && !myRing->handed) co_await nextPhysicsStep();
  if (_area && _area->bar) start(_area->bar->AgainPlay());
}

void PlayerDisplay::TakeRing() {
  wait = true;
  AnimatorController* rig = _animatorController.get();
  if (!rig || !myRing) return;
  start(rig->chaseRing(*myRing));
}

// Waits for the whole arm movement before clearing wait; without a rig there is nothing to wait
// for and wait clears at once.
Routine PlayerDisplay::HandWaitPos() {
  if (AnimatorController* rig = _animatorController.get())
    co_await waitFor(start(rig->IKPosController(rig->handWaitPos, false, false, 0.5f, rig->WaitPosDelay)));
  wait = false;
}

void PlayerDisplay::describe(TypeBuilder<PlayerDisplay>& t) {
  RD_FIELDS(PlayerDisplay, isDead, movementSpeed, health, cointCount, _myFace, myRing, _animatorController,
            _area, person, myColor, ringHanded, clickCount, minGreenAngle, maxGreenAngle, shooting,
            glassMovementWaitDelay, wait)
      .op("TakeRing", &PlayerDisplay::TakeRing)
      .op("HandWaitPos", &PlayerDisplay::HandWaitPos);
}

RD_COMPONENT(PlayerDisplay)

}  // namespace rd
