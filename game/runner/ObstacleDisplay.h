// ObstacleDisplay — fills one section of a runner course with obstacles. Before its first frame it
// clones obstacle templates onto the children of `spawnPositions` (one template per position in
// order, or a random template on every free position) and hides them; once the player comes
// within `spawnDetectDistance` of the spawner itself, all of them show at once, for good.
// `directOpenObject` shows them from the start.
//
// An empty template list leaves the section empty. Ordered mode with fewer positions than
// templates spawns as many as there are positions.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class PlayerDisplay;

class ObstacleDisplay : public Behaviour {
 public:
  Ref<PlayerDisplay> _playerDisplay;  // empty: never revealed by distance
  Ref<Object> spawnPositions;         // its direct children are the spawn positions
  std::vector<Template> spawnObjectPrefabList;
  std::vector<Ref<Object>> obstacleObjectList;  // every obstacle cloned, in spawn order
  Ref<Object> obstacleStartPos;                 // section markers; held
  Ref<Object> obstacleEndPos;
  Ref<Object> basePlatform;
  float spawnDetectDistance = 0;
  bool directOpenObject = false;
  bool randomSpawn = false;
  bool allObjectOpen = false;  // set once the obstacles have been revealed

  void onFirstFrame() override;
  void onFrame() override;

  void SpawnObject();
  void OpenMyObjects();
  void CloseMyObjects();

  static void describe(TypeBuilder<ObstacleDisplay>& t);

 private:
  void Place(const Template& obstacle, Object* position);
};

}  // namespace rd
