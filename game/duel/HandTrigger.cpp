#include "game/duel/HandTrigger.h"

#include "game/duel/AnimatorController.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

namespace rd {

void HandTrigger::onCreate() { _animatorController = object().getInParents<AnimatorController>(); }

void HandTrigger::onTriggerEnter(Collider& other) {
  // The seating routine runs on the trigger, so it ends when the trigger deactivates after the glass.
  if (other.object().compareTag("Ring") && _animatorController && _animatorController->takeRing)
    start(_animatorController->RingTriggedForTake());
  takeGlassIfArmed(other);
}

// Every step while a body stays inside: a glass resting in the volume is taken once the hand is armed.
void HandTrigger::onTriggerStay(Collider& other) { takeGlassIfArmed(other); }

void HandTrigger::takeGlassIfArmed(Collider& other) {
  if (!other.object().compareTag("Glass") || !_animatorController || !_animatorController->takeGlassForFinal)
    return;
  _animatorController->TakeGlass(&other.object());
  object().setActive(false);  // the glass is taken once, and no ring any more in this level
}

void HandTrigger::describe(TypeBuilder<HandTrigger>& t) { RD_FIELDS(HandTrigger, _animatorController); }

RD_COMPONENT(HandTrigger)

}  // namespace rd
