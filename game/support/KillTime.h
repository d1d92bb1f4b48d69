// KillTime — its object (with everything under it) removes itself KillDelayTime seconds of game time
// after it is created. On a template, every clone cleans up after itself; on an effect that starts
// inactive, the count starts when the effect is first shown.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class KillTime : public Behaviour {
 public:
  float KillDelayTime = 1;

  void onCreate() override;

  static void describe(TypeBuilder<KillTime>& t);
};

}  // namespace rd
