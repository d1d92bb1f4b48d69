/*
 * Dresses the shared scene for a runner level and undoes it afterwards. Enabling first captures
 * the scene's own values, or copies them from another enabled mode, and then applies the level's
 * settings. Disabling passes the capture on if another mode is still enabled and restores it
 * otherwise. The helpers look the HUD and confetti up afresh on each use and give null when a link
 * in the chain is missing.
 */
#include "game/runner/RunnerLevelMode.h"

#include "game/flow/CanvasManager.h"
#include "game/flow/GameManager.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {

// The bar is reached as the parent of its fill image, so showing or hiding it takes the whole bar
// along.
Object* progressBar(Runtime& rt) {
  CanvasManager* hud = instanceOf<CanvasManager>(rt).get();
  UiImage* fill = hud ? hud->levelSliderImage.get() : nullptr;
  return fill ? fill->object().parent() : nullptr;
}

UiText* hintText(Runtime& rt) {
  CanvasManager* hud = instanceOf<CanvasManager>(rt).get();
  return hud && hud->tutorialRect ? hud->tutorialRect->getInChildren<UiText>(true) : nullptr;
}

Object* confetti(Runtime& rt) {
  GameManager* game = instanceOf<GameManager>(rt).get();
  return game ? game->conffetti.get() : nullptr;
}

}  // namespace

RunnerLevelMode* RunnerLevelMode::other() const {
  for (Behaviour* b : runtime().behaviours())
    if (auto* m = dynamic_cast<RunnerLevelMode*>(b); m && m != this && m->activeAndEnabled()) return m;
  return nullptr;
}

void RunnerLevelMode::onEnable() {
  if (RunnerLevelMode* before = other()) {
    // The scene already shows the other level's changes here, so reading it now would save those
    // as the original state.
    scene_ = before->scene_;
  } else {
    UiText* text = hintText(runtime());
    Object* o = backdrop.empty() ? nullptr : runtime().find(backdrop);
    Camera* cam = Camera::main(runtime());
    Object* burst = confetti(runtime());
    // A backdrop that was already inactive is not recorded, so restoring does not switch on
    // something the scene had off.
    scene_ = {text ? text->text : "", o && o->activeSelf() ? o : nullptr, cam ? cam->background : Color{},
              burst ? burst->position() : Vec3{}};
  }
  apply();
}

void RunnerLevelMode::onDisable() {
  if (RunnerLevelMode* next = other()) {
    // The capture must move on before this mode goes, since the one left behind is the one that
    // will restore it.
    next->scene_ = scene_;
    return;
  }
  restore();
}

void RunnerLevelMode::apply() {
  CanvasManager* hud = instanceOf<CanvasManager>(runtime()).get();
  if (hud && hud->glassPanel) hud->glassPanel->setActive(false);
  if (hud && hud->levelSliderImage) hud->levelSliderImage->fillAmount = 0;
  if (Object* bar = progressBar(runtime())) bar->setActive(true);
  if (UiText* text = hintText(runtime()); text && !hint.empty()) text->text = hint;
  if (Object* o = scene_.hidden.get()) o->setActive(false);
  if (Camera* cam = Camera::main(runtime()); cam && sky.a > 0) cam->background = sky;
  if (Object* burst = confetti(runtime()); burst && confettiSpot)
    burst->setPosition(confettiSpot->position());
}

// The hint, sky and confetti conditions mirror those in apply, so a value the level did not
// override is left alone.
void RunnerLevelMode::restore() {
  if (Object* bar = progressBar(runtime())) bar->setActive(false);
  if (UiText* text = hintText(runtime()); text && !hint.empty()) text->text = scene_.hint;
  if (Object* o = scene_.hidden.get()) o->setActive(true);
  if (Camera* cam = Camera::main(runtime()); cam && sky.a > 0) cam->background = scene_.sky;
  if (Object* burst = confetti(runtime()); burst && confettiSpot) burst->setPosition(scene_.confetti);
}

std::string RunnerLevelMode::cheerLine(bool isSuccess) const {
  return isSuccess ? "What a run! On to the next one." : "So close! Run it again.";
}

void RunnerLevelMode::describe(TypeBuilder<RunnerLevelMode>& t) {
  RD_FIELDS(RunnerLevelMode, hint, backdrop, sky, confettiSpot);
}

RD_COMPONENT(RunnerLevelMode)

}  // namespace rd
