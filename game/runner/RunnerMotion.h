// RunnerMotion — a runner's forward travel while the game runs, and its stumble on an obstacle.
//
// Each frame of a running game it carries its object forward (along the object's own facing) at
// `speed` plus the animator's "yDir" times `speedPerBlend`: a swerving runner gets a fixed speed
// from its level, a joystick runner's travel comes from its forward-movement blend (0 while the
// finger is up). A runner on a spline lets its SplineFollower do the travel and only switches it on
// and off with the game. When the game starts it plays the forward movement `runBlend` (0: the
// steering does that itself); when the game ends, a runner that is not stumbling stands still and
// smiles. A stumble throws the runner back, shows the block pose and a confused face, and holds it
// for `stumbleSeconds` of game time; then it runs on. It costs time, never the level: the obstacle
// is still ahead and has to be cleared, and the knock back leaves a person the room to react to it
// once up (much less and the second try meets it before the swipe lands, every time).
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class RunnerMotion : public Behaviour {
 public:
  float speed = 0;              // world units per second along the facing
  float speedPerBlend = 0;      // world units per second per unit of the animator's "yDir"
  float runBlend = 0;           // AnimatorDisplay::ForwardMovement value at the start; 0: none
  float stumbleBack = 3.0f;     // the knock back, world units: at 6 a second, 0.5 s to swipe again
  float stumbleSeconds = 0.8f;  // how long it is down: the block clip's length
  bool stumbled = false;        // in a stumble: no travel until it is up again

  void onCreate() override;
  void onFrame() override;
  // The obstacle's hit: block pose, a knock back, and no travel for stumbleSeconds. Ignored while
  // stumbling already.
  void Stumble();

  static void describe(TypeBuilder<RunnerMotion>& t);

 private:
  bool wasRunning_ = false;
  float downFor_ = 0;  // game seconds of the stumble so far
};

}  // namespace rd
