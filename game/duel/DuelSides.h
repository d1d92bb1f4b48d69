// DuelSides — how the duel's pieces find the two sides, in one place. The sides register their
// objects in LevelManager (player, person) before their first frame and the arena registers itself
// (_area) at its set-up; these read those registrations when called, so a caller that first waits
// (the rings' and the arena's 0.2 s) sees what the level has registered by then. The field names the
// content and the log readers know (_player, _person, _area on each behaviour) stay where they are;
// this is only how they get filled.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace rd {

class AnimatorController;
class GameAreaDisplay;
class PersonDisplay;
class PlayerDisplay;

// The level's sides and arena as registered in rt; null until they have registered.
PlayerDisplay* levelPlayer(Runtime& rt);
PersonDisplay* levelPerson(Runtime& rt);
GameAreaDisplay* levelArena(Runtime& rt);

// One side of the duel seen whole, read from a side's display behaviour. A view for the moment: hold
// the Refs it came from across a wait, not the view.
struct DuelSide {
  Behaviour* display = nullptr;  // the PlayerDisplay or the PersonDisplay; null: no such side
  AnimatorController* rig = nullptr;
  Color color;
};

// The named side (true: the player) of a pair a behaviour holds.
DuelSide sideOf(bool isPlayer, PlayerDisplay* player, PersonDisplay* person);

}  // namespace rd
