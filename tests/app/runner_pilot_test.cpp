// The bot's runner pilot: its skill is drawn once per obstacle as the player sees it, so a wall
// of two sides costs one draw, not two.
#include "app/runner_pilot.h"

#include <gtest/gtest.h>

#include "game/flow/LevelManager.h"
#include "game/runner/ObstacleDisplay.h"
#include "game/runner/RunnerMotion.h"
#include "game/runner/RunnerObstacle.h"
#include "platform/physics/physics.h"
#include "tests/game/runner/runner_world.h"

namespace rd {
namespace {

TEST(RunnerPilot, AWallOfTwoSidesIsOneSkillDraw) {
  testing::RunnerWorld w;
  w.rt.createObject("LevelManager")->add<LevelManager>()->player = w.runner;
  w.runner->add<RunnerMotion>()->speed = 0;
  // A section's wall five units ahead: a left and a right side with the gap between them.
  Object* wall = w.rt.createObject("Wall", w.rt.createObject("Section"));
  wall->setPosition({0, 0, 5});
  for (float x : {-2.0f, 2.5f}) {
    Object* side = w.rt.createObject("Side", wall);
    side->setLocalPosition({x, 0.8f, 0});
    side->add<BoxCollider>()->size = {2, 1.6f, 0.4f};
    side->add<RunnerObstacle>();
  }
  wall->parent()->add<ObstacleDisplay>()->obstacleObjectList.push_back(wall);

  app::RunnerPilot pilot;
  int draws = 0;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(pilot.play(w.rt, [&] { return ++draws, true; }));
    w.frame();
  }
  EXPECT_EQ(draws, 1);
}

}  // namespace
}  // namespace rd
