// The hand trigger: the ring is seated once, a second seating only logs; the glass is taken only
// once the hand is armed, at the next step when it already rests inside, and the trigger goes off.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/duel/AnimatorController.h"
#include "game/duel/HandTrigger.h"
#include "game/duel/RingDisplay.h"
#include "platform/physics/physics.h"

namespace rd {
namespace {

constexpr float kStep = 0.02f;  // a frame of this length runs exactly one physics step

// The trigger sphere has radius 0.1 and each thing made here 0.05, so the two overlap when their
// centres are less than 0.15 apart. The positions in the tests are chosen against that reach.
struct HandTest : ::testing::Test {
  RecordingLog log;
  Runtime rt{Services{.log = &log}};
  Object* character = rt.createObject("Character");
  AnimatorController* rig = character->add<AnimatorController>();
  Object* hand = rt.createObject("Hand", character);
  HandTrigger* trigger = nullptr;

  HandTest() {
    hand->setPosition({0, 1, 0});
    auto* volume = hand->add<SphereCollider>();
    volume->isTrigger = true;
    volume->radius = 0.1f;
    trigger = hand->add<HandTrigger>();
    rig->ringHandPos = rt.createObject("RingHandPos", hand);
    rig->glassReference = rt.createObject("GlassReference", hand);
    rig->firstShootPos = rt.createObject("FirstShootPos", character);
    rig->ikPositioner = rt.createObject("Positioner", character);
  }
  Object* makeThing(const char* name, const char* tag, Vec3 at) {
    Object* o = rt.createObject(name);
    o->tag = tag;
    o->setPosition(at);
    // Without gravity a thing stays where the test puts it, however many frames run before the
    // check.
    o->add<RigidBody>()->useGravity = false;
    o->add<SphereCollider>()->radius = 0.05f;
    return o;
  }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest frame count, so a quotient that lands just under a whole
    // number loses no step: 0.1 s gives 5 frames.
    for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) rt.frame(kStep);
  }
  long count(const std::string& line) const { return std::count(log.lines.begin(), log.lines.end(), line); }
};

TEST_F(HandTest, RingIsSeatedOnceAndASecondSeatingOnlyLogs) {
  Object* ring = makeThing("Ring", "Ring", {0, 1, 0});
  auto* display = ring->add<RingDisplay>();
  display->movementDuration = 0.1f;
  run(0.1f);
  EXPECT_EQ(count("Trigged"), 0) << "a ring entering while the hand is not reaching is ignored";

  // Two units above the hand is well out of reach; the frames run here let the overlap end, so
  // that the next placement is a new entry.
  ring->setPosition({0, 3, 0});
  run(0.1f);
  rig->takeRing = true;
  rig->myRing = display;
  // 0.05 from the hand's centre, inside the 0.15 reach.
  ring->setPosition({0, 1.05f, 0});
  run(kStep);
  EXPECT_EQ(count("Trigged"), 1);
  EXPECT_EQ(count("Pinned Ring"), 1);
  EXPECT_FALSE(rig->takeRing);
  EXPECT_EQ(ring->parent(), rig->ringHandPos.get());

  // The seating routine is started directly, because takeRing is already false by now.
  trigger->start(rig->RingTriggedForTake());  // a second contact's seating
  // One second far outlasts the 0.1 s movementDuration, so a repeated lift would have shown up in
  // the log.
  run(1);
  EXPECT_EQ(count("Trigged"), 2);
  EXPECT_EQ(count("Pinned Ring"), 1) << "nothing else happens";
  EXPECT_EQ(count("IK TARGETFirstShootPos"), 1) << "one lift to the first shooting pose";
  EXPECT_TRUE(display->handed);
}

TEST_F(HandTest, GlassRestingInsideIsTakenAtTheNextStepOnceArmed) {
  Object* glass = makeThing("Glass", "Glass", {0, 1, 0.05f});
  Object* ring = makeThing("Ring", "Ring", {0, 3, 0});
  run(0.2f);
  EXPECT_EQ(glass->parent(), nullptr) << "not taken before the hand is armed";

  // The glass has not moved since it was placed, so this flag is the only change before the take.
  rig->takeGlassForFinal = true;
  run(kStep);
  EXPECT_EQ(glass->parent(), rig->glassReference.get());
  EXPECT_FALSE(hand->activeSelf()) << "the trigger switches off after taking the glass";
  EXPECT_EQ(rig->lookAtTarget, rig->finalPos);

  rig->takeRing = true;
  ring->setPosition(hand->position());
  run(0.1f);
  EXPECT_EQ(count("Trigged"), 0) << "nothing is taken any more in this level";
}

}  // namespace
}  // namespace rd
