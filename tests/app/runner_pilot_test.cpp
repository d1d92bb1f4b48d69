// The bot's runner pilot: its skill is drawn once per obstacle as the player sees it, so a wall
// of two sides costs one draw, not two; and what it knows of the obstacles follows the level as
// walls spawn and move.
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

struct PilotWorld : testing::RunnerWorld {
  app::RunnerPilot pilot;
  int draws = 0;

  explicit PilotWorld(bool runnerLevel = true) {
    rt.createObject("LevelManager")->add<LevelManager>()->player = runner;
    if (runnerLevel) runner->add<RunnerMotion>()->speed = 0;
  }
  // A section's wall at z: a left and a right side with the gap between them.
  Object* wall(float z) {
    Object* w = rt.createObject("Wall", rt.createObject("Section"));
    w->setPosition({0, 0, z});
    for (float x : {-2.0f, 2.5f}) {
      Object* side = rt.createObject("Side", w);
      side->setLocalPosition({x, 0.8f, 0});
      side->add<BoxCollider>()->size = {2, 1.6f, 0.4f};
      side->add<RunnerObstacle>();
    }
    w->parent()->add<ObstacleDisplay>()->obstacleObjectList.push_back(w);
    return w;
  }
  void play(int frames) {
    for (int i = 0; i < frames; ++i) {
      ASSERT_TRUE(pilot.play(rt, [this] { return ++draws, true; }));
      frame();
    }
  }
};

TEST(RunnerPilot, AWallOfTwoSidesIsOneSkillDraw) {
  PilotWorld w;
  w.wall(5);
  w.play(5);
  EXPECT_EQ(w.draws, 1);
}

TEST(RunnerPilot, SeesWallsThatSpawnOrComeIntoViewWhileItPlays) {
  PilotWorld w;
  Object* far = w.wall(50);  // beyond what the pilot looks at
  w.play(3);
  EXPECT_EQ(w.draws, 0);
  far->setPosition({0, 0, 6});
  w.play(3);
  EXPECT_EQ(w.draws, 1);
  w.wall(4);
  w.play(3);
  EXPECT_EQ(w.draws, 2);
}

TEST(RunnerPilot, PlaysOnlyWhileThePlayerIsARunner) {
  PilotWorld w(false);
  auto never = [] { return false; };
  EXPECT_FALSE(w.pilot.play(w.rt, never));
  RunnerMotion* motion = w.runner->add<RunnerMotion>();
  motion->speed = 0;
  EXPECT_TRUE(w.pilot.play(w.rt, never));
  w.rt.destroy(motion);
  w.frame();
  EXPECT_FALSE(w.pilot.play(w.rt, never));
}

}  // namespace
}  // namespace rd
