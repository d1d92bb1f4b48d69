// The ring: the impulse at its peg, the no-physics flight and its miss offset, a hit pinned on the
// first physics step inside the "Success" volume, a miss braked there, and the reset that releases
// the ring and starts its side's next turn.
#include "tests/game/duel/duel_world.h"

namespace rd::test {
namespace {

// DuelWorld is a base class, so it is fully built before the members below read its ring and peg.
struct RingTest : ::testing::Test, DuelWorld {
  RingDisplay* ring = playerSide.ring;
  Object* peg = playerSide.peg;
  RingTest() {
    begin();
    run(0.3f);  // the rings register with their sides
    // Set after the opening run, so the cases start with these values. The timings checked below
    // follow from them: a 0.5 s flight, and a release 1.5 s after the shot.
    ring->movementDuration = 0.2f;
    ring->resetDelay = 1;
    ring->moveDuration = 0.5f;
  }
  Vec3 velocity() const { return ring->_rigidBody->velocity(); }
  // Puts the ring at rest `back` units in front of its peg, along the throw.
  void placeBefore(float back) {
    // The throw runs towards +z, so subtracting from z puts the ring in front of the peg. Clearing
    // the velocity keeps the previous throw's motion out of the next one.
    ring->object().setPosition(peg->position() - Vec3{0, 0, back});
    ring->_rigidBody->setVelocity({});
    run(kStep);
  }
};

TEST_F(RingTest, PhysicsThrowIsAnImpulseAtThePerfectPosition) {
  for (bool playerRing : {true, false}) {
    SCOPED_TRACE(playerRing ? "player's ring" : "opponent's ring");
    RingDisplay* r = (playerRing ? playerSide : personSide).ring;
    Object* target = (playerRing ? playerSide : personSide).peg;
    // Momentum is distance times power, 2 x 3 = 6, so a mass of 2 leaves at speed 3. A mass other
    // than 1 tells an impulse apart from a velocity set directly.
    r->_rigidBody->mass = 2;
    // The other side's power is zero, so a ring that read the wrong field would not move.
    r->forcePower = playerRing ? 3 : 0;
    r->enemyForcePower = playerRing ? 0 : 3;
    r->object().setPosition(target->position() + Vec3{0, -2, 0});
    run(kStep);
    r->Shoot(false);
    Vec3 v = r->_rigidBody->velocity();
    EXPECT_NEAR(v.length() * 2, 6, 1e-3f) << "momentum of 2 units x 3";
    EXPECT_NEAR(v.normalized().y, 1, 1e-4f) << "pointing at the perfect position";
  }
}

TEST_F(RingTest, NoPhysicsMissLandsBesideThePerfectPositionAfterTheFlight) {
  ring->noPhysicsMode = true;
  for (float rate : {0.5f, 0.0f}) {
    SCOPED_TRACE(rate);
    ring->missTakeRate = rate;
    // Both start beyond the opposite end of the possible offsets, so the first throw replaces
    // them.
    float lowest = 1, highest = -1;
    for (int throwIndex = 0; throwIndex < 8; ++throwIndex) {
      placeBefore(1);
      ring->Shoot(false);
      run(0.48f);
      EXPECT_GT(distance(ring->object().position(), peg->position()), 0.02f) << "still on its way";
      run(0.04f);
      Vec3 off = ring->object().position() - peg->position();
      EXPECT_NEAR(off.y, 0, 1e-4f);
      EXPECT_NEAR(off.z, 0, 1e-4f);
      EXPECT_LE(std::fabs(off.x), rate + 1e-4f);
      lowest = std::min(lowest, off.x);
      highest = std::max(highest, off.x);
      EXPECT_FALSE(ring->pin) << "a miss is braked, never pinned";
      // With the 0.52 s already run this makes 1.52 s, just past the 1.5 s release, so each throw
      // starts with a free ring.
      run(1.0f);  // released again
    }
    if (rate > 0) {
      EXPECT_GT(highest - lowest, 0.1f) << "the offset is drawn for each throw";
    }
  }
  EXPECT_EQ(count("Pinn"), 0);
}

TEST_F(RingTest, HitIsPinnedOnItsFirstStepInsideTheVolume) {
  placeBefore(0.6f);
  ring->forcePower = 2.5f;  // 1.5 units a second: 0.03 a step
  ring->Shoot(true);
  // The ring's sphere (0.05) overlaps the volume (0.2 across) once its centre is within 0.15.
  float before = distance(ring->object().position(), peg->position());
  // The gap is taken before each step, so on exit it holds the distance one step before pinning.
  // At 0.03 a step that must lie between 0.15 and 0.18. The loop also ends if the ring passes the
  // peg unpinned.
  while (!ring->pin && before > 0) {
    before = peg->position().z - ring->object().position().z;
    run(kStep);
  }
  ASSERT_TRUE(ring->pin);
  EXPECT_GT(before, 0.15f) << "outside the volume one step before it was pinned";
  EXPECT_LE(before, 0.15f + 0.03f + 1e-4f);
  EXPECT_TRUE(ring->_rigidBody->isKinematic());
  EXPECT_EQ(ring->object().parent(), peg);
  run(0.3f);
  EXPECT_NEAR(ring->object().localPosition().length(), 0, 1e-4f) << "slid onto the peg's origin";
  ASSERT_EQ(count("Pinned Ring"), 1);
  // One "Pinn" beside one "Pinned Ring" shows that the count compares whole lines, not prefixes.
  EXPECT_EQ(count("Pinn"), 1);
  auto pinned = std::find(log.lines.begin(), log.lines.end(), "Pinned Ring");
  EXPECT_EQ(*(pinned + 1), "Pinn");
}

TEST_F(RingTest, MissIsBrakedByHalfAtEveryStepInsideTheVolume) {
  placeBefore(0.6f);
  ring->forcePower = 2.5f;
  ring->Shoot(false);
  std::vector<float> speeds;
  for (int i = 0; i < 40; ++i) {
    run(kStep);
    speeds.push_back(velocity().length());
  }
  int halvings = 0;
  // Counts falls such as 1.5 to 0.75 to 0.375. The lower limit on the earlier speed keeps the
  // ratio from dividing by almost nothing once the ring has stopped.
  for (size_t i = 1; i < speeds.size(); ++i)
    if (speeds[i - 1] > 1e-3f && std::fabs(speeds[i] / speeds[i - 1] - 0.5f) < 1e-3f) ++halvings;
  EXPECT_GE(halvings, 3);
  EXPECT_NEAR(speeds.front(), 1.5f, 1e-3f) << "full speed until the volume";
  EXPECT_FALSE(ring->pin);
  EXPECT_EQ(count("Pinn"), 0);
}

TEST_F(RingTest, ResetReleasesTheRingAndStartsTheSidesNextTurnAfterItsDelay) {
  for (bool playerRing : {true, false}) {
    SCOPED_TRACE(playerRing ? "player's ring" : "opponent's ring");
    RingDisplay* r = (playerRing ? playerSide : personSide).ring;
    r->resetDelay = 1;
    r->moveDuration = 0.5f;
    // The opponent's next turn is recognised by this flag becoming true, so it has to be false
    // beforehand.
    person->wait = false;  // no opponent turn running
    auto nextTurnBegan = [&] { return playerRing ? arena->barActived : person->wait; };
    r->Shoot(true);
    r->Pinned((playerRing ? playerSide : personSide).peg);
    // The release is due at 0.5 + 1 = 1.5 s; the checks at 1.46 s and 1.52 s bracket it.
    run(1.46f);
    EXPECT_TRUE(r->pin);
    EXPECT_FALSE(nextTurnBegan());
    run(0.06f);
    EXPECT_FALSE(r->pin);
    EXPECT_FALSE(r->successShot);
    EXPECT_EQ(r->object().parent(), nullptr);
    EXPECT_FALSE(r->_rigidBody->isKinematic());
    EXPECT_TRUE(nextTurnBegan());
  }
}

TEST_F(RingTest, FinalResetReleasesAtOnceAndStartsNoTurn) {
  ring->Pinned(peg);
  ring->handed = true;
  // The release is checked before any frame runs, so it must happen ahead of the routine's first
  // wait. The 2 s afterwards outlast the usual 1.5 s, enough for a wrongly started turn to arm the
  // bar.
  ring->start(ring->ResetMe(true));
  EXPECT_FALSE(ring->pin);
  EXPECT_FALSE(ring->handed);
  EXPECT_EQ(ring->object().parent(), nullptr);
  EXPECT_FALSE(ring->_rigidBody->isKinematic());
  run(2);
  EXPECT_FALSE(arena->barActived);
}

}  // namespace
}  // namespace rd::test
