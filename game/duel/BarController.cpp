#include "game/duel/BarController.h"

#include <cstdio>

#include "game/duel/DuelSides.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/RemoteMatch.h"
#include "platform/animation/animation.h"
#include "platform/animation/tween.h"
#include "platform/core/reflect.h"

namespace rd {
namespace {

// General format with up to seven significant digits: 1.5 -> "1.5", 1.3000001f -> "1.3".
std::string speedText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", double(v));
  return buf;
}

}  // namespace

void BarController::SetObject() {
  if (myStick) _animator = myStick->get<Animator>();
  LevelManager* lm = instanceOf<LevelManager>(runtime()).get();
  if (PlayerDisplay* p = levelPlayer(runtime())) _player = p;
  if (_player) _area = _player->_area;
  if (_animator) startSpeed = _animator->speed;
  if (!lm) return;
  lm->objectList.push_back(&object());
  if (lm->barClose) object().setActive(false);
}

float BarController::TurnAngle(float secondsSinceDrawn) {
  // The swing is a function of time (game/duel/NeedleSwing.h): moving it on to the touch shows the
  // needle where it was judged.
  if (_animator && secondsSinceDrawn > 0) _animator->advance(secondsSinceDrawn);
  if (_animator) _animator->speed = 0;
  working = false;
  return (myStick ? myStick->localEulerAngles().x : 0.0f) - 360.0f;
}

Routine BarController::AgainPlay() {
  if (calledRoutine) co_return;
  calledRoutine = true;
  co_await waitSeconds(1);
  int index = _area && _area->_glass ? _area->_glass->myPositionIndex : 0;
  float speed = swingSpeed(index, startSpeed, speedRate);
  // A bar the arena already opened for a match keeps the swing the match set at that arming: the
  // server judges the tap at that speed, and the glass shown here may not have caught up with it.
  if (working && _animator && RemoteMatch::judging(runtime())) speed = _animator->speed;
  if (_animator) _animator->speed = speed;
  arm();
  calledRoutine = false;
  // Exactly these bytes: the third character is U+FFFD (EF BF BD); log readers match the line.
  log("AN\xEF\xBF\xBDMATOR SPEED" + speedText(speed));
}

float BarController::swingSpeed(int index, float start, float rate) {
  return index < 0 ? 0.75f : start + rate * float(index);
}

void BarController::arm() {
  // The arena and the next swing both open the bar after a throw; only the first opening counts.
  if (working) return;
  working = true;
  if (RemoteMatch* match = RemoteMatch::judging(runtime())) match->barArmed();
}

void BarController::ShakeMe() {
  shakePosition(&object(), 1, Vec3::one() * barShakeStrength, 10, 90, true);
  haptics().impact(HapticStrength::Light);
}

Routine BarController::Closed(bool player) {
  // A member routine ends with its bar, so the bar is still there after each wait.
  co_await waitFor(scaleTo(&object(), {}, 0.25f));
  co_await waitSeconds(2.25f);
  if (player && instanceOf<GameManager>(runtime())) instanceOf<GameManager>(runtime())->LevelComplete();
  object().setActive(false);
}

void BarController::describe(TypeBuilder<BarController>& t) {
  RD_FIELDS(BarController, _area, _animator, myStick, startSpeed, _player, working, calledRoutine, speedRate,
            barShakeStrength);
}

RD_COMPONENT(BarController)

}  // namespace rd
