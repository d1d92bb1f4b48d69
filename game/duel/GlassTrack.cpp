#include "game/duel/GlassTrack.h"

#include "game/duel/GlassPositioner.h"

namespace rd {

std::vector<Ref<GlassPositioner>> GlassTrack::slots() const {
  std::vector<Ref<GlassPositioner>> out;
  for (Object* child : object().children())
    if (GlassPositioner* slot = child->get<GlassPositioner>()) out.push_back(slot);
  return out;
}

void GlassTrack::describe(TypeBuilder<GlassTrack>&) {}

RD_COMPONENT(GlassTrack)

}  // namespace rd
