/*
 * Turns the stored level index into a live level. SetLevel is the usual way in: it clears the old
 * objects, stops the confetti and spawns the new clone. What Spawn creates goes into objectList,
 * and that list is what the next ResetLevel destroys. IncreaseLevel only changes and stores the
 * index, so a SetLevel must follow for it to show.
 */
#include "game/flow/LevelManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/flow/CanvasManager.h"
#include "game/flow/ConfettiManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Singleton.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"

namespace rd {

void LevelManager::onCreate() {
  claimInstance(*this);
  // A negative stored index (a damaged or hand-edited store) has no template; play from the first.
  level = std::max(0, prefs().getInt("Level"));
}

void LevelManager::onFirstFrame() {
  // A duplicate on its way out must not spawn a second level.
  if (instanceOf<LevelManager>(runtime()).get() != this) return;
  SetLevel();
}

void LevelManager::SetLevel() {
  // The reset must come before Spawn, which adds to the same list; the other way round the new
  // level would be destroyed too.
  ResetLevel();
  if (instanceOf<ConfettiManager>(runtime())) instanceOf<ConfettiManager>(runtime())->Stop();
  Spawn();
}

void LevelManager::ResetLevel() {
  if (instanceOf<GameManager>(runtime()) && instanceOf<GameManager>(runtime())->conffetti)
    instanceOf<GameManager>(runtime())->conffetti->setActive(false);
  ResetList(objectList);
}

void LevelManager::Spawn() {
  // This check also guards templateIndex, whose remainder and clamp need at least one template.
  if (levelPrefabList.empty()) {
    log("<color=orange><b>(!) Couldn't find level in the Level List.</b> </color>");
    return;
  }
  Object* clone = instantiate(levelPrefabList[size_t(templateIndex())]);
  currentLevel = clone;
  if (clone) {
    clone->setActive(true);
    objectList.push_back(clone);
  }
  if (instanceOf<CanvasManager>(runtime()) && instanceOf<CanvasManager>(runtime())->levelText)
    instanceOf<CanvasManager>(runtime())->levelText->text = "Level " + std::to_string(int64_t(level) + 1);

  // The player prefab is optional; without it the player reference is left untouched here.
  if (!playerPrefab) return;
  Object* spawned = instantiate(playerPrefab);
  player = spawned;
  if (!spawned) return;
  spawned->setPosition({0, 0, 0});
  spawned->setActive(true);
  objectList.push_back(spawned);
  if (instanceOf<GameManager>(runtime()))
    instanceOf<GameManager>(runtime())->player = componentRef<PlayerDisplay>(*spawned);
}

int LevelManager::templateIndex() const {
  // Level -1 with 5 templates gives -1, then 4 after adding the count, a valid index.
  int count = int(levelPrefabList.size());
  // The remainder of a negative level would not index the list; the non-negative one repeats it too.
  if (level < count) return (level % count + count) % count;
  // Stopping at count - 1 keeps the repeated run at least one template long, so the remainder
  // below never divides by zero.
  int from = std::clamp(repeatFrom, 0, count - 1);
  // With 5 templates and repeatFrom 2, levels 5, 6 and 7 give 2, 3 and 4, and level 8 gives 2
  // again.
  return from + (level - count) % (count - from);
}

void LevelManager::IncreaseLevel() {
  if (level < std::numeric_limits<int>::max()) ++level;  // saturate: a wrapped index would reset progress
  prefs().setInt("Level", level);
}

void LevelManager::ResetList(std::vector<Ref<Object>>& list) {
  for (const Ref<Object>& o : list) destroy(o.get());
  // Emptied together with its objects, so a later reset does not go over them again.
  list.clear();
}

void LevelManager::ResetCamera() {}

void LevelManager::describe(TypeBuilder<LevelManager>& t) {
  RD_FIELDS(LevelManager, finishPlatform, objectList, levelPrefabList, currentLevel, moneyPrefab,
            playerPrefab, testGlassPos, player, person, level, glassMode, barClose, repeatFrom, _area)
      .op("SetLevel", &LevelManager::SetLevel)
      .op("ResetLevel", &LevelManager::ResetLevel)
      .op("Spawn", &LevelManager::Spawn)
      .op("IncreaseLevel", &LevelManager::IncreaseLevel)
      .op("ResetCamera", &LevelManager::ResetCamera);
}

RD_COMPONENT(LevelManager)

}  // namespace rd
