/*
 * Turns the glass's slot number into a bar reading from -1 to 1 and eases the drawn bar after it.
 * onFrame decides whether the bar shows, rereads the track's ends when the arena changes, moves
 * shown_ towards the lead and lets place lay out fills and glass.
 */
#include "game/duel/LeadMeter.h"

#include <algorithm>

#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/GlassPositioner.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"

namespace rd {

float LeadMeter::lead(int index, int lowest, int highest) {
  // The divisor is one slot past the end, so the last slot still reads short of full: on a track
  // of -3..3, index 2 gives 2/4 = 0.5 and -3 gives -0.75.
  float reach = float(index >= 0 ? highest + 1 : 1 - lowest);
  return std::clamp(float(index) / reach, -1.0f, 1.0f);
}

void LeadMeter::onFrame() {
  GameAreaDisplay* area =
      instanceOf<LevelManager>(runtime()) ? instanceOf<LevelManager>(runtime())->_area.get() : nullptr;
  GlassDisplay* glassOnTrack = area ? area->_glass.get() : nullptr;
  CanvasManager* hud = instanceOf<CanvasManager>(runtime()).get();
  bool panelShows = hud && hud->glassPanel && hud->glassPanel->activeSelf();
  bool show = glassOnTrack && !panelShows && GameManager::running(runtime());
  if (bar && bar->activeSelf() != show) bar->setActive(show);
  if (!show) return;
  if (area != area_.get()) {
    area_ = area;
    lowest_ = highest_ = 0;
    for (const Ref<GlassPositioner>& s : area->positionsList)
      if (s) {
        lowest_ = std::min(lowest_, s->myPositionIndex);
        highest_ = std::max(highest_, s->myPositionIndex);
      }
    shown_ = lead(glassOnTrack->myPositionIndex, lowest_, highest_);  // a new duel starts in place
  }
  float target = lead(glassOnTrack->myPositionIndex, lowest_, highest_);
  // The cap stops a long frame from overshooting: at settle 8, a 0.02 s frame closes 16 % of the
  // gap and 0.125 s or more closes it all.
  shown_ += (target - shown_) * std::min(1.0f, settle * time().deltaTime);
  place(shown_);
}

void LeadMeter::place(float lead) {
  float half = width / 2;
  if (yours) yours->size.x = half * std::max(0.0f, lead);
  if (theirs) theirs->size.x = half * std::max(0.0f, -lead);
  if (glass) glass->anchoredPosition.x = -lead * half;
}

void LeadMeter::describe(TypeBuilder<LeadMeter>& t) {
  RD_FIELDS(LeadMeter, bar, yours, theirs, glass, width, settle).pictureOnly(kFrameCallback);
}

RD_COMPONENT(LeadMeter)

}  // namespace rd
