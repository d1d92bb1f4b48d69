#include "game/flow/CanvasManager.h"

#include <algorithm>
#include <string>

#include "game/duel/GlassPositioner.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Singleton.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

Ref<CanvasManager> CanvasManager::instance;

namespace {
void setActive(const Ref<Object>& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

void CanvasManager::onCreate() {
  claimInstance(instance, *this);
  setActive(mainMenuRect, true);
}

void CanvasManager::onFirstFrame() {
  // With the glass shown moving on its track the HUD need not show its progress too.
  if (LevelManager::instance) setActive(glassPanel, !LevelManager::instance->glassMode);
}

void CanvasManager::onFrame() {
  GameManager* game = GameManager::instance.get();
  if (!game) return;
  if (input().keyPressed(Key::C)) game->LevelComplete();
  if (input().keyPressed(Key::F)) game->LevelFail();
}

void CanvasManager::TapToPlayButtonClick() {
  setActive(tutorialRect, false);
  if (GameManager::instance) GameManager::instance->StartGame();
}

void CanvasManager::NextLevel() {
  if (!LevelManager::instance) return;
  LevelManager::instance->IncreaseLevel();
  LevelManager::instance->SetLevel();
}

void CanvasManager::RestartGame() {
  if (LevelManager::instance) LevelManager::instance->SetLevel();
}

void CanvasManager::OpenFinishRect(bool isSuccess) {
  if (finishInfoText) finishInfoText->text = isSuccess ? "Congratulations" : "Fail";
  setActive(retryLevelButton, !isSuccess);
  setActive(nextLevelButton, isSuccess);
  setActive(inGameRect, false);
  if (finishRect) {
    fadeTo(finishRect->get<UiCanvasGroup>(), 1, 2);
    finishRect->setActive(true);
  }
}

void CanvasManager::ShowGlassTrack(const std::vector<Ref<GlassPositioner>>& track) {
  if (!glassSlotTemplate || !glassSlotRow) return;
  for (const Ref<GlassPositioner>& old : glassPosListForUi)
    if (old) destroy(&old->object());
  glassPosListForUi.clear();
  int lowest = 0, highest = 0;
  for (const Ref<GlassPositioner>& s : track)
    if (s) {
      lowest = std::min(lowest, s->myPositionIndex);
      highest = std::max(highest, s->myPositionIndex);
    }
  float step = highest > lowest ? glassSlotsWidth / float(highest - lowest) : 0;
  float middle = float(lowest + highest) / 2;
  for (const Ref<GlassPositioner>& s : track) {
    if (!s) continue;
    Object* ui = instantiate(glassSlotTemplate, glassSlotRow.get());
    GlassPositioner* slot = ui ? ui->get<GlassPositioner>() : nullptr;
    if (!slot) continue;
    ui->name = "Slot" + std::to_string(s->myPositionIndex);
    slot->myPositionIndex = s->myPositionIndex;
    float x = (float(s->myPositionIndex) - middle) * step;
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

void CanvasManager::describe(TypeBuilder<CanvasManager>& t) {
  RD_FIELDS(CanvasManager, tapToPlayButton, nextLevelButton, retryLevelButton, tutorialRect, mainMenuRect,
            inGameRect, finishRect, levelSliderImage, levelText, coinText, finishInfoText, collectImage,
            glassPosListForUi, glassPanel, glassSlotTemplate, glassSlotRow, glassSlotsWidth)
      .op("TapToPlayButtonClick", &CanvasManager::TapToPlayButtonClick)
      .op("NextLevel", &CanvasManager::NextLevel)
      .op("RestartGame", &CanvasManager::RestartGame)
      .op("OpenFinishRect", &CanvasManager::OpenFinishRect);
}

RD_COMPONENT(CanvasManager)

}  // namespace rd
