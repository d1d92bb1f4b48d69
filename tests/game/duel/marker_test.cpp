// The shot marker: the sign and the plate pop up 0.5 s after the throw, rise and fade, then hide;
// every showing starts from the recorded plate position.
#include <gtest/gtest.h>

#include "game/duel/MarkFadeOut.h"
#include "platform/render/render.h"

namespace rd {
namespace {

constexpr float kStep = 0.02f;

struct MarkerTest : ::testing::Test {
  Runtime rt;
  Object* marker = rt.createObject("Marker");
  Object* plate = rt.createObject("Plate", marker);
  Object* hit = rt.createObject("Hit", plate);
  Object* miss = rt.createObject("Miss", plate);
  MarkFadeOut* mark = marker->add<MarkFadeOut>();

  // The sign renderers sit on children of the plate, so the plate carries them as it rises. Plate,
  // hit and miss begin inactive, which lets the checks tell a showing from the starting state.
  MarkerTest() {
    plate->setLocalPosition({0, 1, 0});
    mark->bg = plate->add<SpriteRenderer>();
    mark->positive = hit->add<SpriteRenderer>();
    mark->negative = miss->add<SpriteRenderer>();
    mark->duration = 0.4f;
    mark->yPos = 0.3f;
    for (Object* o : {plate, hit, miss}) o->setActive(false);
    run(kStep);  // the marker's first frame records the plate's start
  }
  void run(float seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame count, so 0.48 s gives 24 frames even
    // if the float division lands just under 24.
    for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) rt.frame(kStep);
  }
};

TEST_F(MarkerTest, ShowsOneSignRisesFadesAndHides) {
  for (bool positive : {true, false}) {
    SCOPED_TRACE(positive ? "hit" : "miss");
    Object* sign = positive ? hit : miss;
    Object* other = positive ? miss : hit;
    // With a 0.4 s duration the checkpoints fall at 0.48 s (before the 0.5 s delay), 0.52 s (just
    // shown), 0.72 s (part faded) and 0.96 s (past the end at 0.9 s).
    mark->start(mark->Effect(positive));
    run(0.48f);
    EXPECT_FALSE(plate->activeSelf()) << "nothing shows while the ring is on its way";
    run(0.04f);
    ASSERT_TRUE(plate->activeSelf());
    EXPECT_TRUE(sign->activeSelf());
    EXPECT_FALSE(other->activeSelf());
    EXPECT_GT(sign->get<SpriteRenderer>()->color.a, 0.75f) << "fully opaque when shown, then fading";
    run(0.2f);
    EXPECT_LT(plate->get<SpriteRenderer>()->color.a, 0.9f) << "fading";
    EXPECT_GT(plate->localPosition().y, 1.0f) << "rising";
    run(0.24f);
    EXPECT_FALSE(plate->activeSelf());
    EXPECT_FALSE(sign->activeSelf());
    // The second pass begins with the plate still at 1.3; starting from there instead of the
    // recorded 1.0 would end at 1.6.
    EXPECT_NEAR(plate->localPosition().y, 1.3f, 1e-4f)
        << "risen by yPos from the recorded start, not drifting";
  }
}

TEST_F(MarkerTest, KeySpaceShowsAHit) {
  rt.input().keyDown(Key::Space);
  run(0.54f);
  EXPECT_TRUE(hit->activeSelf());
  EXPECT_FALSE(miss->activeSelf());
}

}  // namespace
}  // namespace rd
