/*
 * Steers a spline runner by shifting the follower's sideways offset with the finger, while the
 * follower keeps charge of the travel along the path. It does not check whether the game is
 * running.
 */
#include "game/runner/SplinePlayerController.h"

#include "platform/animation/spline.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void SplinePlayerController::onFrame() {
  const Input& in = input();
  if (in.pointerPressed()) firstMousePosition = in.pointerPosition();
  if (in.pointerHeld()) {
    lastMousePosition = in.pointerPosition();
    deltaMousePosition = lastMousePosition - firstMousePosition;
    movementVector = deltaMousePosition * sensivity;
    if (SplineFollower* follower = object().get<SplineFollower>()) {
      float x = clamp(follower->motionOffset.x + movementVector.x, -kBound, kBound);
      // The offset's second component is set to 0 on each drag step, discarding any value placed
      // there.
      follower->motionOffset = {x, 0};
    }
    // Moving the reference up makes each step count just the new travel, so a still finger holds
    // its lane.
    firstMousePosition = lastMousePosition;
  }
  if (in.pointerReleased()) lastMousePosition = in.pointerPosition();
}

void SplinePlayerController::describe(TypeBuilder<SplinePlayerController>& t) {
  RD_FIELDS(SplinePlayerController, anmtr, movementSpeed, sensivity, firstMousePosition, lastMousePosition,
            deltaMousePosition, movementVector);
}

RD_COMPONENT(SplinePlayerController)

}  // namespace rd
