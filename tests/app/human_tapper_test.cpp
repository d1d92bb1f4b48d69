// The human bot's eye on the bar: when it expects the needle at a lean, the swing turning at its ends.
#include "app/human_tapper.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace rd::app
