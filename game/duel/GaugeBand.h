// GaugeBand — the timing bar's feedback: a soft tick each time the needle turns at the end of its
// swing, and at a tap a flash of the green band, the word ("PERFECT", "GOOD", "MISS" on the HUD's
// TapWord) and its sound.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class BarController;
class MeshRenderer;

class GaugeBand : public Behaviour {
 public:
  Ref<MeshRenderer> band;  // the green band (GreenBand sizes it); flashes at a tap
  Color hitFlash{0.85f, 1, 0.75f, 1};
  Color missFlash{1, 0.35f, 0.25f, 1};

  void onFirstFrame() override;  // the band's own colour, to return to after a flash
  void onFrame() override;
  // A tap read `angle` from the bar (TurnAngle); hit is the throw's own band test.
  void Tapped(float angle, bool hit);

  static void describe(TypeBuilder<GaugeBand>& t);

 private:
  Routine flash(Color to);
  Color colour_;            // the band's own colour, returned to after a flash
  float lastReading_ = -1;  // the stick's reading last frame; -1 before the first
  Quat lastTurn_;           // the stick's local rotation that reading came from
  float lastChange_ = 0;    // its last non-zero change
};

}  // namespace rd
