// PlayerDisplay — the human side of the duel: turns a tap into a throw (reads the timing bar, plays
// the throw pose, tests the green band, throws the ring, moves the glass after a hit), drives the
// player's hand between the ring and its waiting pose, and offers development keys 1 and 2 that throw
// without the bar in bar-closed mode.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class FaceDisplay;
class RingDisplay;
class AnimatorController;
class GameAreaDisplay;
class PersonDisplay;

class PlayerDisplay : public Behaviour {
 public:
  bool isDead = false;
  float movementSpeed = 0;
  int health = 0;
  int cointCount = 0;
  Ref<FaceDisplay> _myFace;
  Ref<RingDisplay> myRing;  // set by the ring
  Ref<AnimatorController> _animatorController;
  Ref<GameAreaDisplay> _area;  // set by the ring
  Ref<PersonDisplay> person;
  Color myColor{0, 0, 0, 0};
  bool ringHanded = false;
  int clickCount = 0;
  float minGreenAngle = 0;  // green band on the absolute bar angle, both bounds included
  float maxGreenAngle = 0;
  bool shooting = false;  // a tap may start a throw; set by the arena's arming
  float glassMovementWaitDelay = 0;
  bool wait = false;  // the hand is busy from TakeRing until HandWaitPos has brought it back
  // Not content: this level's throws and hits, for the finish card and the headless story.
  int throws = 0;
  int hits = 0;

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

  void TakeRing();
  // One throw: button true throws with the fixed angle ang, false reads the bar.
  Routine ShootStarter(bool button, float ang);
  Routine HandWaitPos();

  // The green-band test on the absolute angle; a value that is not a number misses.
  bool inGreenBand(float angle) const { return inGreenBand(angle, minGreenAngle, maxGreenAngle); }
  static bool inGreenBand(float angle, float minGreen, float maxGreen);

  // Scaled seconds from the pose last drawn to the moment this frame's press landed.
  float touchLead() const;

  static void describe(TypeBuilder<PlayerDisplay>& t);
};

}  // namespace rd
