// SidewaysSteering — what Swerve and Swipe share: while the game runs, a press records the
// touch-down point and a held finger slides the object sideways along world x, `sensitivity`
// world units per pixel, within [-2.5, 2.5]. The two differ only in the reference point of the
// drag: Swerve moves it along with the finger (the character follows the finger), Swipe keeps it
// at the touch-down point (holding the finger off-centre keeps the character moving).
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class SidewaysSteering : public Behaviour {
 public:
  static constexpr float kBound = 2.5f;

  float sensitivity = 0.01f;
  Vec2 firstMousePosition;
  Vec2 lastMousePosition;
  Vec2 deltaMousePosition;
  Vec2 movementVector;

  void onFrame() override;
  void FingerDown();
  void FingerDrag();
  void FingerUp() {}

 protected:
  // True: the reference point follows the finger after each drag step.
  virtual bool followsFinger() const = 0;

  // The fields and operations both kinds share (SidewaysSteering.cpp, made there for each kind).
  template <class T>
  static void describeCommon(TypeBuilder<T>& t);
};

}  // namespace rd
