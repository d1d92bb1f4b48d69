/*
 * Finds the current duel's player, opponent and arena through LevelManager, and bundles one
 * character's parts into a DuelSide. Each lookup starts afresh from the manager and gives null
 * when the manager or the object is missing, so callers must test the result.
 */
#include "game/duel/DuelSides.h"

#include "game/duel/AnimatorController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/PersonDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/LevelManager.h"

namespace rd {

PlayerDisplay* levelPlayer(Runtime& rt) {
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  return levels && levels->player ? levels->player->get<PlayerDisplay>() : nullptr;
}

PersonDisplay* levelPerson(Runtime& rt) {
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  return levels && levels->person ? levels->person->get<PersonDisplay>() : nullptr;
}

GameAreaDisplay* levelArena(Runtime& rt) {
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  return levels ? levels->_area.get() : nullptr;
}

// isPlayer alone picks the side: true with a null player gives the empty DuelSide, even when
// person is set.
DuelSide sideOf(bool isPlayer, PlayerDisplay* player, PersonDisplay* person) {
  if (isPlayer && player) return {player, player->_animatorController.get(), player->myColor};
  if (!isPlayer && person) return {person, person->_animatorController.get(), person->myColor};
  return {};
}

}  // namespace rd
