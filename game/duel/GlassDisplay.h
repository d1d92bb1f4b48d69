// GlassDisplay — the glass of water on the counter and the duel's score (myPositionIndex). Each
// successful throw moves it one slot towards the thrower (Movement); off the end of the track it
// returns to the zero slot, the last thrower takes it, throws the water and the duel is decided
// (LevelCheck). Key G plays the player's throw at once (development).
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class RigidBody;
class PlayerDisplay;
class PersonDisplay;
class GameAreaDisplay;
class GlassPositioner;
class AnimatorController;

class GlassDisplay : public Behaviour {
 public:
  int myPositionIndex = 0;  // +1 per move of the player, -1 per move of the opponent
  Ref<PlayerDisplay> _player;
  Ref<PersonDisplay> _person;
  Ref<Object> waterVfx;  // splash, a child of the glass until the throw
  Ref<Object> myWater;   // the water body, shrunk away at the throw
  Ref<RigidBody> _rb;
  bool moving = false;                        // a move runs; stays true once the track has ended
  Ref<GameAreaDisplay> _area;                 // set only by the development throw
  std::vector<Ref<GlassPositioner>> posList;  // the slots, for the end-of-track sequence

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

  void Movement(bool iAmPlayer, std::vector<Ref<GlassPositioner>> list, Ref<AnimatorController> _controller);
  Routine Move(bool iAmPlayer, std::vector<Ref<GlassPositioner>> list, Ref<AnimatorController> _controller);
  Routine GoZero(bool iAmPlayer, Color color);
  void TakeGlass(bool iAmPlayer);
  void FinalAction(bool iAmPlayer);
  Routine SendWater(bool iAmPlayer);
  void LevelCheck(bool iAmPlayer);
  Routine DropMe(bool iAmPlayer);
  Routine Throw();

  static void describe(TypeBuilder<GlassDisplay>& t);

 private:
  AnimatorController* rigOf(bool iAmPlayer) const;
  GlassPositioner* hudSlot() const;
  void moveHudMarker();
  Routine pourOut(bool iAmPlayer);
};

}  // namespace rd
