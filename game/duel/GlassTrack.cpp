#include "game/duel/GlassTrack.h"

#include <algorithm>
#include <string>

#include "game/duel/GlassPositioner.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

std::vector<Ref<GlassPositioner>> GlassTrack::slots() const {
  std::vector<Ref<GlassPositioner>> out;
  for (Object* child : object().children())
    if (GlassPositioner* slot = child->get<GlassPositioner>()) out.push_back(slot);
  return out;
}

void showTrackOnHud(Runtime& rt, const std::vector<Ref<GlassPositioner>>& track) {
  CanvasManager* hud = instanceOf<CanvasManager>(rt).get();
  if (!hud || !hud->glassSlotTemplate || !hud->glassSlotRow) return;
  std::vector<Ref<GlassPositioner>>& glassPosListForUi = hud->glassPosListForUi;
  for (const Ref<GlassPositioner>& old : glassPosListForUi)
    if (old) rt.destroy(&old->object());
  glassPosListForUi.clear();
  int lowest = 0, highest = 0;
  for (const Ref<GlassPositioner>& s : track)
    if (s) {
      lowest = std::min(lowest, s->myPositionIndex);
      highest = std::max(highest, s->myPositionIndex);
    }
  float step = highest > lowest ? hud->glassSlotsWidth / float(highest - lowest) : 0;
  float middle = float(lowest + highest) / 2;
  for (const Ref<GlassPositioner>& s : track) {
    if (!s) continue;
    Object* ui = rt.instantiate(hud->glassSlotTemplate, hud->glassSlotRow.get());
    GlassPositioner* slot = ui ? ui->get<GlassPositioner>() : nullptr;
    if (!slot) continue;
    // The slots are the level's: a runner level after this duel must not keep showing them.
    if (LevelManager* levels = instanceOf<LevelManager>(rt).get()) levels->objectList.push_back(ui);
    ui->name = "Slot" + std::to_string(s->myPositionIndex);
    slot->myPositionIndex = s->myPositionIndex;
    // The player's end (the higher indices) on the left, under the player's name.
    float x = (middle - float(s->myPositionIndex)) * step;
    if (UiRect* rect = ui->get<UiRect>()) rect->anchoredPosition.x = x;
    // Placed now as the next layout will place it (centred anchors), so that the glass can read the
    // slot's position before that layout runs.
    Vec3 local = ui->localPosition();
    ui->setLocalPosition({x, local.y, local.z});
    if (UiImage* image = ui->get<UiImage>(); image && s->myRenderer)
      image->color = s->myRenderer->material().color();
    glassPosListForUi.push_back(slot);
  }
}

void GlassTrack::describe(TypeBuilder<GlassTrack>&) {}

RD_COMPONENT(GlassTrack)

}  // namespace rd
