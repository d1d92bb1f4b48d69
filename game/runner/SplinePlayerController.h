// SplinePlayerController — steering for a runner carried along a spline: a horizontal drag moves
// the follower's sideways offset, `sensivity` world units per pixel, within 5 units either side of
// the path. It steers whether or not the game is running, keeps its offset when the finger lifts,
// and forces the vertical offset to 0 while a finger is down.
#pragma once

#include "platform/animation/animation.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class Animator;
class SplineFollower;

class SplinePlayerController : public Behaviour {
 public:
  static constexpr float kBound = 5;

  Ref<Animator> anmtr;      // held; read by nothing
  float movementSpeed = 0;  // held; the follower has its own speed
  float sensivity = 0.01f;
  Vec2 firstMousePosition;
  Vec2 lastMousePosition;
  Vec2 deltaMousePosition;
  Vec2 movementVector;

  void onFrame() override;

  static void describe(TypeBuilder<SplinePlayerController>& t);
};

}  // namespace rd
