// A runner's forward travel: a fixed speed, or the animator's forward blend (a joystick runner),
// or its spline follower switched with the game; none once the game stops, and none while the
// runner is down from a stumble, after which it runs on.
#include <gtest/gtest.h>

#include "game/runner/AnimatorDisplay.h"
#include "game/runner/RunnerMotion.h"
#include "platform/animation/spline.h"
#include "tests/game/runner/runner_world.h"

namespace rd {
namespace {

using testing::RunnerWorld;

// Switches the game's running flag around a RunnerMotion and checks that the runner travels only
// while it is set. The first test moves a turned runner freely by speed and animator blend; the
// second leaves the travel to a spline follower and ends it with a stumble. Frames last 1/60 s, so
// 60 of them make one second of travel.
TEST(RunnerMotion, TravelsAlongItsFacingOnlyWhileTheGameRuns) {
  RunnerWorld w(false);
  auto* animator = w.runner->add<Animator>();
  auto* display = w.runner->add<AnimatorDisplay>();
  auto* motion = w.runner->add<RunnerMotion>();
  motion->speed = 3;
  motion->speedPerBlend = 1.5f;
  motion->runBlend = 2;
  w.runner->setEulerAngles({0, 90, 0});  // facing +x
  for (int i = 0; i < 30; ++i) w.frame();
  EXPECT_EQ(w.runner->position(), (Vec3{0, 0, 0})) << "not before tap-to-play";

  w.game->isGameRunning = true;
  w.frame();
  EXPECT_TRUE(display->isRun) << "the start plays the run";
  EXPECT_FLOAT_EQ(animator->getFloat("yDir"), 2);
  // With the frame above this makes 60, one second at 3 + 1.5 * 2 = 6 units a second.
  for (int i = 0; i < 59; ++i) w.frame();
  EXPECT_NEAR(w.runner->position().x, 6, 0.01f) << "3 a second plus 1.5 per unit of yDir 2, for a second";
  EXPECT_NEAR(w.runner->position().z, 0, 1e-4f);

  w.game->isGameRunning = false;
  // The stop takes effect during this frame, so the resting position is read only after it.
  w.frame();
  float stopped = w.runner->position().x;
  w.frame();
  EXPECT_EQ(w.runner->position().x, stopped);
  EXPECT_TRUE(display->isIdle) << "a runner that did not stumble stands at the end";
}

TEST(RunnerMotion, ASplineRunnerFollowsWithTheGameAndAStumbleHoldsItAWhile) {
  RunnerWorld w(false);
  Object* course = w.rt.createObject("Course");
  auto* spline = course->add<Spline>();
  spline->points.points = {{0, 0, 0}, {0, 0, 50}};
  auto* follower = w.runner->add<SplineFollower>();
  follower->spline = spline;
  follower->speed = 6;
  auto* motion = w.runner->add<RunnerMotion>();
  w.frame();
  w.frame();
  EXPECT_FALSE(follower->follow) << "switched off before tap-to-play";
  EXPECT_NEAR(follower->distance(), 0, 1e-4f);

  w.game->isGameRunning = true;
  for (int i = 0; i < 60; ++i) w.frame();
  EXPECT_NEAR(follower->distance(), 6, 0.2f);
  motion->Stumble();
  for (int i = 0; i < 42; ++i) w.frame();  // 0.7 s of the 0.8 s stumble
  EXPECT_FALSE(follower->follow);
  EXPECT_NEAR(follower->distance(), 6 - motion->stumbleBack, 0.2f) << "thrown back, no travel";
  motion->Stumble();  // a second touch while down changes nothing
  for (int i = 0; i < 60; ++i) w.frame();
  EXPECT_FALSE(motion->stumbled);
  EXPECT_TRUE(follower->follow) << "up again and running";
  EXPECT_NEAR(follower->distance(), 6 - motion->stumbleBack + 5.4f, 0.3f);
}

// A stumble costs the swerving runner its knock back and the time it is down, never more; a
// paused game (time scale 0) keeps it down.
TEST(RunnerMotion, AStumbleCostsItsTimeAndThenTheRunnerRunsOn) {
  RunnerWorld w;
  auto* motion = w.runner->add<RunnerMotion>();
  motion->speed = 5;
  for (int i = 0; i < 60; ++i) w.frame();
  motion->Stumble();
  w.rt.time().timeScale = 0;
  for (int i = 0; i < 120; ++i) w.frame();
  EXPECT_TRUE(motion->stumbled) << "the pause stops the stumble's clock too";
  w.rt.time().timeScale = 1;
  for (int i = 0; i < 120; ++i) w.frame();
  EXPECT_FALSE(motion->stumbled);
  // 1 s at 5, the knock back, then 2 s less the 0.8 s down at 5.
  EXPECT_NEAR(w.runner->position().z, 5 - motion->stumbleBack + 1.2f * 5, 0.2f);
}

}  // namespace
}  // namespace rd
