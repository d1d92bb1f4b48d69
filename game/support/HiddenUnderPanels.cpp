/*
 * Polls the panels each frame but switches the hidden objects only when the covered state changes,
 * so between changes other code can set them itself. Empty references are skipped in both lists.
 */
#include "game/support/HiddenUnderPanels.h"

#include <algorithm>

#include "platform/core/reflect.h"

namespace rd {

void HiddenUnderPanels::onFrame() {
  bool covered = std::any_of(panels.begin(), panels.end(),
                             [](const Ref<Object>& p) { return p && p->activeInHierarchy(); });
  if (covered == covered_) return;
  covered_ = covered;
  for (const Ref<Object>& o : hides)
    if (o) o->setActive(!covered);
}

void HiddenUnderPanels::describe(TypeBuilder<HiddenUnderPanels>& t) {
  RD_FIELDS(HiddenUnderPanels, hides, panels);
}

RD_COMPONENT(HiddenUnderPanels)

}  // namespace rd
