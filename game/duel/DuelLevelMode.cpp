#include "game/duel/DuelLevelMode.h"

#include "game/flow/CanvasManager.h"
#include "game/flow/LevelManager.h"

namespace rd {

void DuelLevelMode::onCreate() {
  if (LevelManager::instance) LevelManager::instance->glassMode = glassMode;
  CanvasManager* hud = CanvasManager::instance.get();
  if (hud && hud->glassPanel) hud->glassPanel->setActive(!glassMode);
}

void DuelLevelMode::describe(TypeBuilder<DuelLevelMode>& t) { RD_FIELDS(DuelLevelMode, glassMode); }

RD_COMPONENT(DuelLevelMode)

}  // namespace rd
