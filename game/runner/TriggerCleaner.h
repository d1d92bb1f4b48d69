// TriggerCleaner — sits on states of a runner's animator graph: entering such a state lets the
// keyboard driver fire its next action and picks fresh random blend values for the three actions;
// leaving it forbids actions again. Without `animationSystem` it does nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class AnimationSystem;

class TriggerCleaner : public Behaviour {
 public:
  std::vector<std::string> clearAtEnter;  // held; read by nothing
  std::vector<std::string> cleatAtExit;   // held; read by nothing
  Ref<AnimationSystem> animationSystem;   // content: "_AnimationSystem"

  void onStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
  void onStateExit(Animator& animator, const AnimatorStateInfo& state) override;

  static void describe(TypeBuilder<TriggerCleaner>& t);
};

}  // namespace rd
