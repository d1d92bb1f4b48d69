/*
 * Flips a target's active state a set number of times, waiting before each flip, then destroys it,
 * all in one coroutine.
 */
#include "game/demo/DemoBlinker.h"

#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void DemoBlinker::onFirstFrame() { start(Blink()); }

Routine DemoBlinker::Blink() {
  for (int i = 0; i < blinks; ++i) {
    co_await waitSeconds(interval);
    // The target may have gone during the wait.
    if (!target) co_return;
    target->setActive(!target->activeSelf());
    log(target->name + (target->activeSelf() ? " on" : " off"));
  }
  // With blinks at 0 this runs at once, without any wait.
  if (target) {
    log("<color=#5fe769><b>Demo done</b></color>");
    destroy(target.get());
  }
}

void DemoBlinker::describe(TypeBuilder<DemoBlinker>& t) { RD_FIELDS(DemoBlinker, target, interval, blinks); }

RD_COMPONENT(DemoBlinker)

}  // namespace rd
