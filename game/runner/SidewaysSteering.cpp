/*
 * Slides an object sideways from a finger drag while the game runs. A press sets the reference
 * point, and each held frame turns the offset from it into a step along x. The subclass decides
 * whether that point then moves to the finger.
 */
#include "game/runner/SidewaysSteering.h"

#include "game/flow/GameManager.h"
#include "game/runner/Swerve.h"
#include "game/runner/Swipe.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void SidewaysSteering::onFrame() {
  if (!GameManager::running(runtime())) return;
  // The press comes first, so the first held sample of a touch is a zero drag.
  if (input().pointerPressed()) FingerDown();
  if (input().pointerHeld()) FingerDrag();
}

void SidewaysSteering::FingerDown() { firstMousePosition = input().pointerPressPosition(); }

void SidewaysSteering::FingerDrag() {
  lastMousePosition = input().pointerPosition();
  deltaMousePosition = lastMousePosition - firstMousePosition;
  movementVector = deltaMousePosition * sensitivity;
  Vec3 p = object().position();
  object().setPosition({clamp(p.x + movementVector.x, -kBound, kBound), p.y, p.z});
  // At 0.01 per pixel, a finger 50 pixels right of the reference steps 0.5. If the point follows,
  // a resting finger then adds nothing; if not, each held frame adds 0.5 again up to the bound.
  if (followsFinger()) firstMousePosition = lastMousePosition;
}

template <class T>
void SidewaysSteering::describeCommon(TypeBuilder<T>& t) {
  RD_FIELDS(SidewaysSteering, sensitivity, firstMousePosition, lastMousePosition, deltaMousePosition,
            movementVector)
      .op("FingerDown", &SidewaysSteering::FingerDown)
      .op("FingerDrag", &SidewaysSteering::FingerDrag)
      .op("FingerUp", &SidewaysSteering::FingerUp);
}
// The template's body lives in this file, so a further subclass needs its own instantiation here
// to link.
template void SidewaysSteering::describeCommon<Swipe>(TypeBuilder<Swipe>& t);
template void SidewaysSteering::describeCommon<Swerve>(TypeBuilder<Swerve>& t);

}  // namespace rd
