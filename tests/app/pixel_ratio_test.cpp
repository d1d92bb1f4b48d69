// The browser host's pixel ratio: capped, lowered step by step while frames are slow, never below
// one CSS pixel, and not fooled by stalls.
#include "app/pixel_ratio.h"

#include <gtest/gtest.h>

namespace {

using rd::app::PixelRatioCap;
constexpr double kBudget = 1.0 / 60;

// Feeds a second's worth of frames of one length; returns whether the ratio went down.
bool second(PixelRatioCap& cap, double frameSeconds) {
  bool lowered = false;
  for (double t = 0; t < 1; t += frameSeconds) lowered = cap.frameTook(frameSeconds, kBudget) || lowered;
  return lowered;
}

TEST(PixelRatioCap, CapsTheDeviceRatioAndLeavesLowerOnesAlone) {
  struct Case {
    double device, drawn;
  } cases[] = {{3, 2}, {2.625, 2}, {2, 2}, {1.5, 1.5}, {1, 1}, {0.8, 0.8}};
  for (const Case& c : cases) {
    PixelRatioCap cap;
    EXPECT_DOUBLE_EQ(cap.ratioFor(c.device), c.drawn) << c.device;
  }
}

TEST(PixelRatioCap, SlowFramesLowerTheRatioToOneAndFastOnesKeepIt) {
  PixelRatioCap cap;
  cap.ratioFor(3);
  EXPECT_FALSE(second(cap, 1.0 / 60));
  EXPECT_FALSE(second(cap, 1.0 / 45)) << "a little slower than the target is still fine";
  EXPECT_DOUBLE_EQ(cap.ratioFor(3), 2);
  double expected[] = {1.5, 1, 1, 1};
  for (double e : expected) {
    second(cap, 1.0 / 8);  // 8 frames a second
    EXPECT_DOUBLE_EQ(cap.ratioFor(3), e);
    EXPECT_DOUBLE_EQ(cap.layoutRatio(), 2) << "the game's own pixels stay where they were";
  }
  EXPECT_FALSE(second(cap, 1.0 / 8)) << "nothing left to lower";
  EXPECT_FALSE(second(cap, 1.0 / 60));
  EXPECT_DOUBLE_EQ(cap.ratioFor(3), 1) << "fast frames later do not raise it again";
}

TEST(PixelRatioCap, StallsAndAFewSlowFramesAreNotSlowness) {
  PixelRatioCap cap;
  cap.ratioFor(3);
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(cap.frameTook(2.0, kBudget)) << "a tab back from the background";
  for (int i = 0; i < 60; ++i) EXPECT_FALSE(cap.frameTook(i % 4 == 0 ? 0.1 : 1.0 / 60, kBudget));
  EXPECT_DOUBLE_EQ(cap.ratioFor(3), 2);
  // A device drawing at 1.5 steps from what it draws, straight to one CSS pixel.
  PixelRatioCap mid;
  mid.ratioFor(1.5);
  EXPECT_TRUE(second(mid, 1.0 / 10));
  EXPECT_DOUBLE_EQ(mid.ratioFor(1.5), 1);
}

}  // namespace
