/*
 * Drives one tutorial cue from the running state, the player's progress along z and the pointer.
 * Each running frame offers the normal step first, then the reminder, then tests the drag, so a
 * panel opened in this frame can be completed in it.
 */
#include "game/support/DragTutorial.h"

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {
constexpr float kProgress = 1;  // world units forward that count as getting on
}  // namespace

bool DragTutorial::stuck() {
  LevelManager* levels = instanceOf<LevelManager>(runtime()).get();
  const Object* player = levels ? levels->player.get() : nullptr;
  if (!player || remindAfter <= 0) return false;
  float z = player->position().z;
  if (!tracking_ || z > bestZ_ + kProgress) {
    tracking_ = true;
    bestZ_ = z;
    stuckFor_ = 0;
  }
  stuckFor_ += time().deltaTime;
  return stuckFor_ >= remindAfter;
}

void DragTutorial::onFrame() {
  cue_.step = step;
  if (!GameManager::running(runtime())) {
    // The next run then starts from the player's new z instead of measuring against the last run's
    // furthest point.
    tracking_ = false;
    return cue_.hide(runtime());
  }
  cue_.show(runtime());
  if (stuck()) cue_.remind(runtime(), hint);
  const Input& in = input();
  if (in.pointerPressed()) downAt_ = in.pointerPosition();
  if (cue_.shown() && in.pointerHeld() && (in.pointerPosition() - downAt_).length() >= dragDistance) {
    cue_.complete(runtime());
    // Without this a player still stuck would be reminded again in the next frame.
    stuckFor_ = 0;
  }
}

void DragTutorial::onDisable() { cue_.hide(runtime()); }

void DragTutorial::describe(TypeBuilder<DragTutorial>& t) {
  RD_FIELDS(DragTutorial, step, dragDistance, remindAfter, hint);
}

RD_COMPONENT(DragTutorial)

}  // namespace rd
