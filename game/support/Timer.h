// Timer — the play time in whole seconds on a HUD label. It counts only while the game runs and
// is never reset after its first frame, so across levels of one scene the count goes on.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"

namespace rd {

class UiText;

class Timer : public Behaviour {
 public:
  Ref<UiText> timerText;  // shows the whole seconds: "0", "1", "2", ...
  float time = 0;         // seconds of play counted so far

  void onFirstFrame() override;
  void onFrame() override;

  static void describe(TypeBuilder<Timer>& t);
};

}  // namespace rd
