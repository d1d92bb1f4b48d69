// The human bot's eye on the bar: when it expects the needle at a lean, the swing turning at its ends.
#include "app/human_tapper.h"

#include <gtest/gtest.h>

#include "platform/animation/animation.h"
#include "tests/game/duel/duel_world.h"

namespace rd::app {
namespace {

TEST(HumanTapper, ExpectsTheNeedleWhereTheSwingBringsItNext) {
  struct Case {
    float lean, speed, target, after, seconds;
  } cases[] = {
      {0, 140, 0, 0, 0},                // there now
      {-70, 140, 0, 0, 0.5f},           // from the low end up to upright
      {0, 140, 0, 0.1f, 1},             // too soon: up to the end and back
      {60, -140, 30, 0, 30 / 140.f},    // on the way down
      {60, 140, 30, 0, 50 / 140.f},     // on the way up: the turn at 70 first
      {0, 280, 0, 0.1f, 0.5f},          // twice as fast
      {10, 140, 0, -0.1f, -10 / 140.f}  // a pass just behind still counts when asked for
  };
  for (const Case& c : cases)
    EXPECT_NEAR(HumanTapper::secondsUntil(c.lean, c.speed, c.target, c.after), c.seconds, 1e-4f)
        << c.lean << " at " << c.speed << " to " << c.target << " after " << c.after;
}

// A person with no timing error taps the needle at the band's middle (upright for a band across the
// top), whatever the frame rate: it sees the needle as drawn, and its touch lands between frames.
TEST(HumanTapper, ASteadyHandTapsTheBandsMiddleAtAnyFrameRate) {
  constexpr HumanModel kSteady{"steady", 0.2f, 0, 0};
  for (int fps : {10, 30, 60}) {
    SCOPED_TRACE(fps);
    test::DuelWorld w;
    Animator* swing = w.stick->get<Animator>();
    swing->graph.states = {{"Swing", findClip("stick_swing"), 1, {}}};
    swing->speed = 1.25f;
    w.begin();
    w.run(0.3f);  // the rings and the arena find their sides
    w.bar->object().setActive(true);
    w.run(test::kStep);
    w.playerSide.ring->handed = true;
    w.player->shooting = true;
    w.bar->working = true;

    HumanTapper eye(kSteady, 1);
    const float dt = 1.0f / float(fps);
    for (int frame = 0; frame < 5 * fps && w.bar->working; ++frame) {
      if (std::optional<float> lead = eye.touch(w.rt)) {
        w.rt.input().pointerDown({10, 10}, *lead);
        w.rt.input().pointerUp({10, 10});
      }
      w.rt.frame(dt);
    }
    ASSERT_FALSE(w.bar->working) << "it tapped";
    EXPECT_NEAR(w.stick->localEulerAngles().x - 360, -90, 0.5f) << "judged upright";
  }
}

}  // namespace
}  // namespace rd::app
