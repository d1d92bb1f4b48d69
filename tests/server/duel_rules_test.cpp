// The server judges a level by the game's own content: the shipped first duel as the level file
// sets it, and a runner level, which has no duel.
#include "server/duel_rules.h"

#include <gtest/gtest.h>

namespace rd::server {
namespace {

TEST(DuelRules, ReadFromTheShippedLevels) {
  RuleBook book(RD_CONTENT_DIR);
  std::optional<DuelRules> first = book.forLevel(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->lowest, -2);
  EXPECT_EQ(first->highest, 2);
  EXPECT_FLOAT_EQ(first->minGreen, 75);
  EXPECT_FLOAT_EQ(first->maxGreen, 105);
  EXPECT_FLOAT_EQ(first->speedRate, 0.15f);
  EXPECT_GT(first->startSpeed, 0);
  EXPECT_FLOAT_EQ(first->swingSpeed(2), first->startSpeed + 0.3f);
  EXPECT_FLOAT_EQ(first->swingSpeed(-1), 0.75f);
  EXPECT_FALSE(book.forLevel(2)) << "the third level is a runner";
  EXPECT_FALSE(RuleBook("/nonexistent").forLevel(0));
}

}  // namespace
}  // namespace rd::server
