// PersonDisplay — the computer opponent: an endless turn loop (take the ring, go to the throwing pose,
// throw) that starts when the game runs; each throw succeeds with probability succcessRate / 5 and a
// success moves the glass one slot towards the opponent. The loop ends when the character turns sad
// or its winning move ends the track.
#pragma once

#include <optional>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class AnimatorController;
class PlayerDisplay;
class FaceDisplay;
class RingDisplay;
class GameAreaDisplay;

class PersonDisplay : public Behaviour {
 public:
  Ref<AnimatorController> _animatorController;
  Ref<PlayerDisplay> _player;
  bool isDead = false;      // held
  float movementSpeed = 0;  // held
  int health = 0;           // held
  int cointCount = 0;       // held
  Ref<FaceDisplay> _myFace;
  Ref<RingDisplay> myRing;     // set by the ring when it registers
  Ref<GameAreaDisplay> _area;  // set by the ring
  Ref<PersonDisplay> person;   // held
  bool ringHanded = false;     // held
  float minGreenAngle = 0;     // held: the opponent never reads the bar
  float maxGreenAngle = 0;     // held
  bool shooting = false;
  Color myColor{0, 0, 0, 0};  // the track takes it when the opponent wins
  int succcessRate = 0;       // in fifths: 0 or less never hits, 5 or more always
  float glassMovementWaitDelay = 0;
  bool wait = false;  // a turn loop is running
  // Not content: this level's throws and hits, for the headless story.
  int throws = 0;
  int hits = 0;

  void onCreate() override;
  void onFirstFrame() override;
  Routine AIMovement();
  void TakeRing();
  Routine ShootStarter();
  Routine HandWaitPos(bool final);

  static void describe(TypeBuilder<PersonDisplay>& t);

 private:
  std::optional<bool> remoteThrow_;  // the person over there threw: this throw hits or misses so
};

// A throw with this roll (drawn from [0, 5)) hits at this success rate: strictly above 4 - rate.
inline bool opponentThrowHits(int roll, int succcessRate) { return roll > 4 - succcessRate; }

}  // namespace rd
