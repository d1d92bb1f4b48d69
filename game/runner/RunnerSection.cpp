/*
 * Builds a section's objects from plain data on creation and hands them to an obstacle spawner.
 * The spawner does its cloning later, on its own first frame, so this code just has to fill in its
 * fields beforehand.
 */
#include "game/runner/RunnerSection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/duel/PlayerDisplay.h"
#include "game/runner/ObstacleDisplay.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {

// Searching from the topmost parent finds a player within the same object tree as the course.
PlayerDisplay* levelPlayerOf(Object& o) {
  Object* root = &o;
  while (root->parent()) root = root->parent();
  return root->getInChildren<PlayerDisplay>(true);
}

}  // namespace

void RunnerSection::onCreate() {
  if (section) return;
  std::vector<RunnerSection*> sections = object().getAll<RunnerSection>();
  // The rank among the sections on this object gives the name: the first has rank 0 and becomes
  // "Section1".
  auto rank = std::find(sections.begin(), sections.end(), this) - sections.begin();
  section = createObject("Section" + std::to_string(rank + 1), &object());
  section->setLocalPosition(start);
  Object* spawns = createObject("Spawns", section.get());
  size_t n = std::min(at.size(), size_t(kMaxPositions));
  for (size_t i = 0; i < n; ++i) {
    Object* p = createObject("P" + std::to_string(i), spawns);
    p->setLocalPosition(at[i]);
    // A turns list shorter than the positions is fine; the rest face 0 degrees.
    p->setLocalEulerAngles({0, i < turns.size() ? turns[i] : 0.0f, 0});
    p->setLocalScale(scale);
  }
  auto* spawner = section->add<ObstacleDisplay>();
  spawner->_playerDisplay = player ? player.get() : levelPlayerOf(object());
  spawner->spawnPositions = spawns;
  spawner->spawnObjectPrefabList = obstacles;
  spawner->spawnDetectDistance = revealDistance;
  spawner->randomSpawn = randomSpawn;
}

void RunnerSection::describe(TypeBuilder<RunnerSection>& t) {
  RD_FIELDS(RunnerSection, start, player, obstacles, at, turns, scale, revealDistance, randomSpawn, section)
      .range("revealDistance", 0, 1e6);
}

RD_COMPONENT(RunnerSection)

}  // namespace rd
