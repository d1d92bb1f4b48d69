// The character rig: dropped move requests, marker move timing, the ring chase and its doubled
// offset, the sad reaction stopping only the rig's own routines, key S.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/characters/FaceDisplay.h"
#include "game/duel/AnimatorController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/animation/animation.h"
#include "platform/core/runtime.h"

namespace rd {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.02f;  // a frame of this length runs exactly one physics step

// A behaviour of another object, to own routines that are not the rig's own.
struct Owner : Behaviour {};

struct Character {
  Object* root;
  AnimatorController* rig;
  Object* positioner;
  Object* marker(const char* name) { return root->findChild(name); }
};

// The log is declared before the runtime that is given its address, so it is built first and
// destroyed last.
struct RigTest : ::testing::Test {
  RecordingLog log;
  Runtime rt{Services{.log = &log}};

  RigTest() {
    rt.createObject("Game")->add<GameManager>()->gameSpeed = 1;
    rt.createObject("Levels")->add<LevelManager>();
  }

  // Builds a rig whose positioner serves as both the moved object and the first target, with the
  // markers as children of the root. Tests must run a frame before relying on the markers being
  // detached.
  Character makeCharacter(const std::string& name, Vec3 at) {
    Object* root = rt.createObject(name);
    root->setPosition(at);
    root->add<Animator>();
    root->add<FaceDisplay>();
    auto* rig = root->add<AnimatorController>();
    Object* positioner = rt.createObject(name + "Positioner", root);
    positioner->setLocalPosition({0.3f, 1, 0.2f});
    rig->ikPositioner = positioner;
    rig->ikTarget = positioner;
    rig->ikWeight = 1;
    rig->shootPos = rt.createObject("ShootPos", root);
    rig->finalPos = rt.createObject("FinalPos", root);
    rig->firstShootPos = rt.createObject("FirstShootPos", root);
    rig->handWaitPos = rt.createObject("HandWaitPos", root);
    // The character's name is part of this marker's name, so the "IK TARGET" lines of two
    // characters can be told apart in the log.
    rig->handFacePos = rt.createObject(name + "HandFace", root);
    rig->shootPos->setLocalPosition({0.2f, 1.6f, 0.4f});
    rig->shootPos->setLocalEulerAngles({0, 40, 0});
    rig->handFacePos->setLocalPosition({0.1f, 1.7f, 0.2f});
    return {root, rig, positioner};
  }

  // Rounds to the nearest whole frame, so a quotient that lands just under an integer does not
  // lose one: 0.2 s at 1/60 s gives 12 frames.
  void run(float seconds, float dt = kFrame) {
    for (int i = 0, n = int(seconds / dt + 0.5f); i < n; ++i) rt.frame(dt);
  }
  std::vector<std::string> linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : log.lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

// The log is read before another frame runs, so the accepted request writes its line inside
// start() itself. The parent checked a second later shows that the dropped request did not take
// effect afterwards either.
TEST_F(RigTest, SecondMoveRequestOfAFrameIsDroppedWithoutALogLine) {
  Character c = makeCharacter("P", {});
  run(kFrame);
  c.rig->start(c.rig->IKPosController(c.rig->shootPos, false, false, 0.5f, 0));
  c.rig->start(c.rig->IKPosController(c.rig->finalPos, false, false, 0.5f, 0));
  EXPECT_EQ(linesStartingWith("IK TARGET"), std::vector<std::string>{"IK TARGETShootPos"});
  run(1);
  EXPECT_EQ(c.positioner->parent(), c.rig->shootPos.get());
  EXPECT_FALSE(c.rig->ikMoving);
}

TEST_F(RigTest, MarkerMoveWaitsDetachedThenLandsOnTheMarkerWhenTheFlagClears) {
  Character c = makeCharacter("P", {});
  run(kFrame);  // the first frame detaches the markers
  const std::vector<Ref<Object>>& level = instanceOf<LevelManager>(rt)->objectList;
  for (Object* o : {c.rig->shootPos.get(), c.rig->handWaitPos.get(), c.positioner})
    EXPECT_NE(std::find(level.begin(), level.end(), Ref<Object>(o)), level.end())
        << o->name << " goes with the level";
  EXPECT_EQ(c.rig->shootPos->parent(), nullptr);
  const Vec3 start = c.positioner->position();
  // Half a second of movement after a 0.25 s delay, so the flag should clear at about 0.75 s. The
  // 0.2 s run that follows stops while the delay still lasts.
  c.rig->start(c.rig->IKPosController(c.rig->shootPos, false, false, 0.5f, 0.25f));
  run(0.2f);
  EXPECT_EQ(c.positioner->parent(), nullptr) << "detached during the transition delay";
  EXPECT_LT(distance(c.positioner->position(), start), 1e-5f);

  // Zero means not cleared yet. If the flag never clears, the loop gives up at 1 s and the zero
  // fails the check below.
  float clearedAt = 0;
  for (float t = 0.2f; t < 1.0f && !clearedAt; t += kFrame) {
    rt.frame(kFrame);
    if (!c.rig->ikMoving) clearedAt = t + kFrame;
  }
  EXPECT_NEAR(clearedAt, 0.75f, 2.5f * kFrame);
  EXPECT_LT(distance(c.positioner->position(), c.rig->shootPos->position()), 1e-4f);
  EXPECT_LT(angleBetween(c.positioner->rotation(), c.rig->shootPos->rotation()), 0.1f);
}

TEST_F(RigTest, RingChaseClosesTwoPercentPerStepAndTheHandGoalCountsTheOffsetTwice) {
  Character c = makeCharacter("P", {});
  c.rig->player = true;  // the right hand
  Object* ring = rt.createObject("Ring");
  ring->setPosition({1, 0.9f, 0.5f});
  const Vec3 offset{0, 0.05f, 0};
  c.rig->ringOffset = offset;
  c.rig->ikOffset = offset;  // as the side's TakeRing sets it
  c.rig->takeRing = true;
  run(kStep, kStep);
  c.rig->start(c.rig->IKPosController(ring, false, true, 0, 0));
  run(kStep, kStep);  // the chase begins after its zero delay

  const Vec3 aim = ring->position() + offset;
  float before = distance(c.positioner->position(), aim);
  // One chase step has already run, so dividing by 0.98 recovers the distance before it. With the
  // 49 steps below that makes 50, and 1 - 0.98^50 is about 0.636.
  const float initial = before / 0.98f;
  for (int i = 0; i < 49; ++i) {
    rt.frame(kStep);
    float now = distance(c.positioner->position(), aim);
    EXPECT_NEAR(now / before, 0.98f, 1e-4f);
    before = now;
  }
  EXPECT_NEAR(1 - before / initial, 0.636f, 0.005f) << "about 64 % in one second of 50 steps";

  Animator& animator = *c.root->get<Animator>();
  // The positioner already heads for the ring plus the offset, and this pass adds ikOffset again.
  // Once the chase has closed in, the hand goal is 0.1 above the ring, not 0.05.
  c.rig->onIKPass(animator);
  EXPECT_LT(distance(animator.handGoal(IkHand::Right).position, c.positioner->position() + offset), 1e-5f);

  c.rig->takeRing = false;
  rt.frame(kStep);
  EXPECT_FALSE(c.rig->ikMoving);
  const Vec3 stopped = c.positioner->position();
  run(0.2f, kStep);
  EXPECT_EQ(c.positioner->position(), stopped) << "the chase ended at its next step";
}

// What counts is which behaviour started a routine, not whose method it is: both routines below
// come from the rig's methods, but only the first is started on the rig.
TEST_F(RigTest, SadMovementStopsOnlyTheRoutinesTheRigRunsItself) {
  Character c = makeCharacter("P", {});
  auto* glass = rt.createObject("Glass")->add<GlassDisplay>();
  auto* area = rt.createObject("Arena")->add<GameAreaDisplay>();
  area->_glass = glass;
  // A glass that stays in motion keeps AgainGlass waiting and logging for the whole test.
  glass->moving = true;
  c.rig->_area = area;
  auto* other = rt.createObject("Shooter")->add<Owner>();
  run(kStep, kStep);

  c.rig->start(c.rig->AgainGlass(true, {}));                                  // the rig's own
  RoutineRef outer = other->start(c.rig->GoShootPos(false, false, 0.5f, 0));  // another's
  run(0.1f, kStep);
  // At least one wait line must exist by now, or the unchanged count checked later would prove
  // nothing.
  ASSERT_GT(linesStartingWith("WA\xEF\xBF\xBDT NEXT ").size(), 0u);

  c.rig->SadMovement();
  const size_t waits = linesStartingWith("WA\xEF\xBF\xBDT NEXT ").size();
  EXPECT_TRUE(c.rig->sad);
  EXPECT_TRUE(c.root->get<FaceDisplay>()->stopEyes) << "the confused face plays";
  // The outer routine must survive the call itself; only then does its finishing within the next
  // 0.3 s show that it carried on by itself. The reference may be empty once a routine is done,
  // hence the two-part test below.
  ASSERT_TRUE(outer && !outer->finished());
  run(0.3f, kStep);
  EXPECT_EQ(linesStartingWith("WA\xEF\xBF\xBDT NEXT ").size(), waits) << "the rig's own retry was stopped";
  EXPECT_TRUE(!outer || outer->finished()) << "the shooter's sequence went on as if its move had finished";
  run(1, kStep);
  EXPECT_EQ(c.positioner->parent(), c.rig->handFacePos.get()) << "the hand went to the face";
  EXPECT_EQ(c.rig->ikOffset, (Vec3{}));
  EXPECT_EQ(c.rig->ikRotWeight, 1);
}

// The rig's own arena is left unset, so the retry can only find the glass through the level
// manager. The glass is held in motion for 0.1 s, then released, and the next 0.4 s leave time for
// the retry to notice and move it to slot 1.
TEST_F(RigTest, RetryWithoutAnArenaOfItsOwnMovesTheLevelsGlass) {
  Character c = makeCharacter("P", {});
  auto* glass = rt.createObject("Glass")->add<GlassDisplay>();
  auto* area = rt.createObject("Arena")->add<GameAreaDisplay>();
  area->_glass = glass;
  glass->moving = true;
  auto* owner = rt.createObject("Glass owner")->add<Owner>();
  run(kStep, kStep);
  instanceOf<LevelManager>(rt)->_area = area;  // the rig's own _area stays empty, as after a key throw

  owner->start(c.rig->AgainGlass(true, {}));
  run(0.1f, kStep);
  glass->moving = false;
  run(0.4f, kStep);
  EXPECT_EQ(glass->myPositionIndex, 1) << "the deferred move was made";
  EXPECT_FALSE(c.rig->waitGlass);
}

TEST_F(RigTest, KeySMakesBothCharactersSad) {
  Character a = makeCharacter("Player", {0, 0, -1});
  Character b = makeCharacter("Opponent", {0, 0, 1});
  run(kFrame);
  rt.input().keyDown(Key::S);
  run(kFrame);
  for (Character* c : {&a, &b}) EXPECT_TRUE(c->rig->sad) << c->root->name;
  auto moves = linesStartingWith("IK TARGET");
  // Sorted so that the test does not depend on which character handles the key first.
  std::sort(moves.begin(), moves.end());
  EXPECT_EQ(moves, (std::vector<std::string>{"IK TARGETOpponentHandFace", "IK TARGETPlayerHandFace"}));
}

}  // namespace
}  // namespace rd
