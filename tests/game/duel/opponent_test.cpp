// The computer opponent: the success test in fifths, one turn of its loop from the reach for the
// ring to the throw and what follows a hit and a miss, and no turn once it has lost.
#include "tests/game/duel/duel_world.h"

namespace rd::test {
namespace {

TEST(OpponentTest, SuccessRateCountsInFifthsStrictlyAboveFourMinusTheRate) {
  struct Case {
    int rate;
    std::vector<int> hittingRolls;
  } cases[] = {{0, {}}, {3, {2, 3, 4}}, {5, {0, 1, 2, 3, 4}}, {-1, {}}, {7, {0, 1, 2, 3, 4}}};
  for (const Case& c : cases) {
    std::vector<int> hits;
    for (int roll = 0; roll < 5; ++roll)
      if (opponentThrowHits(roll, c.rate)) hits.push_back(roll);
    EXPECT_EQ(hits, c.hittingRolls) << "rate " << c.rate;
  }
}

TEST(OpponentTest, OneTurnThrowsAndMovesTheGlassOnlyOnAHit) {
  for (int rate : {5, 0}) {
    SCOPED_TRACE(rate);
    DuelWorld w;
    w.person->succcessRate = rate;
    w.begin();
    w.run(0.3f);
    AnimatorController* rig = w.personSide.rig;
    rig->_area = w.arena;
    w.run(1);
    EXPECT_FALSE(rig->takeRing) << "no turn before the game runs";
    w.startGame();
    float reach = 0;
    for (; !rig->takeRing && reach < 2; reach += kStep) w.run(kStep);
    EXPECT_GE(reach, 1.0f);
    EXPECT_LE(reach, 1.24f) << "1 s after the first poll that sees the game running";
    rig->takeRing = false;  // what the hand does when it closes on the ring
    w.personSide.ring->handed = true;
    w.run(0.76f);  // noticed at a 0.2 s poll, then 0.5 s
    EXPECT_EQ(w.count("Shoot"), 1);
    w.run(1.4f);
    EXPECT_EQ(w.glass->myPositionIndex, rate > 0 ? -1 : 0);
    EXPECT_EQ(w.count("Shoot"), 1);
    if (rate > 0) continue;
    w.run(1.2f);  // the hand back in 0.5 s, then the next turn's 1 s
    EXPECT_TRUE(rig->takeRing) << "after a miss the next turn reaches for the ring again";
  }
}

TEST(OpponentTest, ASadOpponentStartsNoFurtherTurn) {
  DuelWorld w;
  w.begin();
  w.run(0.3f);
  w.startGame();
  w.personSide.rig->sad = true;
  w.person->wait = false;
  w.person->start(w.person->AIMovement());
  w.run(3);
  EXPECT_FALSE(w.personSide.rig->takeRing);
  EXPECT_EQ(w.count("Shoot"), 0);
}

}  // namespace
}  // namespace rd::test
