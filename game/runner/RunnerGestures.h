// RunnerGestures — the finger's jump and slide on a runner level: while the game runs, a touch
// whose vertical travel from its touch-down point passes `swipeFraction` of the screen height (and
// is more up or down than sideways) fires one jump (up) or one slide (down) per touch, on the frame
// that sees that travel, even when that frame also sees the touch-down or the lift. Like the keys,
// it waits until the runner's AnimationSystem allows an action, when there is one.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class RunnerGestures : public Behaviour {
 public:
  float swipeFraction = 0.05f;

  void onFrame() override;

  static void describe(TypeBuilder<RunnerGestures>& t);

 private:
  Vec2 downAt_;
  bool used_ = true;  // this touch has fired its action (or there is no touch)
};

}  // namespace rd
