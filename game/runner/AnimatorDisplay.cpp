/*
 * Each movement request clears the state flags and passes a trigger and a blend value to the
 * animator found on creation; the fixed states also raise their own flag. The flags follow the
 * requests even without an animator, since only the animator calls depend on it. Nothing here
 * reads the flags back, so a request takes effect whatever state came before it.
 */
#include "game/runner/AnimatorDisplay.h"

#include "platform/animation/animation.h"
#include "platform/core/runtime.h"

namespace rd {

void AnimatorDisplay::onCreate() { _animator = object().get<Animator>(); }

void AnimatorDisplay::AllStateBoolFalse() {
  isIdle = isWalk = isRun = isJump = isAttack = isSlide = isDodge = isBlock = isFly = false;
}

// Does nothing without an animator, so the callers can update their flags without checking for
// one.
void AnimatorDisplay::Fire(const char* trigger, const std::string& floatName, float value) {
  if (!_animator) return;
  _animator->setTrigger(trigger);
  _animator->setFloat(floatName, value);
}

void AnimatorDisplay::ForwardMovement(float speed) {
  AllStateBoolFalse();
  // The trigger is "Run" for every speed, zero included: standing still is "Run" with yDir at 0,
  // not a trigger of its own.
  Fire("Run", "yDir", speed);
  // The test against 2 is exact: 1.9 counts as walking, 2 as running, and 2.5 leaves every flag
  // cleared.
  if (speed == 0)
    isIdle = true;
  else if (speed < 2)
    isWalk = true;
  else if (speed == 2)
    isRun = true;
}

void AnimatorDisplay::StartJump(float i) {
  AllStateBoolFalse();
  isJump = true;
  Fire("Jump", "JumpFloat", i);
}

void AnimatorDisplay::StartAttack(float i) {
  AllStateBoolFalse();
  isAttack = true;
  Fire("Attack", "AttackFloat", i);
}

void AnimatorDisplay::StartSlide(float i) {
  AllStateBoolFalse();
  isSlide = true;
  Fire("Slide", "SlideFloat", i);
}

void AnimatorDisplay::StartDodge(float i) {
  AllStateBoolFalse();
  isDodge = true;
  log(formatGeneral(i));
  Fire("Dodge", "DodgeFloat", i);
}

void AnimatorDisplay::StartBlock(float i) {
  AllStateBoolFalse();
  isBlock = true;
  Fire("Block", "BlockFloat", i);
}

void AnimatorDisplay::StartFly(float i) {
  AllStateBoolFalse();
  isFly = true;
  Fire("Fly", "FlyFloat", i);
}

void AnimatorDisplay::StartState(const std::string& name, float blendValue) {
  AllStateBoolFalse();
  if (!_animator) return;
  _animator->setTrigger(name);
  // StartState("Jump", 0.5) sets the trigger "Jump" and the float "JumpFloat", the same pair as
  // StartJump(0.5), but isJump stays false.
  _animator->setFloat(name + "Float", blendValue);
}

void AnimatorDisplay::describe(TypeBuilder<AnimatorDisplay>& t) {
  RD_FIELDS(AnimatorDisplay, blendShapness)
      .op("ForwardMovement", &AnimatorDisplay::ForwardMovement)
      .op("StartJump", &AnimatorDisplay::StartJump)
      .op("StartAttack", &AnimatorDisplay::StartAttack)
      .op("StartSlide", &AnimatorDisplay::StartSlide)
      .op("StartDodge", &AnimatorDisplay::StartDodge)
      .op("StartBlock", &AnimatorDisplay::StartBlock)
      .op("StartFly", &AnimatorDisplay::StartFly)
      .op("AllStateBoolFalse", &AnimatorDisplay::AllStateBoolFalse);
}

RD_COMPONENT(AnimatorDisplay)

}  // namespace rd
