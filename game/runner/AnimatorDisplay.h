// AnimatorDisplay — puts a runner character into one movement state at a time (idle, walk, run,
// jump, attack, slide, dodge, block, fly) by firing the state's trigger on its animator, setting the
// state's blend value, and keeping one flag per state. The touch steering and the finish platform
// use ForwardMovement; the other state changes are for content bindings and the runner's gestures.
//
// Every state change clears all nine flags before it sets at most one. The animator graph decides
// what a trigger does (content/templates/runner_player.json); the names are declared in
// content/recipes/animator_parameters.cpp.
#pragma once

#include <string>

#include "platform/animation/animation.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class Animator;
struct RunnerStateParameters;

class AnimatorDisplay : public Behaviour {
 public:
  float blendShapness = 0;  // held; read by nothing
  Ref<Animator> _animator;  // not content: the animator on this object, found on creation
  // The last state change; read by nothing in the game. Not content fields.
  bool isIdle = false, isWalk = false, isRun = false, isJump = false, isAttack = false, isSlide = false,
       isDodge = false, isBlock = false, isFly = false;

  void onCreate() override;

  // "Run" and "yDir" = speed; 0 stands, below 2 walks (negative too), 2 runs, above 2 sets no flag.
  void ForwardMovement(float speed);
  void StartJump(float i);
  void StartAttack(float i);
  void StartSlide(float i);
  void StartDodge(float i);
  void StartBlock(float i);
  void StartFly(float i);
  // Fires the trigger `name` and, for an action (Jump, Attack, Slide, Dodge, Block, Fly), sets its
  // blend float ("JumpFloat"...); sets no flag.
  void StartState(const std::string& name, float blendValue);
  void AllStateBoolFalse();

  static void describe(TypeBuilder<AnimatorDisplay>& t);

 private:
  void Fire(const RunnerStateParameters& state, float value);
};

}  // namespace rd
