// LevelManager — the level: its zero-based index (stored under the preference key "Level"), the
// level templates, the clone of the current one, and objectList, every scene object that belongs to
// the current level. SetLevel destroys the old level's objects and spawns the template for the index;
// past the end of the list the templates repeat from repeatFrom (0: the whole list again), while the
// label keeps counting.
//
// Behaviours whose objects leave the level's hierarchy (the bar on the camera rig, thrown rings, the
// glass, the water splash, the characters' markers) add them to objectList themselves, at the moment
// they leave, so that the next SetLevel still destroys them whenever the level ends.
#pragma once

#include <vector>

#include "game/flow/Singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class GameAreaDisplay;

class LevelManager : public Behaviour {
 public:
  Ref<Object> finishPlatform;             // held; read by nothing
  std::vector<Ref<Object>> objectList;    // the current level's objects, destroyed by ResetLevel
  std::vector<Template> levelPrefabList;  // level templates in play order
  Ref<Object> currentLevel;               // the clone of the current template
  Template moneyPrefab;                   // held; read by nothing
  Template playerPrefab;                  // cloned after each level when set
  Ref<Object> testGlassPos;               // mount for the glass's development throw
  Ref<Object> player;                     // the player's object in the current level
  Ref<Object> person;                     // the opponent's object in the current level
  int level = 0;                          // zero-based; loaded from "Level" on creation
  bool glassMode = false;                 // the glass visibly moves; the HUD's glass panel hides
  bool barClose = false;                  // the timing bar hides and keys 1 and 2 shoot instead
  int repeatFrom = 0;                     // the first template played again after the last one
  Ref<GameAreaDisplay> _area;             // the current level's duel arena

  void onCreate() override;
  void onFirstFrame() override;

  void SetLevel();
  void ResetLevel();
  void Spawn();
  void IncreaseLevel();
  void ResetList(std::vector<Ref<Object>>& list);
  void ResetCamera();
  // The template for `level`: itself within the list, after it the run from repeatFrom to the end.
  int templateIndex() const;

  static void describe(TypeBuilder<LevelManager>& t);
};

}  // namespace rd
