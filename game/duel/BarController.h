// BarController — the timing bar on the camera rig: a stick swings over a gauge with a green band;
// a tap freezes it and reads its angle (TurnAngle). After each throw the swing restarts, faster for
// each slot the player leads by (AgainPlay). A miss shakes the bar; Closed shrinks it away at the end
// of the duel and completes a won level.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class Animator;
class GameAreaDisplay;
class PlayerDisplay;

class BarController : public Behaviour {
 public:
  Ref<GameAreaDisplay> _area;  // copied from the player at set-up
  Ref<Animator> _animator;     // the stick's animator; its playback speed is the swing speed
  Ref<Object> myStick;         // its local x angle is what a tap reads
  float startSpeed = 0;        // swing speed at glass index 0: the animator's configured speed
  Ref<PlayerDisplay> _player;
  bool working = false;        // the bar accepts a tap
  bool calledRoutine = false;  // an AgainPlay is waiting; a second one ends at once
  float speedRate = 0;         // swing speed added per glass slot the player leads by
  float barShakeStrength = 0;  // world units

  void onFirstFrame() override { SetObject(); }
  void SetObject();
  // Freezes the stick where it stood secondsSinceDrawn (scaled) after the pose last drawn, the
  // moment the finger landed, and reads it there.
  float TurnAngle(float secondsSinceDrawn = 0);
  Routine AgainPlay();
  // Opens the bar for a tap (working) and tells a match that judges the duel; open already, nothing.
  void arm();
  void ShakeMe();
  // The speed a swing restarts at with the glass at index (the player's lead; negative: behind).
  static float swingSpeed(int index, float startSpeed, float speedRate);
  Routine Closed(bool player);

  static void describe(TypeBuilder<BarController>& t);
};

}  // namespace rd
