// RunnerObstacle — an obstacle of a runner course: while the runner (tag "Player") overlaps its
// trigger volume in a running game, the runner stumbles (RunnerMotion: it loses a moment and runs
// on), unless the runner's animator is in the state that clears this obstacle (`passState`: "Jump"
// over a hurdle, "Slide" under a bar; empty: only steering round it does). A touch never ends the
// level. Passing it shows nothing.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class RunnerObstacle : public Behaviour {
 public:
  std::string passState;

  void onTriggerStay(Collider& other) override;

  static void describe(TypeBuilder<RunnerObstacle>& t);
};

}  // namespace rd
