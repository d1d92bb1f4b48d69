// Touch steering: Swerve and Swipe slide the runner along x within their bound, the spline
// controller moves the follower's offset, the joystick turns the runner relative to the camera;
// none of the three free controllers acts while the game is not running.
#include <gtest/gtest.h>

#include "game/runner/AnimatorDisplay.h"
#include "game/runner/Joystick.h"
#include "game/runner/SplinePlayerController.h"
#include "game/runner/Swerve.h"
#include "game/runner/Swipe.h"
#include "platform/animation/spline.h"
#include "platform/render/render.h"
#include "tests/game/runner/runner_world.h"

namespace rd {
namespace {

using testing::RunnerWorld;

// Feeds pointer positions to the steering components and checks how far the runner or its spline
// follower moves or turns. Each down, hold and up call runs a frame, so a component has reacted by
// the time the next line reads the result. Sideways distances are the drag in pixels divided by
// 100 and then held within a bound, 2.5 units for Swerve and Swipe and 5 for the spline
// controller.
TEST(Steering, SensitivitiesDefaultToOneHundredthOfAUnitPerPixel) {
  EXPECT_FLOAT_EQ(Swerve().sensitivity, 0.01f);
  EXPECT_FLOAT_EQ(Swipe().sensitivity, 0.01f);
  EXPECT_FLOAT_EQ(Joystick().sensitivity, 0.01f);
  EXPECT_FLOAT_EQ(SplinePlayerController().sensivity, 0.01f);
}

TEST(Steering, SwerveFollowsTheFingerWithinTheBound) {
  RunnerWorld w;
  w.runner->add<Swerve>();
  w.down(100, 300);
  EXPECT_FLOAT_EQ(w.runner->position().x, 0) << "the press frame is a zero drag";
  w.hold(200, 300);
  EXPECT_NEAR(w.runner->position().x, 1, 1e-5f) << "100 pixels, 1 unit";
  // Swerve adds only the change since the last frame, so five still frames add nothing.
  w.hold(200, 300, 5);
  EXPECT_NEAR(w.runner->position().x, 1, 1e-5f) << "a still finger leaves it where it is";
  // 150 more pixels add 1.5 to 1, which lands exactly on the bound.
  w.hold(350, 500);
  EXPECT_NEAR(w.runner->position().x, 2.5f, 1e-5f)
      << "250 pixels in all: at the bound; vertical travel does nothing";
  w.hold(450, 500);
  EXPECT_NEAR(w.runner->position().x, 2.5f, 1e-5f);
  // 50 pixels back from the bound give 2.0. Had the 100 pixels beyond it been stored, the runner
  // would be at 3.5 - 0.5 = 3.0 and still held at 2.5.
  w.hold(400, 500);
  EXPECT_NEAR(w.runner->position().x, 2.0f, 1e-5f) << "back inwards at once, no excess to unwind";
}

// Unlike Swerve, the drag is measured from the touch-down point on every frame, so a held finger
// acts as a speed and not as a position.
TEST(Steering, SwipeMovesEveryFrameByTheDistanceFromTheTouchDown) {
  RunnerWorld w;
  w.runner->add<Swipe>();
  w.down(100, 300);
  w.hold(100, 300, 3);
  EXPECT_FLOAT_EQ(w.runner->position().x, 0) << "held on the touch-down point";
  w.hold(150, 300);
  EXPECT_NEAR(w.runner->position().x, 0.5f, 1e-5f);
  w.hold(150, 300);
  EXPECT_NEAR(w.runner->position().x, 1.0f, 1e-5f) << "held still 50 pixels right: 0.5 a frame";
  // Ten frames at 0.5 would lead to 6, but the bound is reached after three.
  w.hold(150, 300, 10);
  EXPECT_NEAR(w.runner->position().x, 2.5f, 1e-5f);
}

TEST(Steering, SwerveAndSwipePutAnOutOfBoundsRunnerOnTheBoundAtTheFirstHeldFrame) {
  for (bool swerve : {true, false}) {
    SCOPED_TRACE(swerve ? "Swerve" : "Swipe");
    RunnerWorld w;
    if (swerve)
      w.runner->add<Swerve>();
    else
      w.runner->add<Swipe>();
    // Starts outside the bound, and with no drag on the first frame it is the clamp alone that
    // brings x from 4 to 2.5. The z of 7 shows that the other axis is left alone.
    w.runner->setPosition({4, 0, 7});
    w.down(100, 100);
    EXPECT_NEAR(w.runner->position().x, 2.5f, 1e-5f);
    EXPECT_NEAR(w.runner->position().z, 7, 1e-5f);
  }
}

TEST(Steering, FreeControllersDoNothingWhileTheGameIsNotRunning) {
  RunnerWorld w(false);
  auto* swerve = w.runner->add<Swerve>();
  auto* joystick = w.runner->add<Joystick>();
  auto* display = w.runner->add<AnimatorDisplay>();
  joystick->_animatorDisplay = display;
  joystick->movementSpeed = 2;
  w.down(100, 100);
  w.hold(300, 400, 3);
  w.up();
  EXPECT_EQ(w.runner->position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(swerve->firstMousePosition, (Vec2{0, 0})) << "not even the touch-down is recorded";
  EXPECT_EQ(joystick->firstMousePosition, (Vec2{0, 0}));
  // All three flags stay down because no movement call reached the display, not even the one that
  // lifting the finger makes in a running game.
  EXPECT_FALSE(display->isWalk || display->isRun || display->isIdle);
  EXPECT_EQ(w.runner->eulerAngles(), (Vec3{0, 0, 0}));
}

TEST(Steering, SplineControllerMovesTheOffsetWithinFiveUnitsWhateverTheGameDoes) {
  RunnerWorld w(false);
  Object* course = w.rt.createObject("Course");
  auto* spline = course->add<Spline>();
  spline->points.points = {{0, 0, 0}, {0, 0, 40}};
  auto* follower = w.runner->add<SplineFollower>();
  follower->spline = spline;
  // Keeps the follower from travelling, so only the offset changes.
  follower->follow = false;
  w.runner->add<SplinePlayerController>();
  // A vertical offset that is not zero at the start, to show that steering resets it.
  follower->motionOffset = {0, 0.7f};

  w.down(300, 100);
  w.hold(300, 600);
  EXPECT_EQ(follower->motionOffset, (Vec2{0, 0})) << "vertical drag: no sideways move, vertical forced to 0";
  w.hold(500, 600);
  EXPECT_NEAR(follower->motionOffset.x, 2, 1e-5f) << "steers before tap-to-play too";
  // 500 pixels would bring the offset from 2 to 7, so it is held at 5, and the next drag counts
  // back from 5.
  w.hold(1000, 600);
  EXPECT_NEAR(follower->motionOffset.x, 5, 1e-5f);
  w.hold(900, 600);
  EXPECT_NEAR(follower->motionOffset.x, 4, 1e-5f) << "back inwards at once";
  w.up();
  // The finger lands 900 pixels left of where it was lifted. Taken as a drag, that would move the
  // offset by -9.
  w.down(0, 0);
  EXPECT_NEAR(follower->motionOffset.x, 4, 1e-5f) << "a touch far from the release does not jump";
  // 1000 pixels to the left lead from 4 to -6, which is held at -5.
  w.hold(-1000, 0);
  EXPECT_NEAR(follower->motionOffset.x, -5, 1e-5f);
  w.up();
  EXPECT_NEAR(follower->motionOffset.x, -5, 1e-5f) << "the offset stays after the finger lifts";
}

TEST(Steering, JoystickFacesTheDragRelativeToTheCameraAndWalksWhileDown) {
  RunnerWorld w;
  Object* cam = w.rt.createObject("Camera");
  cam->add<Camera>();
  cam->setEulerAngles({30, 90, 0});  // looking along +x; its pitch does not count
  // Added before the joystick, so that there is a display on the runner for it to find.
  auto* display = w.runner->add<AnimatorDisplay>();
  auto* joystick = w.runner->add<Joystick>();
  joystick->movementSpeed = 2;
  w.frame();
  ASSERT_EQ(joystick->_animatorDisplay.get(), display) << "found on creation";

  w.down(200, 200);
  EXPECT_TRUE(display->isRun) << "touch-down starts the forward movement";
  EXPECT_NEAR(w.runner->eulerAngles().y, 0, 1e-3f) << "the touch-down frame is a zero drag";
  struct Case {
    Vec2 finger;
    Vec3 facing;
  } cases[] = {
      {{200, 400}, {1, 0, 0}},   // screen up: the camera's forward on the ground
      {{400, 200}, {0, 0, -1}},  // screen right: the camera's right
      {{200, 100}, {-1, 0, 0}},  // down: back towards the camera
  };
  // The drag is measured from the touch-down at (200, 200), not from the last finger position. The
  // last case is therefore straight down, although the finger comes to it from (400, 200).
  for (const Case& c : cases) {
    w.hold(c.finger.x, c.finger.y);
    Vec3 f = w.runner->forward();
    EXPECT_NEAR(f.x, c.facing.x, 1e-3f);
    EXPECT_NEAR(f.y, 0, 1e-3f);
    EXPECT_NEAR(f.z, c.facing.z, 1e-3f);
  }
  w.up();
  EXPECT_TRUE(display->isIdle) << "lifting the finger stands the runner";
}

}  // namespace
}  // namespace rd
