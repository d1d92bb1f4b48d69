// Joystick — a virtual joystick anchored where the finger touches down: while the game runs, the
// character faces the drag direction relative to the camera (screen up is the camera's forward on
// the ground, screen right its right) and plays its forward movement at `movementSpeed` while the
// finger is down. The forward travel itself comes from that movement (RunnerMotion); the joystick
// only turns the character. No bound.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class AnimatorDisplay;

class Joystick : public Behaviour {
 public:
  float movementSpeed = 0;  // passed to AnimatorDisplay::ForwardMovement while the finger is down
  float sensitivity = 0.01f;
  Ref<AnimatorDisplay> _animatorDisplay;  // on this object, found on creation
  Vec2 firstMousePosition;                // the joystick's centre
  Vec2 lastMousePosition;
  Vec2 deltaMousePosition;
  Vec2 movementVector;  // the drag direction, normalised

  void onCreate() override;
  void onFrame() override;

  void FingerDown();
  void FingerDrag();
  void FingerUp();

  static void describe(TypeBuilder<Joystick>& t);
};

}  // namespace rd
