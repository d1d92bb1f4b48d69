// Who plays whom: close levels at once, the nearest once someone has waited, longest wait first.
#include "server/matchmaker.h"

#include <gtest/gtest.h>

namespace rd::server {
namespace {

TEST(Matchmaker, PairsCloseLevelsAtOnceAndTheNearestAfterTheWait) {
  Matchmaker mm({.closeLevels = 1, .widenAfter = 3});
  mm.add(1, 2, 0);  // level 2
  mm.add(2, 9, 0);  // level 9: nobody close
  mm.add(3, 6, 0);  // level 6
  mm.add(4, 3, 1);  // level 3: close to the first
  std::vector<Matchmaker::Pair> now = mm.pairs(1);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].first, 1u);
  EXPECT_EQ(now[0].second, 4u);
  EXPECT_EQ(now[0].level, 2) << "the lower level, which both have reached";
  EXPECT_TRUE(mm.pairs(2.9).empty());
  std::vector<Matchmaker::Pair> later = mm.pairs(3.1);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].first, 2u);
  EXPECT_EQ(later[0].second, 3u);
  EXPECT_EQ(later[0].level, 6);
  EXPECT_EQ(mm.size(), 0u);
}

TEST(Matchmaker, TheLongestWaitingIsServedFirstWithItsNearest) {
  Matchmaker mm({.closeLevels = 1, .widenAfter = 3});
  mm.add(1, 10, 0);
  mm.add(2, 4, 5);
  mm.add(3, 8, 5);
  mm.add(4, 1, 5);
  std::vector<Matchmaker::Pair> p = mm.pairs(5);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].first, 1u);
  EXPECT_EQ(p[0].second, 3u);
  EXPECT_TRUE(mm.contains(2) && mm.contains(4));
  mm.remove(2);
  EXPECT_TRUE(mm.pairs(100).empty()) << "one player left waits alone";
}

TEST(Matchmaker, TheNearestLevelComesFirstAndWithinItTheClosestRating) {
  Matchmaker mm({.closeLevels = 1, .widenAfter = 3});
  mm.add(1, 5, 0, 1500);
  mm.add(2, 6, 0, 1500);  // the same rating, a level away
  mm.add(3, 5, 0, 1900);  // the same level, waited longer, far in rating
  mm.add(4, 5, 0, 1480);
  std::vector<Matchmaker::Pair> p = mm.pairs(0);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].first, 1u);
  EXPECT_EQ(p[0].second, 4u);
  EXPECT_EQ(p[1].first, 2u);
  EXPECT_EQ(p[1].second, 3u);
}

}  // namespace
}  // namespace rd::server
