// The runner's finger actions: a swipe up jumps and a swipe down slides, once per touch, only when
// the keyboard driver's gate is open, and a sideways drag is steering, not an action.
#include <gtest/gtest.h>

#include "game/runner/AnimationSystem.h"
#include "game/runner/AnimatorDisplay.h"
#include "game/runner/RunnerGestures.h"
#include "tests/game/runner/runner_world.h"

namespace rd {
namespace {

using testing::RunnerWorld;

struct GesturesTest : ::testing::Test {
  RunnerWorld w;
  AnimatorDisplay* display = w.runner->add<AnimatorDisplay>();
  AnimationSystem* gate = w.runner->add<AnimationSystem>();

  GesturesTest() {
    w.runner->add<Animator>();
    w.runner->add<RunnerGestures>();  // 5% of the 960-pixel screen: 48 pixels make a swipe
    w.rt.setScreenSize({540, 960});
    gate->canDoAction = true;
  }
  // One touch from (200, 400) through `to`, then lifted.
  void touch(Vec2 to) {
    w.down(200, 400);
    w.hold(to.x, to.y, 2);
    w.up();
  }
};

TEST_F(GesturesTest, SwipesJumpOrSlideAndSidewaysDragsDoNot) {
  struct Case {
    Vec2 to;
    bool jump, slide;
  } cases[] = {
      {{200, 460}, true, false},   // up 60
      {{210, 340}, false, true},   // down 60
      {{200, 430}, false, false},  // up 30: too short
      {{300, 450}, false, false},  // more sideways than up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.to.x)) + "," + std::to_string(int(c.to.y)));
    display->AllStateBoolFalse();
    touch(c.to);
    EXPECT_EQ(display->isJump, c.jump);
    EXPECT_EQ(display->isSlide, c.slide);
  }
}

TEST_F(GesturesTest, OneActionPerTouchAndNoneWhileTheGateIsClosed) {
  w.down(200, 400);
  w.hold(200, 460);
  ASSERT_TRUE(display->isJump);
  display->AllStateBoolFalse();
  w.hold(200, 300, 3);
  EXPECT_FALSE(display->isJump || display->isSlide) << "the same touch fires no second action";
  w.up();

  gate->canDoAction = false;
  w.down(200, 400);
  w.hold(200, 460, 3);
  EXPECT_FALSE(display->isJump) << "mid-action the swipe waits";
  gate->canDoAction = true;
  w.hold(200, 460);
  EXPECT_TRUE(display->isJump) << "and fires once the gate opens";
}

TEST_F(GesturesTest, NothingWhileTheGameIsNotRunning) {
  w.game->isGameRunning = false;
  touch({200, 480});
  EXPECT_FALSE(display->isJump);
}

}  // namespace
}  // namespace rd
