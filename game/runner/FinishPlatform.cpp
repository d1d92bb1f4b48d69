/*
 * Reports progress along the course every late frame and ends the level when the tagged body
 * enters the trigger. Both paths look up the managers at the moment of use, so a missing one skips
 * just the work that needs it.
 */
#include "game/runner/FinishPlatform.h"

#include "game/duel/PlayerDisplay.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/runner/AnimatorDisplay.h"
#include "game/runner/Joystick.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace rd {

void FinishPlatform::onLateFrame() {
  CanvasManager* hud = CanvasManager::instance.get();
  Object* player = LevelManager::instance ? LevelManager::instance->player.get() : nullptr;
  // A platform at z = 0 has no course before it to measure; the bar is left alone.
  float finishZ = object().position().z;
  if (!hud || !hud->levelSliderImage || !player || finishZ == 0) return;
  // With the platform at z = 80 and the player at z = 20 the bar is a quarter full. A course
  // towards negative z works as well, because the two signs cancel.
  hud->levelSliderImage->fillAmount = clamp01(player->position().z / finishZ);
}

void FinishPlatform::onTriggerEnter(Collider& other) {
  if (!other.compareTag("Player")) return;
  GameManager* game = GameManager::instance.get();
  Object* player = game && game->player ? &game->player->object() : nullptr;
  if (!player && LevelManager::instance) player = LevelManager::instance->player.get();
  // A player without a Joystick is not stopped here, but the level still completes.
  if (Joystick* joystick = player ? player->get<Joystick>() : nullptr)
    if (joystick->_animatorDisplay) joystick->_animatorDisplay->ForwardMovement(0);
  if (game) game->LevelComplete();
  // The whole object goes, not just this component, so the bar gets no further updates from here.
  destroy(&object());
}

RD_COMPONENT(FinishPlatform)

}  // namespace rd
