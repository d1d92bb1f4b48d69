// SplineTrack — a course's track laid along the Spline on its own object: one copy of `prefab` per
// segment between two of the spline's points, under the object, named after the prefab's root with
// its index ("Track0", ...). Each lies on its segment's middle, turned along it, scaled to `width` x
// `height` x (the segment's length plus `overlap`), so neighbours overlap at the bends; the first
// reaches a further overlap/2 back, under the ground behind the start. Made on creation.
//
// Without a Spline, or on a clone that already holds its copies, it lays none.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class SplineTrack : public Behaviour {
 public:
  Template prefab;
  float width = 1;
  float height = 1;
  float overlap = 0;
  int laid = 0;  // copies laid, set on creation; a clone keeps its copy's

  void onCreate() override;

  static void describe(TypeBuilder<SplineTrack>& t);
};

}  // namespace rd
