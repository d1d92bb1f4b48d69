// A runner's forward travel: a fixed speed, or the animator's forward blend (a joystick runner),
// or its spline follower switched with the game; none once the game stops or the runner stumbles.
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

TEST(RunnerMotion, ASplineRunnerFollowsWithTheGameAndAStumbleStopsIt) {
  RunnerWorld w(false);
  Object* course = w.rt.createObject("Course");
  auto* spline = course->add<Spline>();
  // The course is 50 units long, so the follower cannot reach its end within the test.
  spline->points.points = {{0, 0, 0}, {0, 0, 50}};
  auto* follower = w.runner->add<SplineFollower>();
  follower->spline = spline;
  follower->speed = 6;
  w.runner->add<RunnerMotion>();
  w.frame();
  w.frame();
  EXPECT_FALSE(follower->follow) << "switched off before tap-to-play";
  EXPECT_NEAR(follower->distance(), 0, 1e-4f);

  w.game->isGameRunning = true;
  for (int i = 0; i < 60; ++i) w.frame();
  // The tolerance of 0.2 is two frames of travel at 6 / 60 = 0.1 each.
  EXPECT_NEAR(follower->distance(), 6, 0.2f);
  w.runner->get<RunnerMotion>()->Stumble();
  for (int i = 0; i < 60; ++i) w.frame();
  EXPECT_FALSE(follower->follow);
  // Without the stop, the second run of 60 frames would have brought it to about 12.
  EXPECT_LT(follower->distance(), 6) << "thrown back a little, and no further travel";
}

}  // namespace
}  // namespace rd
