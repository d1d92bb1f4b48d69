// The bot's runner pilot: its skill is drawn once per obstacle as the player sees it, so a wall
// of two sides costs one draw, not two; and what it knows of the obstacles follows the level as
// walls spawn and move. Its human mode acts on what the camera shows, a reaction time after it
// shows, the same way for one seed.
#include "app/runner_pilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/flow/LevelManager.h"
#include "game/runner/ObstacleDisplay.h"
#include "game/runner/RunnerMotion.h"
#include "game/runner/RunnerObstacle.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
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
  // A barrel to jump, hidden until the test reveals it.
  Object* hiddenBarrel(float z) {
    Object* b = rt.createObject("Barrel");
    b->setPosition({0, 0, z});
    BoxCollider* box = b->add<BoxCollider>();
    box->size = {2.2f, 0.7f, 0.7f};
    box->center = {0, 0.35f, 0};
    b->add<RunnerObstacle>()->passState = "Jump";
    b->setActive(false);
    return b;
  }
  // Behind and above the runner, looking down the course (+z) or back at the start.
  void camera(bool lookingAhead) {
    Object* c = rt.createObject("Camera");
    c->setPosition({0, 3, -5});
    c->setEulerAngles({20, lookingAhead ? 0.0f : 180.0f, 0});
    c->add<Camera>();
  }
  // Frames from now until the pilot presses up, or -1 within `frames`.
  int framesToJump(int frames) {
    for (int i = 0; i < frames; ++i) {
      pilot.play(rt, [] { return false; });
      if (rt.input().keyPressed(Key::Up)) return i;
      frame();
    }
    return -1;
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

// A person's jump at a barrel in reach: never before the barrel shows, never before the model's
// fastest reaction, never after its slowest; and not at all for a barrel off screen.
TEST(RunnerPilot, AHumanJumpsOneReactionTimeAfterTheBarrelShows) {
  for (const app::HumanModel& model : app::kHumanModels) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      PilotWorld w;
      w.camera(true);
      w.pilot = app::RunnerPilot(model, seed);
      Object* barrel = w.hiddenBarrel(1.0f);
      EXPECT_EQ(w.framesToJump(30), -1) << "hidden";
      barrel->setActive(true);
      float seconds = float(w.framesToJump(120)) * PilotWorld::kFrame;
      float slowest = model.reactionMeanSeconds + 3 * model.reactionSdSeconds;
      EXPECT_GE(seconds, model.reactionMeanSeconds - 3 * model.reactionSdSeconds - PilotWorld::kFrame)
          << model.name;
      EXPECT_LE(seconds, slowest + PilotWorld::kFrame) << model.name << " seed " << seed;
    }
    PilotWorld away;
    away.camera(false);
    away.pilot = app::RunnerPilot(model, 1);
    away.hiddenBarrel(1.0f)->setActive(true);
    EXPECT_EQ(away.framesToJump(120), -1) << model.name << ": behind the camera";
  }
}

TEST(RunnerPilot, AHumanOfOneSeedPlaysOneWayAndSeedsDiffer) {
  auto jumpFrame = [](uint64_t seed) {
    PilotWorld w;
    w.camera(true);
    w.pilot = app::RunnerPilot(app::kNewcomer, seed);
    w.hiddenBarrel(1.0f)->setActive(true);
    return w.framesToJump(120);
  };
  std::vector<int> frames;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    frames.push_back(jumpFrame(seed));
    EXPECT_EQ(frames.back(), jumpFrame(seed)) << "seed " << seed;
  }
  EXPECT_NE(std::count(frames.begin(), frames.end(), frames[0]), 8);
}

}  // namespace
}  // namespace rd
