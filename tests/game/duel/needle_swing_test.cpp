// The needle as a function of time agrees with the stick the bar draws, frame by frame, at any
// speed and frame length, and through the clip's loop.
#include <gtest/gtest.h>

#include "game/duel/NeedleSwing.h"
#include "platform/animation/animation.h"
#include "platform/core/runtime.h"

namespace rd {
namespace {

TEST(NeedleSwing, MatchesTheDrawnStickToTheBit) {
  Runtime rt;
  Object* stick = rt.createObject("Stick");
  auto* swing = stick->add<Animator>();
  swing->graph.states = {{"Swing", findClip("stick_swing"), 1, {}}};
  const float frames[] = {1 / 60.f, 1 / 10.f, 1 / 30.f, 0.0371f};
  const float speeds[] = {1, 1.25f, 0.75f, 2.2f};
  for (int i = 0; i < 400; ++i) {
    swing->speed = speeds[(i / 50) % 4];
    float before = swing->stateTime();
    rt.frame(frames[i % 4]);
    float drawn = stick->localEulerAngles().x - 360;
    ASSERT_EQ(drawn, needleAngleOfClip(swing->stateTime())) << "frame " << i;
    ASSERT_EQ(drawn, needleAngle(frames[i % 4], swing->speed, before)) << "frame " << i;
  }
  EXPECT_GT(swing->stateTime(), 4) << "several loops of the clip were compared";
}

TEST(NeedleSwing, ReadsTheSwingsEndsAndUpright) {
  struct Case {
    float seconds, speed, from, angle;
  } cases[] = {
      {0, 1, 0, -20},        // the start: local x 200 reads back folded, as 340
      {0.5f, 1, 0, -90},     // upright
      {1, 1, 0, -20},        // the far end
      {0.25f, 2, 0, -90},    // twice as fast
      {0.5f, 1, 1.5f, -20},  // a whole loop on: the start again
      {1, 1, 1.5f, -90},     // and upright on the way up again
      {0.4f, 1, 0, -76},     // a stick that stood at 0.4 s of the clip ...
      {0.05f, 1, 0.4f, -83}  // ... and 0.05 s later
  };
  for (const Case& c : cases)
    EXPECT_NEAR(needleAngle(c.seconds, c.speed, c.from), c.angle, 1e-3f)
        << c.seconds << " s at " << c.speed << " from " << c.from;
}

}  // namespace
}  // namespace rd
