// The thrown water reaches the loser: switched on beside one side's face, the splash turns its jet
// towards the other side's face and, once the water has flown there, bursts into a crown and drips
// off that face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/duel/AnimatorController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/WaterSplash.h"
#include "game/flow/LevelManager.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"

namespace rd {
namespace {

// Runs the shipped game scene twice, once per throwing side, in a fresh runtime with an empty
// store. The test takes the splash from the glass, puts it beside the thrower's face by hand and
// switches it on, so no duel has to be played. From there it follows the splash through time:
// aimed on activation, still flying after one frame, burst at the other face once the flight time
// has passed.
constexpr float kFrame = 1.0f / 60.0f;

TEST(WaterSplash, JetAndCrownGoToTheFaceAcrossTheCounter) {
  for (bool playerThrows : {true, false}) {
    SCOPED_TRACE(playerThrows ? "the player throws" : "the opponent throws");
    MemoryPrefStore store;
    RecordingLog log;
    Runtime rt(Services{.log = &log, .prefs = &store, .contentRoot = RD_CONTENT_DIR});
    ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
    for (int i = 0; i < 3; ++i) rt.frame(kFrame);
    LevelManager* levels = instanceOf<LevelManager>(rt).get();
    ASSERT_TRUE(levels->player && levels->person && levels->_area && levels->_area->_glass);
    Object* thrower =
        (playerThrows ? levels->player : levels->person)->get<AnimatorController>()->handFacePos.get();
    Object* loser =
        (playerThrows ? levels->person : levels->player)->get<AnimatorController>()->handFacePos.get();
    ASSERT_TRUE(thrower && loser);
    Object* splash = levels->_area->_glass->waterVfx.get();
    WaterSplash* water = splash->get<WaterSplash>();
    ASSERT_TRUE(water && water->crown && water->drips);

    // Detached and placed before it is switched on, because the jet's direction is read right
    // after setActive with no frame in between. The offset along z changes sign with the side that
    // throws.
    splash->setParent(nullptr);
    splash->setPosition(thrower->position() + Vec3{0, 0, playerThrows ? 0.15f : -0.15f});
    splash->setActive(true);
    Vec3 toLoser = (loser->position() - splash->position()).normalized();
    EXPECT_GT(dot(splash->rotation() * Vec3::up(), toLoser), 0.9f) << "the jet heads for the loser";
    rt.frame(kFrame);
    EXPECT_FALSE(water->crown->isPlaying()) << "the water is still on its way";
    // The cast drops a part frame, so two more frames carry the clock past the flight time.
    for (int i = 0; i < int(water->flightTime / kFrame) + 2; ++i) rt.frame(kFrame);
    EXPECT_TRUE(water->crown->isPlaying());
    EXPECT_TRUE(water->drips->isPlaying());
    EXPECT_LT((water->crown->object().position() - loser->position()).length(), 0.05f)
        << "at the face (which moves a little meanwhile)";
  }
}

}  // namespace
}  // namespace rd
