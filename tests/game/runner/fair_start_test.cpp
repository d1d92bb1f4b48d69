// Every runner level of the list, as shipped, starts fair: its first obstacle shows only once the
// tutorial step that opens with the run has had 2 s to be read, and not at all while a joystick
// runner (which stands until the finger drags it) has not set off.
#include <gtest/gtest.h>

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/runner/Joystick.h"
#include "game/runner/RunnerMotion.h"
#include "game/runner/RunnerObstacle.h"
#include "platform/core/runtime.h"
#include "tests/game/each_shipped_level.h"

namespace rd {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool anObstacleShows(Runtime& rt) {
  for (Behaviour* b : rt.behaviours())
    if (auto* o = b ? b->as<RunnerObstacle>() : nullptr; o && o->activeAndEnabled()) return true;
  return false;
}

TEST(RunnerLevels, TheFirstObstacleShowsOnlyAfterTheStepHadTwoSeconds) {
  size_t runners = 0;
  forEachShippedLevel([&](Runtime& rt, LevelManager& levels) {
    ASSERT_TRUE(levels.player);
    Object* player = levels.player.get();
    if (!player->get<RunnerMotion>()) return;  // a duel
    ++runners;
    instanceOf<GameManager>(rt)->StartGame();
    bool joystick = player->get<Joystick>() != nullptr;
    int frames = 0;
    for (; frames < 600 && !anObstacleShows(rt); ++frames) rt.frame(kFrame);
    if (joystick)
      EXPECT_EQ(frames, 600) << "an obstacle showed while the runner stood";
    else
      EXPECT_GE(float(frames) * kFrame, 2.0f);
  });
  EXPECT_GT(runners, 0u);
}

}  // namespace
}  // namespace rd
