// The arena's arming of the timing bar: the first arming's pop-in and timing from the start, a
// second arming dropped while one runs, and the later armings waiting for the hand and the ring.
#include "tests/game/duel/duel_world.h"

namespace rd::test {
namespace {

struct ArenaTest : ::testing::Test, DuelWorld {
  Object& barObject() { return bar->object(); }
};

TEST_F(ArenaTest, FirstArmingPopsTheBarInOnItsMountAndArmsIt) {
  barObject().setPosition({5, 5, 5});
  begin();
  run(3.0f);
  startGame();
  // The set-up polls every 0.2 s: the arming begins at the first poll after the start.
  float waited = 0;
  while (!arena->barActived && waited < 1) {
    run(kStep);
    waited += kStep;
  }
  EXPECT_LE(waited, 0.2f + kStep);
  run(0.96f);
  EXPECT_FALSE(player->wait) << "the first arming waits 1 s before the hand reaches for the ring";
  run(0.06f);
  EXPECT_TRUE(player->wait);
  run(0.44f);
  EXPECT_FALSE(barObject().activeSelf());
  EXPECT_FALSE(player->shooting);
  run(0.06f);  // shown 1.5 s after the arming began, 3 units above its mount, from nothing
  ASSERT_TRUE(barObject().activeSelf());
  EXPECT_TRUE(player->shooting);
  EXPECT_TRUE(person->shooting);
  EXPECT_NEAR(barObject().position().y, mount->position().y + 3, 0.2f) << "dropping at 3 units a second";
  EXPECT_LT(barObject().localScale().x, 0.01f);
  run(0.92f);
  EXPECT_FALSE(bar->working);
  run(0.06f);  // armed after a further 1 s
  EXPECT_TRUE(bar->working);
  EXPECT_FALSE(arena->barActived);
  EXPECT_EQ(barObject().parent(), mount);
  EXPECT_NEAR(distance(barObject().position(), mount->position()), 0, 1e-4f);
  EXPECT_NEAR(barObject().localScale().x, 0.2f, 1e-5f) << "grown back to its configured scale";
  EXPECT_NEAR(arena->barStartScale.x, 0.2f, 1e-6f);
}

TEST_F(ArenaTest, ASecondArmingWhileOneRunsEndsAtOnce) {
  begin();
  startGame();
  run(0.3f);
  ASSERT_TRUE(arena->barActived);
  RoutineRef second = arena->Behaviour::start(arena->CallBar());
  EXPECT_TRUE(!second || second->finished());
  run(3.0f);
  EXPECT_TRUE(bar->working);
  EXPECT_FALSE(arena->barActived);
}

// Later armings: the hand must be free (0.2 s polls), then the ring at rest (0.1 s polls).
TEST(ArenaLaterArmingTest, WaitsForTheHandThenForTheRingToRest) {
  struct Case {
    const char* name;
    float handFreeAt, ringRestsAt;  // seconds after the arming starts
    float reachFrom, reachBy;       // when the hand may start for the ring
  } cases[] = {
      {"ring rolling", 0, 0.5f, 0.5f, 0.62f},
      {"hand busy", 0.5f, 0, 0.5f, 0.72f},
      {"hand first, then the ring", 0.5f, 0.9f, 0.9f, 1.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DuelWorld w;
    w.begin();
    w.arena->start = true;
    RigidBody* ring = w.playerSide.ring->_rigidBody.get();
    w.run(0.3f);  // the ring has registered with its side
    ring->setVelocity({0.3f, 0, 0});
    w.player->wait = true;
    w.arena->Behaviour::start(w.arena->CallBar());
    float t = 0;
    bool reached = false;
    for (; t < 2.0f && !reached; t += kStep) {
      if (t >= c.handFreeAt && t < c.handFreeAt + kStep) w.player->wait = false;
      if (t >= c.ringRestsAt && t < c.ringRestsAt + kStep) ring->setVelocity({0.1f, 0, 0});
      w.run(kStep);
      reached = w.player->wait && t >= c.handFreeAt;
    }
    EXPECT_GE(t, c.reachFrom);
    EXPECT_LE(t, c.reachBy);
    w.run(0.98f);
    EXPECT_FALSE(w.bar->working);
    w.run(0.06f);
    EXPECT_TRUE(w.bar->working) << "armed 1 s after the hand starts for the ring";
    EXPECT_TRUE(w.player->shooting);
  }
}

}  // namespace
}  // namespace rd::test
