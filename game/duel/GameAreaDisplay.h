// GameAreaDisplay — the duel arena of a level: binds the counter's pieces together (pegs, rings, glass
// track, shot marker, timing bar), mounts the bar on the camera rig and arms it for each of the
// player's throws (CallBar), and hands every successful throw of either side to the glass.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class BarController;
class GlassPositioner;
class GlassDisplay;
class PlayerDisplay;
class PersonDisplay;
class MarkFadeOut;
class RingDisplay;
class AnimatorController;

class GameAreaDisplay : public Behaviour {
 public:
  Ref<Object> playerPerfectPos;       // where the player's ring is thrown (at the player's peg)
  Ref<Object> enemyPerfectPos;        // where the opponent's ring is thrown
  Ref<Object> glassPosition;          // the player's take position for the glass at the end
  Ref<Object> glassPositionForEnemy;  // the opponent's take position
  Ref<BarController> bar;             // mounted on the camera rig at set-up
  Vec3 barStartScale;                 // the bar's configured scale; it grows back to it when shown
  std::vector<Ref<GlassPositioner>> positionsList;  // the glass track's slots; taken from the track
  Ref<GlassDisplay> _glass;
  Ref<PlayerDisplay> _player;
  Ref<PersonDisplay> _person;
  Ref<MarkFadeOut> mark;
  Ref<RingDisplay> playerRing;  // set by content, read by nothing: the rings register with their sides
  bool barActived = false;      // a CallBar is running; a second one ends at once
  // The level's first arming has begun (it also pops the bar in). The name hides Behaviour::start:
  // start routines on an arena with arena->Behaviour::start(...).
  bool start = false;

  void onCreate() override;
  void onFirstFrame() override;
  Routine SetObject();
  Routine CallBar();
  void GlassMovement(bool iAmPlayer, Ref<AnimatorController> _controller);

  // A move of the glass is running (or the track has ended): every side waits for it to clear.
  bool glassBusy() const;
  // What both sides do after a hit: wait `settle` s, then until the glass is free, then `delay` s,
  // and hand the move to the glass (GlassMovement). Awaited by the thrower's own routine.
  Routine moveGlassAfterHit(bool iAmPlayer, Ref<AnimatorController> rig, float settle, float delay);

  static void describe(TypeBuilder<GameAreaDisplay>& t);
};

}  // namespace rd
