/*
 * Clones obstacles onto the marks of a section on the first frame, then waits in the frame update
 * for the player to come near. Spawning leaves the clones in one list, and showing or hiding walks
 * that list. A flag keeps the frame update from revealing them twice.
 */
#include "game/runner/ObstacleDisplay.h"

#include "game/duel/PlayerDisplay.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void ObstacleDisplay::onFirstFrame() { SpawnObject(); }

void ObstacleDisplay::onFrame() {
  if (!_playerDisplay || directOpenObject) return;
  float d = distance(object().position(), _playerDisplay->object().position());
  // The comparison is strict, so a spawnDetectDistance of 0 never reveals anything.
  if (d < spawnDetectDistance && !allObjectOpen) OpenMyObjects();
}

void ObstacleDisplay::Place(const Template& obstacle, Object* position) {
  Object* clone = instantiate(obstacle, position);
  // A failed clone is not recorded, and its position simply stays empty.
  if (!clone) return;
  clone->setLocalPosition({0, 0, 0});
  clone->setRotation(position->rotation());
  obstacleObjectList.push_back(clone);
  clone->setActive(true);
}

void ObstacleDisplay::SpawnObject() {
  if (spawnObjectPrefabList.empty() || !spawnPositions) return;
  Object* positions = spawnPositions.get();
  if (randomSpawn) {
    for (int i = 0; i < positions->childCount(); ++i) {
      Object* position = positions->child(i);
      // An occupied position is skipped, so a repeated random spawn fills just the free ones.
      if (position->childCount() > 0) continue;
      Place(spawnObjectPrefabList[size_t(random().range(0, int(spawnObjectPrefabList.size())))], position);
    }
  } else {
    // With 5 templates and 3 positions, templates 0 to 2 are placed; with 2 templates, the third
    // position stays empty.
    int n = std::min(int(spawnObjectPrefabList.size()), positions->childCount());
    for (int i = 0; i < n; ++i) Place(spawnObjectPrefabList[size_t(i)], positions->child(i));
  }
  if (!directOpenObject) CloseMyObjects();
}

void ObstacleDisplay::OpenMyObjects() {
  // CloseMyObjects leaves this flag set, so obstacles closed later are not reopened by distance.
  allObjectOpen = true;
  for (auto& o : obstacleObjectList)
    if (o) o->setActive(true);
}

void ObstacleDisplay::CloseMyObjects() {
  for (auto& o : obstacleObjectList)
    if (o) o->setActive(false);
}

void ObstacleDisplay::describe(TypeBuilder<ObstacleDisplay>& t) {
  RD_FIELDS(ObstacleDisplay, _playerDisplay, spawnPositions, spawnObjectPrefabList, obstacleObjectList,
            obstacleStartPos, obstacleEndPos, basePlatform, spawnDetectDistance, directOpenObject,
            randomSpawn, allObjectOpen)
      .op("SpawnObject", &ObstacleDisplay::SpawnObject)
      .op("OpenMyObjects", &ObstacleDisplay::OpenMyObjects)
      .op("CloseMyObjects", &ObstacleDisplay::CloseMyObjects);
}

RD_COMPONENT(ObstacleDisplay)

}  // namespace rd
