#include "game/duel/GlassPositioner.h"

#include "game/flow/LevelManager.h"
#include "platform/animation/tween.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"

namespace rd {

void GlassPositioner::onFirstFrame() {
  if (instanceOf<LevelManager>(runtime()) && !instanceOf<LevelManager>(runtime())->glassMode && myRenderer)
    myRenderer->setEnabled(false);
}

void GlassPositioner::GoFinal(Ref<Object> target, Color targetColor) {
  if (!target) return;
  if (myPositionIndex == 0) {
    scaleTo(&object(), {}, duration);
    return;
  }
  moveTo(&object(), target->position(), duration)->setEase(Ease::Linear);
  if (myRenderer) colorTo(myRenderer.get(), targetColor, duration);
  log("Pos Zero");
}

void GlassPositioner::describe(TypeBuilder<GlassPositioner>& t) {
  // Slot indices lie near zero; the HUD spaces its slots by the difference of the outermost two.
  RD_FIELDS(GlassPositioner, myPositionIndex, myRenderer, duration).range("myPositionIndex", -1000, 1000);
}

RD_COMPONENT(GlassPositioner)

}  // namespace rd
