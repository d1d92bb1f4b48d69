// Repeat — scenery written once: `count` clones of `prefab` under its own object, the i-th at local
// position i x `step` (lamps every 10 units along a fence: a step of (0, 0, 10)). They are made on
// creation, before anything of the level runs, named after the prefab's root with their index
// ("Lamp0", "Lamp1", ...), and live and go with the object.
//
// An object that already has children (a clone of one that built its row) builds none, so a row is
// never doubled. `count` is at most kMaxCount.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class Repeat : public Behaviour {
 public:
  static constexpr int kMaxCount = 1000;
  Template prefab;
  int count = 0;
  Vec3 step{0, 0, 0};

  void onCreate() override;

  static void describe(TypeBuilder<Repeat>& t);
};

}  // namespace rd
