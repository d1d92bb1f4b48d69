// When the game in a browser page stands still, and when it waits for the player's tap.
#include "app/page_pause.h"

#include <gtest/gtest.h>

namespace {

using rd::app::PagePause;

// The member pointer sends each reason to pause through the same checks. levelRunning is also the
// expected result once the reason ends: true stays paused until a tap, false resumes at once.
TEST(PagePause, StopsWhileHiddenBlurredOrSidewaysAndWaitsForATapOnlyMidLevel) {
  struct Case {
    const char* what;
    void (PagePause::*set)(bool, bool);
    bool levelRunning;
  } cases[] = {
      {"hidden mid-level", &PagePause::setHidden, true},
      {"hidden on the title", &PagePause::setHidden, false},
      {"window blurred mid-level", &PagePause::setBlurred, true},
      {"window blurred on the title", &PagePause::setBlurred, false},
      {"held sideways mid-level", &PagePause::setSideways, true},
      {"held sideways on the title", &PagePause::setSideways, false},
  };
  for (const Case& c : cases) {
    PagePause p;
    EXPECT_FALSE(p.paused()) << c.what;
    (p.*c.set)(true, c.levelRunning);
    EXPECT_TRUE(p.paused()) << c.what;
    (p.*c.set)(false, c.levelRunning);
    EXPECT_EQ(p.paused(), c.levelRunning) << c.what << ": back, and waiting for a tap only mid-level";
    EXPECT_EQ(p.waitsForTap(), c.levelRunning) << c.what;
    // On the title nothing is waiting, so there the tap must change nothing.
    p.tapped();
    EXPECT_FALSE(p.paused()) << c.what;
  }
}

// A tap counts only when the page is neither hidden nor sideways, so the first two are ignored.
// The third ends the wait and the blur together, though setBlurred(false, ...) is never called.
TEST(PagePause, OneTapAfterSeveralReasonsAndNoneWhileTheCardCannotBeSeen) {
  PagePause p;
  p.setBlurred(true, true);
  p.setHidden(true, true);
  p.setSideways(true, true);
  p.tapped();
  p.setHidden(false, true);
  p.tapped();
  EXPECT_TRUE(p.waitsForTap()) << "tapped while hidden, then while sideways";
  p.setSideways(false, true);
  EXPECT_TRUE(p.paused()) << "still blurred and waiting";
  p.tapped();
  EXPECT_FALSE(p.paused()) << "the tap on the card also brings the focus back";
}

}  // namespace
