/*
 * Writes the level's glassMode into the shared LevelManager on creation and sets the HUD's glass
 * panel to the opposite. At the finish it looks up the arena and the player among the level's
 * children, to close the bar after a loss and to report the throw tally.
 */
#include "game/duel/DuelLevelMode.h"

#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/reflect.h"

namespace rd {

void DuelLevelMode::onCreate() {
  if (instanceOf<LevelManager>(runtime())) instanceOf<LevelManager>(runtime())->glassMode = glassMode;
  CanvasManager* hud = instanceOf<CanvasManager>(runtime()).get();
  if (hud && hud->glassPanel) hud->glassPanel->setActive(!glassMode);
}

std::string DuelLevelMode::onFinishCard(bool isSuccess) {
  // Under the fail card the timing bar would still invite a tap that no longer counts.
  if (GameAreaDisplay* area = isSuccess ? nullptr : object().getInChildren<GameAreaDisplay>(true))
    if (area->bar) area->bar->object().setActive(false);
  // The tally is added after a win as well as a loss: 3 hits in 5 throws reads "3/5 hits" after
  // the dot. A level without a player adds nothing.
  PlayerDisplay* player = object().getInChildren<PlayerDisplay>(true);
  if (!player) return {};
  return "  \u00b7  " + std::to_string(player->hits) + "/" + std::to_string(player->throws) + " hits";
}

std::string DuelLevelMode::cheerLine(bool isSuccess) const {
  return isSuccess ? "Sharp aim! On to the next one." : "So close! One more try.";
}

void DuelLevelMode::describe(TypeBuilder<DuelLevelMode>& t) { RD_FIELDS(DuelLevelMode, glassMode); }

RD_COMPONENT(DuelLevelMode)

}  // namespace rd
