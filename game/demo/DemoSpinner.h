// DemoSpinner — turns its object about Y every frame; the demo scene's simplest behaviour.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class DemoSpinner : public Behaviour {
 public:
  float degreesPerSecond = 90;
  void onFrame() override;
  static void describe(TypeBuilder<DemoSpinner>& t);
};

}  // namespace rd
