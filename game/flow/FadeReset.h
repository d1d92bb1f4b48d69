// FadeReset — scene helper for panels that fade in: ResetFade, bound to a button, stops the fade
// still running on its object and puts the object's canvas group back to `alpha`, so the next
// fade-in starts from there. The HUD's next and retry buttons use it on the finish panel.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class FadeReset : public Behaviour {
 public:
  float alpha = 0;

  void ResetFade();

  static void describe(TypeBuilder<FadeReset>& t);
};

}  // namespace rd
