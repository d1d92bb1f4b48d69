#include "game/support/DragTutorial.h"

#include "game/flow/GameManager.h"
#include "platform/core/runtime.h"

namespace rd {

void DragTutorial::onFrame() {
  cue_.step = step;
  if (!GameManager::running(runtime())) return cue_.hide(runtime());
  cue_.show(runtime());
  const Input& in = input();
  if (in.pointerPressed()) downAt_ = in.pointerPosition();
  if (cue_.shown() && in.pointerHeld() && (in.pointerPosition() - downAt_).length() >= dragDistance)
    cue_.complete(runtime());
}

void DragTutorial::onDisable() { cue_.hide(runtime()); }

void DragTutorial::describe(TypeBuilder<DragTutorial>& t) { RD_FIELDS(DragTutorial, step, dragDistance); }

RD_COMPONENT(DragTutorial)

}  // namespace rd
