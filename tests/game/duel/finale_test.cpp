// The glass finale: the throw's timeline after the winner has taken the glass (T), the level
// completed through the bar's closing for the player and failed at the throw for the opponent, and
// the development throw on key G, which plays once.
#include "tests/game/duel/duel_world.h"

namespace rd::test {
namespace {

struct FinaleTest : ::testing::Test, DuelWorld {
  FinaleTest() {
    begin();
    run(0.3f);
    startGame();
    bar->object().setActive(true);
    run(kStep);
  }
  // What AnimatorController::TakeGlass does once the hand has closed on the glass.
  void takeGlass(DuelSide& winner, bool byPlayer) {
    glass->object().setParent(winner.rig->glassReference.get());
    winner.rig->start(glass->SendWater(byPlayer));
  }
  bool waterThrown() const { return glass->waterVfx->activeSelf() && !glass->waterVfx->parent(); }
};

TEST_F(FinaleTest, PlayersThrowCompletesTheLevelThroughTheBar) {
  takeGlass(playerSide, true);
  Object* positioner = playerSide.rig->ikPositioner.get();
  Vec3 handAt = positioner->position();
  playerSide.rig->finalPos->setPosition(handAt + Vec3{0, 0.5f, 0});
  run(0.18f);
  EXPECT_EQ(positioner->position(), handAt) << "the hand starts for the throwing pose at T + 0.2";
  run(0.36f);  // T + 0.54
  EXPECT_EQ(glass->myWater->localScale().x, 1);
  run(0.08f);  // T + 0.62
  EXPECT_NEAR(distance(positioner->position(), playerSide.rig->finalPos->position()), 0, 1e-4f);
  EXPECT_LT(glass->myWater->localScale().x, 1) << "the water shrinks from T + 0.55";
  EXPECT_FALSE(waterThrown());
  EXPECT_FALSE(personSide.rig->sad);
  run(0.12f);  // T + 0.74
  EXPECT_TRUE(waterThrown()) << "the splash is left behind at T + 0.7";
  EXPECT_TRUE(personSide.rig->sad);
  EXPECT_FALSE(playerSide.rig->sad);
  EXPECT_EQ(playerSide.rig->finalPos->parent(), playerSide.rig->handWaitPos.get())
      << "the winner's after-throw pose";
  EXPECT_EQ(eventCount(ProgressStatus::Fail), 0);
  run(0.26f);  // T + 1.0
  EXPECT_NEAR(bar->object().localScale().x, 0, 1e-5f) << "the bar has shrunk by T + 0.95";
  run(0.64f);  // T + 1.64
  EXPECT_NE(glass->object().parent(), nullptr);
  run(0.1f);  // T + 1.74
  EXPECT_EQ(glass->object().parent(), nullptr) << "the glass drops at T + 1.7";
  EXPECT_FALSE(glass->_rb->isKinematic());
  EXPECT_FALSE(glass->object().get<BoxCollider>()->enabled());
  run(1.36f);  // T + 3.1
  EXPECT_EQ(eventCount(ProgressStatus::Complete), 0);
  EXPECT_TRUE(bar->object().activeSelf());
  run(0.16f);  // T + 3.26
  EXPECT_EQ(eventCount(ProgressStatus::Complete), 1) << "completed at T + 3.2";
  EXPECT_FALSE(bar->object().activeSelf());
}

TEST_F(FinaleTest, OpponentsThrowFailsTheLevelAtOnce) {
  takeGlass(personSide, false);
  run(0.66f);
  EXPECT_EQ(eventCount(ProgressStatus::Fail), 0);
  run(0.08f);  // T + 0.74
  EXPECT_EQ(eventCount(ProgressStatus::Fail), 1) << "failed at the throw itself";
  EXPECT_TRUE(playerSide.rig->sad);
  EXPECT_FALSE(personSide.rig->sad);
  EXPECT_EQ(personSide.rig->finalPos->parent(), personSide.rig->handWaitPos.get());
  run(2.6f);
  EXPECT_FALSE(bar->object().activeSelf()) << "the bar closes all the same";
  EXPECT_EQ(eventCount(ProgressStatus::Complete), 0);
}

TEST_F(FinaleTest, KeyGPlaysThePlayersThrowOnce) {
  rt.input().keyDown(Key::G);
  run(kStep);
  EXPECT_EQ(glass->object().parent(), testGlassPos);
  run(0.4f);
  EXPECT_TRUE(waterThrown());
  EXPECT_TRUE(personSide.rig->sad);
  run(1.2f);
  EXPECT_EQ(glass->object().parent(), nullptr) << "dropped";
  rt.input().keyDown(Key::G);  // the water is gone: nothing more
  run(2);
  EXPECT_EQ(glass->object().parent(), nullptr);
  EXPECT_EQ(eventCount(ProgressStatus::Complete), 1);
}

}  // namespace
}  // namespace rd::test
