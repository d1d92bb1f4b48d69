#include "game/flow/FadeReset.h"

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace rd {

void FadeReset::ResetFade() {
  // A fade cut short would otherwise keep raising the alpha of the hidden panel.
  killTweens(&object());
  if (auto* group = object().get<UiCanvasGroup>()) group->alpha = alpha;
}

void FadeReset::describe(TypeBuilder<FadeReset>& t) {
  RD_FIELDS(FadeReset, alpha).op("ResetFade", &FadeReset::ResetFade);
}

RD_COMPONENT(FadeReset)

}  // namespace rd
