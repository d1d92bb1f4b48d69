// RingDisplay — one side's ring: thrown at its peg by an impulse (or a tween in no-physics mode),
// pinned onto the peg's "Success" volume when the throw was a hit, braked there when it was a miss,
// and released after its reset delay to start the side's next turn.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class RigidBody;
class GameAreaDisplay;
class PlayerDisplay;
class PersonDisplay;

class RingDisplay : public Behaviour {
 public:
  Ref<GameAreaDisplay> _area;  // the nearest arena above the ring, found on creation
  Ref<RigidBody> _rigidBody;
  bool playerRing = false;     // true: the player's ring
  float movementDuration = 0;  // slide onto the peg or into the hand when pinned
  float forcePower = 0;        // impulse factor of the player's ring
  float enemyForcePower = 0;   // impulse factor of the opponent's ring
  Ref<PlayerDisplay> _player;
  Ref<PersonDisplay> _person;
  bool handed = false;         // in its character's hand, ready to be thrown
  Vec3 startPos;               // recorded at set-up; held
  Vec3 startRot;               // recorded at set-up; held
  bool noPhysicsMode = false;  // fly by a position tween instead of an impulse
  float moveDuration = 0;      // flight tween; also part of the reset delay
  float resetDelay = 0;
  bool successShot = false;  // the current throw is a hit
  float missTakeRate = 0;    // no-physics mode: largest sideways offset of a miss
  bool pin = false;          // pinned on the peg or in the hand

  void onCreate() override;
  void onFirstFrame() override;
  void onTriggerStay(Collider& other) override;
  Routine SetObject();
  void Shoot(bool success);
  Routine ResetMe(bool final);
  void Pinned(Ref<Object> other);
  void Slow();

  static void describe(TypeBuilder<RingDisplay>& t);

 private:
  void throwAt(Vec3 target);
  // The opponent's ring sounds from the far end of the counter, a little softer.
  float sideVolume() const { return playerRing ? 1.0f : 0.7f; }
  bool thudDue_ = false;  // a missed throw not yet braked at the peg: its first brake thuds
};

}  // namespace rd
