/*
 * Steers by turning the object towards the drag and leaves its position alone; forward motion is
 * requested through AnimatorDisplay. A press stores the anchor point and starts the movement,
 * holding turns the object, and a release sets the speed to 0. FingerDrag measures from that
 * stored anchor, so FingerDown has to come first.
 */
#include "game/runner/Joystick.h"

#include "game/flow/GameManager.h"
#include "game/runner/AnimatorDisplay.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"

namespace rd {

void Joystick::onCreate() { _animatorDisplay = object().get<AnimatorDisplay>(); }

void Joystick::onFrame() {
  if (!GameManager::running(runtime())) return;
  if (input().pointerPressed()) FingerDown();
  if (input().pointerHeld()) FingerDrag();
  if (input().pointerReleased()) FingerUp();
}

void Joystick::FingerDown() {
  firstMousePosition = input().pointerPosition();
  if (_animatorDisplay) _animatorDisplay->ForwardMovement(movementSpeed);
}

void Joystick::FingerDrag() {
  lastMousePosition = input().pointerPosition();
  deltaMousePosition = lastMousePosition - firstMousePosition;
  movementVector = deltaMousePosition * sensitivity;
  // The length test avoids dividing by zero while the pointer rests on the anchor. A drag of (30,
  // 40) at sensitivity 1 has length 50 and becomes (0.6, 0.8).
  float length = movementVector.length();
  movementVector = length > 0.00001f ? movementVector / length : Vec2{};
  Camera* camera = Camera::main(runtime());
  // Turning by the camera's yaw makes an upward drag point away from the camera along the ground;
  // with no main camera, world axes apply.
  float yaw = camera ? camera->object().eulerAngles().y : 0;
  float scale = sensitivity * time().deltaTime;
  Vec3 offset =
      Quat::angleAxis(yaw, Vec3::up()) * Vec3{movementVector.x * scale, 0, movementVector.y * scale};
  // Only the direction counts; a zero offset keeps the facing.
  object().lookAt(object().position() + offset, Vec3::up());
}

void Joystick::FingerUp() {
  if (_animatorDisplay) _animatorDisplay->ForwardMovement(0);
}

void Joystick::describe(TypeBuilder<Joystick>& t) {
  RD_FIELDS(Joystick, movementSpeed, sensitivity, _animatorDisplay, firstMousePosition, lastMousePosition,
            deltaMousePosition, movementVector)
      .op("FingerDown", &Joystick::FingerDown)
      .op("FingerDrag", &Joystick::FingerDrag)
      .op("FingerUp", &Joystick::FingerUp);
}

RD_COMPONENT(Joystick)

}  // namespace rd
