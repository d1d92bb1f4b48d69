// Who is ahead shows in every duel level: the HUD's glass panel where the glass stands still, the
// lead bar where the glass itself runs on the counter; each leans to the leader's end, the player's
// on the left under the player's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/GlassPositioner.h"
#include "game/duel/LeadMeter.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"

namespace rd {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(LeadMeter, LeadRunsFromTheOpponentsEndToThePlayers) {
  struct Case {
    int index, lowest, highest;
    float lead;
  } cases[] = {{0, -3, 3, 0}, {3, -3, 3, 0.75f},      {4, -3, 3, 1},   {-4, -3, 3, -1},
               {6, -3, 3, 1}, {-2, -2, 4, -2 / 3.0f}, {2, -2, 4, 0.4f}};
  for (const Case& c : cases)
    EXPECT_NEAR(LeadMeter::lead(c.index, c.lowest, c.highest), c.lead, 1e-5f)
        << c.index << " on " << c.lowest << ".." << c.highest;
}

TEST(LeadMeter, EveryDuelLevelShowsWhoIsAhead) {
  for (int levelIndex : {0, 1, 3, 4, 6}) {
    SCOPED_TRACE("level index " + std::to_string(levelIndex));
    MemoryPrefStore store;
    store.setInt("Level", levelIndex);
    RecordingLog log;
    Runtime rt(Services{.log = &log, .prefs = &store, .contentRoot = RD_CONTENT_DIR});
    ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
    rt.frame(kFrame);
    CanvasManager* hud = instanceOf<CanvasManager>(rt).get();
    LeadMeter* meter = rt.find("Canvas/InGame/Lead")->get<LeadMeter>();
    ASSERT_TRUE(hud && meter && meter->bar && meter->glass);
    EXPECT_FALSE(meter->bar->activeInHierarchy()) << "nobody leads before the duel is played";
    instanceOf<GameManager>(rt)->StartGame();
    rt.frame(kFrame);
    bool panel = hud->glassPanel->activeInHierarchy(), bar = meter->bar->activeInHierarchy();
    EXPECT_NE(panel, bar) << "one of the two, never both";
    EXPECT_EQ(panel, !instanceOf<LevelManager>(rt)->glassMode);

    // Two up for the player: the glass leans to the player's end, the left.
    GlassDisplay* glass = instanceOf<LevelManager>(rt)->_area->_glass.get();
    ASSERT_TRUE(glass);
    glass->myPositionIndex = 2;
    if (panel) {
      Object* slot = nullptr;  // where the panel's marker goes for this index
      for (const Ref<GlassPositioner>& s : hud->glassPosListForUi)
        if (s && s->myPositionIndex == 2) slot = &s->object();
      ASSERT_TRUE(slot);
      EXPECT_LT(slot->position().x, hud->glassPanel->position().x);
    } else {
      for (int i = 0; i < 60; ++i) rt.frame(kFrame);
      EXPECT_LT(meter->glass->anchoredPosition.x, -1);
      EXPECT_GT(meter->yours->size.x, 1);
      EXPECT_EQ(meter->theirs->size.x, 0);
    }
  }
}

TEST(LeadMeter, HidesOnARunnerLevel) {
  MemoryPrefStore store;
  store.setInt("Level", 1);
  RecordingLog log;
  Runtime rt(Services{.log = &log, .prefs = &store, .contentRoot = RD_CONTENT_DIR});
  ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
  rt.frame(kFrame);
  instanceOf<CanvasManager>(rt)->NextLevel();  // the runner after the second duel
  for (int i = 0; i < 3; ++i) rt.frame(kFrame);
  EXPECT_FALSE(rt.find("Canvas/InGame/Lead/Bar")->activeInHierarchy());
  EXPECT_FALSE(instanceOf<CanvasManager>(rt)->glassPanel->activeInHierarchy());
}

}  // namespace
}  // namespace rd
