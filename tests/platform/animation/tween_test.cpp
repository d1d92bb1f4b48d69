// Tweens: eases at known times, rotation modes, kill and restart, waiting, shake, destroyed targets.
#include "platform/animation/tween.h"

#include <gtest/gtest.h>

#include "platform/core/behaviour.h"

namespace rd {
namespace {

// Sixty of these make one second, so 15 frames of a one second tween stand at a quarter and 30 at
// the half.
constexpr float kFrame = 1.0f / 60.0f;

struct TweenTest : ::testing::Test {
  Runtime rt;
  Object* o = rt.createObject("o");
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
  }
};

TEST_F(TweenTest, EasesAtKnownTimes) {
  struct Case {
    // Expected values are 10 times the eased fraction. OutQuad at a quarter gives 1 - 0.75 * 0.75
    // = 0.4375, so 4.375, and InQuad gives 0.25 * 0.25 = 0.0625, so 0.625.
    Ease ease;
    float at25, at50;
  } cases[] = {{Ease::Linear, 2.5f, 5.0f}, {Ease::OutQuad, 10 * 0.4375f, 7.5f}, {Ease::InQuad, 0.625f, 2.5f}};
  for (auto& c : cases) {
    // The object is shared by the cases. The previous tween has run its full 60 frames by now, so
    // only the position needs resetting.
    o->setLocalPosition({});
    localMoveTo(o, {10, 0, 0}, 1.0f)->setEase(c.ease);
    frames(15);
    EXPECT_NEAR(o->localPosition().x, c.at25, 1e-3f);
    frames(15);
    EXPECT_NEAR(o->localPosition().x, c.at50, 1e-3f);
    frames(30);
    EXPECT_FLOAT_EQ(o->localPosition().x, 10.0f) << "lands exactly on the target";
  }
}

TEST_F(TweenTest, ZeroDurationLandsAtFirstUpdate) {
  moveTo(o, {1, 2, 3}, 0);
  EXPECT_EQ(o->position(), (Vec3{0, 0, 0})) << "nothing moves before the tween phase";
  // A single update is enough, and the end value is set exactly.
  frames(1);
  EXPECT_EQ(o->position(), (Vec3{1, 2, 3}));
}

TEST_F(TweenTest, ShortestWayTurnsTwentyDegreesNotMinus340) {
  for (RotateMode mode : {RotateMode::Shortest, RotateMode::Euler}) {
    // From 350 to 10 the short way is +20 degrees, with its middle at 360, the same as 0. Taken as
    // plain numbers it is -340, with its middle at 180.
    o->setLocalEulerAngles({0, 350, 0});
    localRotateTo(o, {0, 10, 0}, 1.0f, mode)->setEase(Ease::Linear);
    frames(30);
    float y = o->localEulerAngles().y;
    // Halfway may read as slightly above 0 or slightly below 360, so the expected value moves to
    // 360 for readings on the high side.
    if (mode == RotateMode::Shortest)
      EXPECT_NEAR(y, 0.0f + (y > 180 ? 360 : 0), 1e-2f) << "halfway is 0";
    else
      EXPECT_NEAR(y, 180.0f, 1e-2f) << "Euler mode goes the long way, through 180";
    frames(30);
    EXPECT_NEAR(o->localEulerAngles().y, 10.0f, 1e-2f);
  }
}

TEST_F(TweenTest, KilledTweenStopsWhereItIsAndANewOneStartsFromThere) {
  TweenRef t = localMoveTo(o, {10, 0, 0}, 1.0f);
  t->setEase(Ease::Linear);
  frames(30);
  killTweens(o);
  // Ten more frames would have carried a live tween on to about 6.67. Staying at 5 shows the kill
  // neither finishes nor rewinds the move.
  frames(10);
  EXPECT_NEAR(o->localPosition().x, 5.0f, 1e-3f);
  EXPECT_FALSE(t) << "a killed tween is freed";
  // Starts from the 5 where the killed tween stopped, so half of the way to 0 is 2.5.
  localMoveTo(o, {0, 0, 0}, 1.0f)->setEase(Ease::Linear);
  frames(30);
  EXPECT_NEAR(o->localPosition().x, 2.5f, 1e-3f);
}

TEST_F(TweenTest, RoutineWaitsForCompletionOrKill) {
  struct Waiter : Behaviour {
    int resumed = 0;
    // The reference is taken by value, so the coroutine keeps its own copy while it is suspended.
    Routine Wait(TweenRef t) {
      co_await waitFor(t);
      ++resumed;
    }
  };
  auto* w = o->add<Waiter>();
  Object* other = rt.createObject("other");
  w->start(w->Wait(localMoveTo(other, {1, 0, 0}, 0.5f)));
  // Half a second is 30 frames, so 29 are one short of the end. The two that follow cover the last
  // step and the routine's wake-up.
  frames(29);
  EXPECT_EQ(w->resumed, 0);
  frames(2);
  EXPECT_EQ(w->resumed, 1);
  // Five seconds would need 300 frames, so only the kill can explain a wake-up within the next
  // few.
  TweenRef k = localMoveTo(other, {2, 0, 0}, 5.0f);
  w->start(w->Wait(k));
  frames(2);
  k->kill();
  frames(2);
  EXPECT_EQ(w->resumed, 2) << "a killed tween releases its waiters";
}

TEST_F(TweenTest, ShakeReturnsToItsOrigin) {
  o->setLocalPosition({1, 2, 3});
  shakePosition(o, 0.5f, {0.3f, 0.3f, 0}, 20, 90, true);
  // Ten of the shake's 30 frames have passed here. The next 30 run beyond its end, and the exact
  // comparison then rules out a small leftover offset.
  frames(10);
  EXPECT_GT(distance(o->localPosition(), {1, 2, 3}), 1e-3f) << "it does shake";
  frames(30);
  EXPECT_EQ(o->localPosition(), (Vec3{1, 2, 3}));
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenWithoutTouchingIt) {
  TweenRef t = localMoveTo(o, {1, 0, 0}, 1.0f);
  frames(2);
  rt.destroy(o);
  frames(2);  // would be a use-after-free under the sanitizer if the tween kept a raw pointer
  EXPECT_FALSE(t);
}

TEST_F(TweenTest, JumpLandsOnTarget) {
  // Two hops share the second, so each lasts half of it and peaks after a quarter. There the
  // height is the full 1.0, and a linear x has covered a quarter of 2, which is 0.5.
  jumpTo(o, {2, 0, 0}, 1.0f, 2, 1.0f)->setEase(Ease::Linear);
  frames(15);  // a quarter: the top of the first hop
  EXPECT_NEAR(o->position().y, 1.0f, 1e-3f);
  EXPECT_NEAR(o->position().x, 0.5f, 1e-3f);
  frames(45);
  EXPECT_EQ(o->position(), (Vec3{2, 0, 0}));
}

}  // namespace
}  // namespace rd
