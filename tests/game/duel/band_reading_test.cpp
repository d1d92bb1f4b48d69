// The green band's reading: the tap's grade, and the content check that warns about a band the
// swing never reaches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/duel/BandCheck.h"
#include "game/duel/BandReading.h"
#include "platform/animation/animation_clip.h"
#include "platform/core/content.h"
#include "platform/core/runtime.h"
#include "tests/content_dir.h"

namespace rd {
namespace {

TEST(BandReading, TapGradeFollowsTheHitAndTheDistanceFromTheDrawnCentre) {
  struct Case {
    float reading, min, max;
    bool hit;
    TapGrade expected;
  };
  const Case cases[] = {
      {-90, 78, 102, true, TapGrade::Perfect},     // upright: the centre of a band across the top
      {-85.3f, 78, 102, true, TapGrade::Perfect},  // 4.7 from the centre, inside 0.4 x 12
      {-84.9f, 78, 102, true, TapGrade::Good},
      {-78, 78, 102, true, TapGrade::Good},      // the band's edge still hits
      {-77.9f, 78, 102, false, TapGrade::Miss},  // the throw's own test decides a miss
      {-90, 78, 102, false, TapGrade::Miss},
      {-70, 60, 80, true, TapGrade::Perfect},  // a band below upright: centred on each side
      {-62, 60, 80, true, TapGrade::Good},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gradeTap(c.reading, c.min, c.max, c.hit), c.expected)
        << c.reading << " in " << c.min << ".." << c.max;
  EXPECT_STREQ(tapWord(TapGrade::Perfect), "PERFECT");
  EXPECT_STREQ(tapWord(TapGrade::Good), "GOOD");
  EXPECT_STREQ(tapWord(TapGrade::Miss), "MISS");
}

TEST(BandReading, CheckWarnsOfABandTheSwingNeverReaches) {
  const AnimationClip* swing = findClip("stick_swing");
  ASSERT_NE(swing, nullptr);
  ReadingSpan span = swingReadings(*swing);
  EXPECT_NEAR(span.lo, 20, 0.5f);
  EXPECT_NEAR(span.hi, 90, 0.5f);
  EXPECT_EQ(unreachableBandWarning(78, 102, span), "");
  EXPECT_EQ(unreachableBandWarning(5, 20, span), "");
  EXPECT_NE(unreachableBandWarning(95, 120, span), "");
  EXPECT_NE(unreachableBandWarning(0, 15, span), "");

  // The real levels are fine; one more with a band above upright is named.
  rd::testing::ContentDir dir;
  ASSERT_EQ(std::system(("cp -r " + std::string(RD_CONTENT_DIR) + "/. " + dir.root).c_str()), 0);
  Runtime rt({.contentRoot = dir.root});
  std::string level;
  ASSERT_EQ(rt.content().readFile("levels/duel_1.json", level), "");
  const std::string band = "\"minGreenAngle\": 75, \"maxGreenAngle\": 105";
  ASSERT_NE(level.find(band), std::string::npos);
  level.replace(level.find(band), band.size(), "\"minGreenAngle\": 95, \"maxGreenAngle\": 120");
  dir.write("levels/duel_unreachable.json", level);
  std::vector<std::string> warnings = bandWarnings(rt, ".");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("levels/duel_unreachable.json: DuelLevel1: green band 95..120"),
            std::string::npos)
      << warnings[0];
}

}  // namespace
}  // namespace rd
