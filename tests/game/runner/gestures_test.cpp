// The runner's finger actions: a swipe up jumps and a swipe down slides, once per touch, only when
// the keyboard driver's gate is open, and a sideways drag is steering, not an action.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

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

// A phone's flick: down, the whole way some 40 ms later, up 100 ms after that. At a browser's slow
// frame rate one frame can see the press and the travel, or the whole flick; it still slides.
TEST_F(GesturesTest, AFlickSlidesWhateverTheFrameRate) {
  for (float fps : {60.0f, 30.0f, 20.0f, 10.0f, 6.0f}) {
    SCOPED_TRACE(std::to_string(int(fps)) + " fps");
    display->AllStateBoolFalse();
    const double frame = 1.0 / fps;
    struct Event {
      double at;
      int kind;  // 0 down, 1 move, 2 up
    } flick[] = {{0.005, 0}, {0.045, 1}, {0.145, 2}};
    size_t next = 0;
    for (double start = 0; start < 0.3; start += frame) {
      for (; next < std::size(flick) && flick[next].at < start + frame; ++next) {
        if (flick[next].kind == 0) w.rt.input().pointerDown({200, 400});
        if (flick[next].kind == 1) w.rt.input().pointerMove({200, 310});
        if (flick[next].kind == 2) w.rt.input().pointerUp({200, 310});
      }
      w.rt.frame(float(frame));
    }
    EXPECT_TRUE(display->isSlide);
  }
}

TEST_F(GesturesTest, NothingWhileTheGameIsNotRunning) {
  w.game->isGameRunning = false;
  touch({200, 480});
  EXPECT_FALSE(display->isJump);
}

}  // namespace
}  // namespace rd
