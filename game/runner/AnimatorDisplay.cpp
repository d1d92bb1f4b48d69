/*
 * Turns a movement request into animator input plus a matching flag. The Start methods and
 * ForwardMovement clear the nine flags first, then hand a trigger and blend pair from the constant
 * table to Fire, which writes both to the animator found in onCreate. StartState takes the trigger
 * by name instead and leaves the flags cleared.
 */
#include "game/runner/AnimatorDisplay.h"

#include "platform/animation/animation.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

// Each state's trigger and the float that carries its value, named in full so that the parameter
// list (content/recipes/animator_parameters.cpp) and a reader find them.
struct RunnerStateParameters {
  const char* trigger;
  const char* blend;
};

namespace {
constexpr RunnerStateParameters kRun{"Run", "yDir"}, kJump{"Jump", "JumpFloat"},
    kAttack{"Attack", "AttackFloat"}, kSlide{"Slide", "SlideFloat"}, kDodge{"Dodge", "DodgeFloat"},
    kBlock{"Block", "BlockFloat"}, kFly{"Fly", "FlyFloat"};
// Searched by StartState to find the blend float for a name. kRun is left out, so
// StartState("Run", 2) fires the trigger but does not touch "yDir"; ForwardMovement sets that one.
constexpr const RunnerStateParameters* kActions[] = {&kJump, &kAttack, &kSlide, &kDodge, &kBlock, &kFly};
}  // namespace

void AnimatorDisplay::onCreate() { _animator = object().get<Animator>(); }

void AnimatorDisplay::AllStateBoolFalse() {
  isIdle = isWalk = isRun = isJump = isAttack = isSlide = isDodge = isBlock = isFly = false;
}

// Without an animator this does nothing, while the callers still update their flags.
void AnimatorDisplay::Fire(const RunnerStateParameters& state, float value) {
  if (!_animator) return;
  _animator->setTrigger(state.trigger);
  _animator->setFloat(state.blend, value);
}

void AnimatorDisplay::ForwardMovement(float speed) {
  AllStateBoolFalse();
  Fire(kRun, speed);
  // The comparison with 2 is exact: 1.9 counts as walking, 2 as running, and 2.1 leaves the flags
  // cleared, though "Run" has fired with that speed in each case.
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
  Fire(kJump, i);
}

void AnimatorDisplay::StartAttack(float i) {
  AllStateBoolFalse();
  isAttack = true;
  Fire(kAttack, i);
}

void AnimatorDisplay::StartSlide(float i) {
  AllStateBoolFalse();
  isSlide = true;
  Fire(kSlide, i);
}

void AnimatorDisplay::StartDodge(float i) {
  AllStateBoolFalse();
  isDodge = true;
  log(formatGeneral(i));
  Fire(kDodge, i);
}

void AnimatorDisplay::StartBlock(float i) {
  AllStateBoolFalse();
  isBlock = true;
  Fire(kBlock, i);
}

void AnimatorDisplay::StartFly(float i) {
  AllStateBoolFalse();
  isFly = true;
  Fire(kFly, i);
}

// A name outside kActions still fires as a trigger; its blendValue is then dropped.
void AnimatorDisplay::StartState(const std::string& name, float blendValue) {
  AllStateBoolFalse();
  if (!_animator) return;
  _animator->setTrigger(name);
  for (const RunnerStateParameters* a : kActions)
    if (name == a->trigger) _animator->setFloat(a->blend, blendValue);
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
