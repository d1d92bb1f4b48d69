/*
 * Looks up the managers again on each call and keeps no state of its own. The late-frame step only
 * reads the player's position to fill the bar; the trigger step ends the course, stopping the
 * runner before it completes the level.
 */
#include "game/runner/FinishPlatform.h"

#include "game/duel/PlayerDisplay.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/runner/AnimatorDisplay.h"
#include "game/runner/Joystick.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace rd {

void FinishPlatform::onLateFrame() {
  CanvasManager* hud = instanceOf<CanvasManager>(runtime()).get();
  Object* player =
      instanceOf<LevelManager>(runtime()) ? instanceOf<LevelManager>(runtime())->player.get() : nullptr;
  // A platform at z = 0 has no course before it to measure; the bar is left alone.
  float finishZ = object().position().z;
  if (!hud || !hud->levelSliderImage || !player || finishZ == 0) return;
  // A player at z 30 with the finish at 120 fills 0.25. The ratio also holds for a course towards
  // negative z, where both signs cancel.
  hud->levelSliderImage->fillAmount = clamp01(player->position().z / finishZ);
}

void FinishPlatform::onTriggerEnter(Collider& other) {
  if (!other.compareTag("Player")) return;
  GameManager* game = instanceOf<GameManager>(runtime()).get();
  Object* player = game && game->player ? &game->player->object() : nullptr;
  if (!player && instanceOf<LevelManager>(runtime()))
    player = instanceOf<LevelManager>(runtime())->player.get();
  // A player without a joystick skips this, and the level still completes.
  if (Joystick* joystick = player ? player->get<Joystick>() : nullptr)
    if (joystick->_animatorDisplay) joystick->_animatorDisplay->ForwardMovement(0);
  if (game) game->LevelComplete();
  destroy(&object());
}

RD_COMPONENT(FinishPlatform)

}  // namespace rd
