/*
 * Makes an overlapping player stumble unless its current animation state clears the obstacle.
 */
#include "game/runner/RunnerObstacle.h"

#include "game/flow/GameManager.h"
#include "game/runner/RunnerMotion.h"
#include "platform/animation/animation.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace rd {

void RunnerObstacle::onTriggerStay(Collider& other) {
  GameManager* game = instanceOf<GameManager>(runtime()).get();
  if (!other.compareTag("Player") || !game || !game->isGameRunning) return;
  Object& runner = other.object();
  Animator* animator = runner.getInParents<Animator>();
  // The state is checked on each call, so a runner whose jump ends while still inside the trigger
  // stumbles then. Without an animator, no state can clear the obstacle.
  if (!passState.empty() && animator && animator->stateInfo().name == passState) return;
  // Repeated calls during one overlap are harmless, because Stumble ignores a runner already down.
  if (RunnerMotion* motion = runner.getInParents<RunnerMotion>()) motion->Stumble();
}

void RunnerObstacle::describe(TypeBuilder<RunnerObstacle>& t) { RD_FIELDS(RunnerObstacle, passState); }

RD_COMPONENT(RunnerObstacle)

}  // namespace rd
