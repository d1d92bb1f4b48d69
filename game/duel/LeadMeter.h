// LeadMeter — who is ahead, on the HUD, in the duel levels whose glass-progress panel is hidden
// (the glass itself runs on the counter there): a small glass on a bar slides towards the leader's
// end as the real one does along its track, and the stretch from the middle to it fills in the
// leader's colour. The player's end is the left one, the side of the player's name.
//
// It reads the current duel's glass (LevelManager::_area) each frame and shows `bar` only while that
// duel is played and the HUD's glassPanel is not showing. The bar is only a picture (its images
// catch no taps): a run that draws nothing leaves it as it is.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class UiRect;
class GameAreaDisplay;

class LeadMeter : public Behaviour {
 public:
  Ref<Object> bar;     // what shows: the bar, its fills and its glass
  Ref<UiRect> yours;   // the player's fill, its right edge at the middle (pivot x 1)
  Ref<UiRect> theirs;  // the opponent's fill, its left edge at the middle (pivot x 0)
  Ref<UiRect> glass;   // rides on the tip of the lead
  float width = 600;   // reference pixels from the player's end to the opponent's
  float settle = 8;    // how fast the bar follows the glass (per second)

  void onFrame() override;

  // The lead for a glass at `index` on a track of lowest..highest: 1 when it has run off the
  // player's end, -1 off the opponent's, 0 on the zero slot.
  static float lead(int index, int lowest, int highest);

  static void describe(TypeBuilder<LeadMeter>& t);

 private:
  void place(float lead);
  Ref<GameAreaDisplay> area_;  // the arena last read, to take its track's ends once
  int lowest_ = 0, highest_ = 0;
  float shown_ = 0;
};

}  // namespace rd
