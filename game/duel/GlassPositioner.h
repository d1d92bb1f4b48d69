// GlassPositioner — one slot of the glass track (or of the HUD's row of UI slots) with its index.
// At the end of the track every slot converges on the zero slot in the winner's colour (GoFinal).
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class MeshRenderer;

class GlassPositioner : public Behaviour {
 public:
  int myPositionIndex = 0;       // 0 marks the zero slot
  Ref<MeshRenderer> myRenderer;  // the slot's visible marker (required on arena slots other than 0)
  float duration = 0;            // of the slot's end-of-track tween; the zero slot's is the glass's return

  void onFirstFrame() override;
  void GoFinal(Ref<Object> target, Color targetColor);

  static void describe(TypeBuilder<GlassPositioner>& t);
};

}  // namespace rd
