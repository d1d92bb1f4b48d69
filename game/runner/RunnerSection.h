// RunnerSection — one section of a runner course written as data: where it starts, which obstacles
// it holds and where they stand in it. A course object carries one per section, in course order.
// On creation each adds its section under that object: a child "Section1", "Section2", ... at
// `start`, holding "Spawns" with one spawn position "P0", "P1", ... per entry of `at` (position in
// the section; turned `turns[i]` degrees about y, 0 past the list's end; all scaled by `scale`), and
// an ObstacleDisplay over them, which clones `obstacles` onto them (one per position in order, or a
// random one on each with `randomSpawn`) and reveals them once `player` comes within
// `revealDistance` of the section.
//
// A clone of a built course builds no section again. Positions past kMaxPositions are
// left out.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class PlayerDisplay;

class RunnerSection : public Behaviour {
 public:
  static constexpr int kMaxPositions = 64;
  Vec3 start{0, 0, 0};
  Ref<PlayerDisplay> player;
  std::vector<Template> obstacles;
  std::vector<Vec3> at;
  std::vector<float> turns;
  Vec3 scale{1, 1, 1};
  float revealDistance = 20;
  bool randomSpawn = false;

  void onCreate() override;

  Ref<Object> section;  // the section it built, set on creation; a clone keeps its copy's

  static void describe(TypeBuilder<RunnerSection>& t);
};

}  // namespace rd
