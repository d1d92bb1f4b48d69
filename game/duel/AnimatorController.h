// AnimatorController — the scripted arm work of a duel character laid over its animation: one hand
// (right on the player's character, left on the opponent's) follows the positioner by IK, the head
// looks at the ring, the glass or the other character, and the positioner moves between markers
// (IKPosController). Also the duel's action sequences: seating the ring, the shooting pose, the
// glass retry, reaching for and taking the glass, the throw pose and the pose after the throw.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class FaceDisplay;
class PlayerDisplay;
class PersonDisplay;
class GameAreaDisplay;
class RingDisplay;
class GlassPositioner;

class AnimatorController : public Behaviour {
 public:
  bool player = false;  // the player's character: right hand, +z step, player's side
  Ref<FaceDisplay> _myFace;
  Ref<Animator> _animator;
  Ref<PlayerDisplay> _player;  // on the opponent's character: found on LevelManager::player
  Ref<PersonDisplay> _person;
  Ref<GameAreaDisplay> _area;
  Ref<Object> ikTarget;  // what the IK hand follows: the positioner's object
  Ref<Object> ringHandPos;
  Ref<Object> shootPos;
  Ref<Object> firstShootPos;
  Ref<Object> finalPos;
  Ref<Object> handWaitPos;
  Ref<RingDisplay> myRing;
  float ikWeight = 0;
  float ikRotWeight = 0;
  float rotationLerp = 0;  // per frame, ikRotWeight towards 1 while the ring is ready
  Vec3 ringOffset;
  Vec3 ikOffset;           // added to the IK position goal
  bool takeRing = false;   // the hand is chasing the ring
  bool takeGlass = false;  // the hand is busy with the glass
  float lookAtWeight = 0;
  float lookAtExponent = 0;
  float lookAtExponentForRing = 0;
  Ref<Object> lookAtTarget;
  bool throwWater = false;
  Vec3 glassOffset;
  Ref<Object> ikPositioner;
  bool ikMoving = false;  // one positioner move at a time; requests meanwhile are dropped
  float lookAtLerp = 0;   // per IK pass, lookAtWeight towards its goal
  float TakeRingDelay = 0;
  float WaitPosDelay = 0;
  bool takeGlassForFinal = false;  // the hand trigger takes the glass on contact; never cleared
  bool takedGlass = false;         // a GoGlass reach runs
  Ref<Object> glassReference;
  Ref<Object> handFacePos;
  bool sad = false;        // this side has lost; never cleared
  bool waitGlass = false;  // an AgainGlass retry is pending

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onIKPass(Animator& animator) override;

  void NullParent();
  // Moves the positioner: onto the marker `target` (both flags false), chasing `target` + ringOffset
  // while takeRing (ring), or onto the arena's glass once it stands still (glass).
  Routine IKPosController(Ref<Object> target, bool glass, bool ring, float duration,
                          float animTransitionDelay);
  // Both sides' TakeRing: the hand's settings for chasing `ring`, and the chase itself, which the
  // caller starts on its own behaviour.
  Routine chaseRing(RingDisplay& ring);
  void SadMovement();

  Routine RingTriggedForTake();
  Routine GoShootPos(bool gls, bool ring, float duration, float animdelay);
  void GoFinalPosForThrow();
  Routine GoGlass();
  void TakeGlass(Ref<Object> glass);
  Routine AgainGlass(bool iAmPlayer, std::vector<Ref<GlassPositioner>> list);
  void AfterThrow(bool player);

  static void describe(TypeBuilder<AnimatorController>& t);
};

}  // namespace rd
