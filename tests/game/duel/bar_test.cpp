// The timing bar: the swing speed for the glass's slot and its log line, one restart at a time,
// the angle a tap reads, and the closing that completes a won level 2.5 s later.
#include "tests/game/duel/duel_world.h"
#include "tests/game/duel/fake_match.h"

namespace rd::test {
namespace {

struct BarTest : ::testing::Test, DuelWorld {
  Animator* swing() { return stick->get<Animator>(); }
  BarTest() {
    swing()->speed = 1;
    begin();
    run(0.3f);                      // the rings register with their sides
    bar->object().setActive(true);  // its set-up runs on its first frame, as at the first arming
    run(kStep);
  }
};

TEST_F(BarTest, SwingSpeedFollowsTheGlassSlotAndIsLogged) {
  struct Case {
    int index;
    float startSpeed, speedRate, expected;
    const char* text;
  } cases[] = {
      {2, 1, 0.25f, 1.5f, "AN\xEF\xBF\xBDMATOR SPEED1.5"},
      {0, 1.2f, 0.25f, 1.2f, "AN\xEF\xBF\xBDMATOR SPEED1.2"},
      {3, 1, 0.1f, 1.3f, "AN\xEF\xBF\xBDMATOR SPEED1.3"},  // seven significant digits at most
      {-1, 2, 0.5f, 0.75f, "AN\xEF\xBF\xBDMATOR SPEED0.75"},
      {-3, 1, 0.25f, 0.75f, "AN\xEF\xBF\xBDMATOR SPEED0.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    glass->myPositionIndex = c.index;
    bar->startSpeed = c.startSpeed;
    bar->speedRate = c.speedRate;
    bar->working = false;
    player->start(bar->AgainPlay());
    run(0.98f);
    EXPECT_FALSE(bar->working);
    run(0.04f);
    EXPECT_FLOAT_EQ(swing()->speed, c.expected);
    EXPECT_TRUE(bar->working);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), c.text);
  }
}

TEST_F(BarTest, SetUpReadsTheConfiguredSpeedAndRegistersTheBar) {
  EXPECT_FLOAT_EQ(bar->startSpeed, 1);
  EXPECT_EQ(bar->_player.get(), player);
  EXPECT_EQ(bar->_area.get(), arena) << "copied from the player, whose ring set it";
  EXPECT_NE(std::find(levels->objectList.begin(), levels->objectList.end(), Ref<Object>(&bar->object())),
            levels->objectList.end());
}

TEST_F(BarTest, RestartRequestedTwiceWithinASecondRunsOnce) {
  glass->myPositionIndex = 1;
  player->start(bar->AgainPlay());
  run(0.5f);
  player->start(bar->AgainPlay());
  run(1.5f);
  EXPECT_EQ(count("AN\xEF\xBF\xBDMATOR SPEED1.25"), 1);
  EXPECT_FALSE(bar->calledRoutine);
}

TEST_F(BarTest, TurnAngleFreezesTheStickAndReadsLocalXMinus360) {
  for (auto [x, expected] : {std::pair{0.0f, -360.0f}, {275.0f, -85.0f}}) {
    stick->setLocalEulerAngles({x, 0, 0});
    bar->working = true;
    swing()->speed = 1;
    EXPECT_NEAR(bar->TurnAngle(), expected, 1e-3f);
    EXPECT_EQ(swing()->speed, 0);
    EXPECT_FALSE(bar->working);
  }
}

TEST_F(BarTest, AgainstAMatchTheSwingStaysAtTheSpeedItArmedWith) {
  auto* match = rt.createObject("Match")->add<FakeMatch>();
  match->bar = bar;
  run(kStep);
  ASSERT_EQ(RemoteMatch::judging(rt), match);
  glass->myPositionIndex = 2;  // the glass shown here is ahead of where the match reckons it
  for (bool arenaFirst : {true, false}) {
    SCOPED_TRACE(arenaFirst ? "the arena opens the bar first" : "the next swing opens it");
    match->armings = 0;
    bar->working = false;
    if (arenaFirst) bar->arm();
    player->start(bar->AgainPlay());
    run(1.1f);
    EXPECT_EQ(match->armings, 1);
    EXPECT_FLOAT_EQ(swing()->speed, 0.8f);
  }
}

TEST_F(BarTest, MissShakesTheBarWithALightHaptic) {
  auto& haptics = dynamic_cast<RecordingHaptics&>(*rt.hapticsSwitch().out);
  bar->barShakeStrength = 0.05f;
  Vec3 at = bar->object().localPosition();
  bar->ShakeMe();
  ASSERT_EQ(haptics.impacts.size(), 1u);
  EXPECT_EQ(haptics.impacts[0], HapticStrength::Light);
  run(0.3f);
  EXPECT_GT(distance(bar->object().localPosition(), at), 1e-4f);
  run(0.8f);
  EXPECT_NEAR(distance(bar->object().localPosition(), at), 0, 1e-5f) << "back where it was";
}

TEST(BarClosingTest, ShrinksTheBarAndCompletesOnlyAWonLevel) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    DuelWorld w;
    w.begin();
    w.startGame();
    w.bar->object().setActive(true);
    w.run(kStep);
    w.glass->start(w.bar->Closed(won));
    w.run(0.28f);
    EXPECT_NEAR(w.bar->object().localScale().x, 0, 1e-5f);
    w.run(2.16f);
    EXPECT_TRUE(w.bar->object().activeSelf());
    EXPECT_EQ(w.eventCount(ProgressStatus::Complete), 0);
    w.run(0.1f);  // 2.5 s after the call, give or take the frame that sees the shrink done
    EXPECT_FALSE(w.bar->object().activeSelf());
    EXPECT_EQ(w.eventCount(ProgressStatus::Complete), won ? 1 : 0);
  }
}

}  // namespace
}  // namespace rd::test
