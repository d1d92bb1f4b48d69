// MarkFadeOut — the hit-or-miss marker shown after each of the player's throws: a plate with a hit
// or a miss sign that pops up, rises and fades out. Key Space shows a hit marker (development).
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class SpriteRenderer;

class MarkFadeOut : public Behaviour {
 public:
  Ref<SpriteRenderer> bg;        // the plate; it rises and fades
  Ref<SpriteRenderer> positive;  // the hit sign
  Ref<SpriteRenderer> negative;  // the miss sign
  float duration = 0;            // of the fade and the rise
  float yPos = 0;                // how far the plate rises
  Vec3 bgStartPosition;          // every showing starts the plate from here

  void onFirstFrame() override;
  void onFrame() override;
  Routine Effect(bool positiveImage);

  static void describe(TypeBuilder<MarkFadeOut>& t);
};

}  // namespace rd
