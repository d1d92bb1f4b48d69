// DemoBlinker — a routine that switches a target on and off at a fixed pace and logs each switch;
// shows timed routines and safe references in the demo scene.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class DemoBlinker : public Behaviour {
 public:
  Ref<Object> target;
  float interval = 0.5f;
  int blinks = 6;  // then the blinker destroys its target
  void onFirstFrame() override;
  Routine Blink();
  static void describe(TypeBuilder<DemoBlinker>& t);
};

}  // namespace rd
