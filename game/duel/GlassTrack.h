// GlassTrack — the row of slots the glass runs along, on the track's root object: its slots are the
// children that carry a GlassPositioner, in child order. A track template lists each slot once (its
// index and place); the arena and the HUD (showTrackOnHud) take their slot lists from it.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class GlassPositioner;

class GlassTrack : public Behaviour {
 public:
  // Read from the children on each call, so it holds from creation on, before any slot has started.
  std::vector<Ref<GlassPositioner>> slots() const;

  static void describe(TypeBuilder<GlassTrack>& t);
};

// Replaces the HUD's glass slots (CanvasManager::glassPosListForUi) with one per slot of the track,
// in its order and laid out by index (the player's end on the left), each tinted like the track
// slot's marker; a HUD without a slot template keeps the slots its content lists. The new slots
// belong to the current level and go with it.
void showTrackOnHud(Runtime& rt, const std::vector<Ref<GlassPositioner>>& track);

}  // namespace rd
