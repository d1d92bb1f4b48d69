// The duel levels as shipped, each spawned in the game scene: the arena's slots come from the level's
// track, the HUD's glass slots cover every one of its indices (in order, the player's end on the
// left), and the timing bar's green band is drawn as wide as the player's band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassPositioner.h"
#include "game/duel/GreenBand.h"
#include "game/duel/MarkFadeOut.h"
#include "game/duel/PersonDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/game/each_shipped_level.h"

namespace rd {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::vector<int> indices(const std::vector<Ref<GlassPositioner>>& slots) {
  std::vector<int> out;
  for (const Ref<GlassPositioner>& s : slots) out.push_back(s ? s->myPositionIndex : 999);
  return out;
}

void slotsBelow(const Object& o, std::vector<int>& out) {
  if (const GlassPositioner* slot = o.get<GlassPositioner>()) out.push_back(slot->myPositionIndex);
  for (int i = 0; i < o.childCount(); ++i) slotsBelow(*o.child(i), out);
}

// Every duel level of the list, whatever its place and track: what the test expects it reads from the
// level itself.
TEST(ShippedLevels, TrackHudAndBandFollowTheLevel) {
  size_t duels = 0;
  forEachShippedLevel([&](Runtime& rt, LevelManager& levels) {
    ASSERT_TRUE(levels.currentLevel);
    GameAreaDisplay* arena = levels.currentLevel->getInChildren<GameAreaDisplay>(true);
    if (!arena) return;  // a runner level
    ++duels;

    // The slots of the level's track, in index order, reaching as far to either side.
    std::vector<int> want;
    slotsBelow(arena->object(), want);
    std::sort(want.begin(), want.end());
    ASSERT_GE(want.size(), 3u);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], want[0] + int(i)) << "no gaps";
    EXPECT_EQ(want.front(), -want.back()) << "the zero slot in the middle";
    EXPECT_EQ(indices(arena->positionsList), want);

    CanvasManager* hud = instanceOf<CanvasManager>(rt).get();
    EXPECT_EQ(indices(hud->glassPosListForUi), want);
    for (size_t i = 1; i < hud->glassPosListForUi.size(); ++i)
      EXPECT_GT(hud->glassPosListForUi[i - 1]->object().position().x,
                hud->glassPosListForUi[i]->object().position().x)
          << "the player's end (the higher indices) on the left, under the player's name";
    // Only this level's slots remain once the frame's destruction has run.
    rt.frame(kFrame);
    EXPECT_EQ(hud->glassSlotRow->childCount(), int(want.size()));

    instanceOf<GameManager>(rt)->StartGame();
    for (int i = 0; i < 5 * 60; ++i) rt.frame(kFrame);
    Object* band = arena->bar->object().findChild("Band");
    ASSERT_TRUE(band && band->get<GreenBand>() && arena->_player);
    // A needle as long as the gauge's radius, at the band's lowest reading, points at its edge.
    float edgeLean = (90 - arena->_player->minGreenAngle) * kDeg2Rad;
    EXPECT_NEAR(band->localScale().x / 2, band->get<GreenBand>()->radius * std::sin(edgeLean), 0.0005f);
  });
  EXPECT_GE(duels, 2u) << "the list holds duel levels";
}

// The next duel's track replaces the HUD's slots rather than adding to them, with a runner level
// (which shows no glass slots) in between.
TEST(ShippedLevels, NextLevelRebuildsTheHudSlots) {
  MemoryPrefStore store;
  store.setInt("Level", 6);  // five slots, a runner, then five again
  RecordingLog log;
  Runtime rt(Services{.log = &log, .prefs = &store, .contentRoot = RD_CONTENT_DIR});
  ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
  rt.frame(kFrame);
  CanvasManager* hud = instanceOf<CanvasManager>(rt).get();
  ASSERT_EQ(hud->glassPosListForUi.size(), 5u);
  hud->NextLevel();
  rt.frame(kFrame);
  EXPECT_TRUE(hud->levelSliderImage->object().activeInHierarchy()) << "a runner level shows its progress bar";
  hud->NextLevel();
  rt.frame(kFrame);
  EXPECT_EQ(indices(hud->glassPosListForUi), (std::vector<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(hud->glassSlotRow->childCount(), 5) << "the new track's slots only, none left over";
  EXPECT_FALSE(hud->levelSliderImage->object().activeInHierarchy()) << "and hides it when it goes";
}

// Two crosses and two angry faces at once must still say who is who: the shot marker (the player's
// alone) stands on the player's side of the counter in the player's blue, and each character's
// emote is ringed in its own side's colour.
TEST(ShippedLevels, EachSidesResultsShowOnItsSideInItsColour) {
  MemoryPrefStore store;
  RecordingLog log;
  Runtime rt(Services{.log = &log, .prefs = &store, .contentRoot = RD_CONTENT_DIR});
  ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
  rt.frame(kFrame);
  Object* arenaObject = rt.find("DuelLevel1/Arena");
  GameAreaDisplay* arena = arenaObject ? arenaObject->get<GameAreaDisplay>() : nullptr;
  ASSERT_TRUE(arena && arena->mark && arena->mark->bg && arena->playerPerfectPos && arena->enemyPerfectPos);
  // As the player sees it from the game mount on a phone: on screen, the plate (where it shows and
  // where it has risen to) lies nearer the player's peg than the opponent's.
  rt.setScreenSize({540, 1080});
  instanceOf<GameManager>(rt)->StartGame();
  for (int i = 0; i < 90; ++i) rt.frame(kFrame);
  Camera* camera = Camera::main(rt);
  ASSERT_TRUE(camera);
  auto screen = [&](Vec3 world) { return camera->worldToScreenPoint(world).value_or(Vec2{-1e6f, -1e6f}); };
  Vec2 playerPeg = screen(arena->playerPerfectPos->position());
  Vec2 opponentPeg = screen(arena->enemyPerfectPos->position());
  Vec3 plate = arena->mark->bg->object().position();
  for (Vec3 at : {plate, plate + Vec3{0, arena->mark->yPos, 0}})
    EXPECT_LT((screen(at) - playerPeg).length(), (screen(at) - opponentPeg).length());
  Color tint = arena->mark->bg->color;
  EXPECT_GT(tint.b, tint.r + 0.3f) << "the plate is the player's blue";

  Object* level = rt.find("DuelLevel1");
  ASSERT_TRUE(level);
  PlayerDisplay* player = level->getInChildren<PlayerDisplay>(true);
  PersonDisplay* opponent = level->getInChildren<PersonDisplay>(true);
  ASSERT_TRUE(player && opponent);
  struct Side {
    Object* character;
    Color color;
  } sides[] = {{&player->object(), player->myColor}, {&opponent->object(), opponent->myColor}};
  for (const Side& side : sides) {
    SCOPED_TRACE(side.character->name);
    Object* halo = side.character->findPath("Emote/Halo");
    ASSERT_TRUE(halo && halo->get<SpriteRenderer>());
    Color c = halo->get<SpriteRenderer>()->color;
    EXPECT_NEAR(c.r, side.color.r, 0.01f);
    EXPECT_NEAR(c.g, side.color.g, 0.01f);
    EXPECT_NEAR(c.b, side.color.b, 0.01f);
  }
}

}  // namespace
}  // namespace rd
