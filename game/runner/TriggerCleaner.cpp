/*
 * Opens and closes the keyboard driver's action gate as animator states come and go. The animator
 * reports the exited state before the entered one, so a change between two states that both carry
 * this behaviour ends with canDoAction true.
 */
#include "game/runner/TriggerCleaner.h"

#include "game/runner/AnimationSystem.h"
#include "platform/animation/animation.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void TriggerCleaner::onStateEnter(Animator&, const AnimatorStateInfo&) {
  AnimationSystem* keys = animationSystem.get();
  if (!keys) return;
  keys->canDoAction = true;
  // The keyboard driver's own animator, not necessarily the one reporting the state.
  if (Animator* a = keys->_animator.get()) {
    // Each action gets its own draw, since which one fires next is not known yet.
    a->setFloat("AttackFloat", random().range(0.0f, 1.0f));
    a->setFloat("JumpFloat", random().range(0.0f, 1.0f));
    a->setFloat("SlideFloat", random().range(0.0f, 1.0f));
  }
}

void TriggerCleaner::onStateExit(Animator&, const AnimatorStateInfo&) {
  if (AnimationSystem* keys = animationSystem.get()) keys->canDoAction = false;
}

void TriggerCleaner::describe(TypeBuilder<TriggerCleaner>& t) {
  RD_FIELDS(TriggerCleaner, clearAtEnter, cleatAtExit)
      .field("_AnimationSystem", &TriggerCleaner::animationSystem);
}

RD_COMPONENT(TriggerCleaner)

}  // namespace rd
