// The glass track: moves one slot per success, the end of the track in the leader's colour and the
// take 1.5 s later, deferred moves retried 0.25 s after the glass is free, nothing after the end,
// and the presentation without the glass moving (the HUD's marker instead).
#include "game/flow/CanvasManager.h"
#include "tests/game/duel/duel_world.h"

namespace rd::test {
namespace {

// Seconds from the start of a move with the glass shown jumping until the glass is free again.
constexpr float kMoveSeconds = 1.35f;

struct GlassTest : ::testing::Test, DuelWorld {
  GlassTest() {
    begin();
    run(0.3f);
    for (DuelSide* s : {&playerSide, &personSide}) s->rig->_area = arena;
  }
  void move(bool byPlayer) { arena->GlassMovement(byPlayer, (byPlayer ? playerSide : personSide).rig); }
  GlassPositioner* slot(int index) { return slots[size_t(index + 3)]; }
  // How far a slot's marker colour is from c.
  float colourOff(int index, Color c) {
    Color m = slot(index)->myRenderer->material().color();
    return std::fabs(m.r - c.r) + std::fabs(m.g - c.g) + std::fabs(m.b - c.b) + std::fabs(m.a - c.a);
  }
};

TEST_F(GlassTest, PlayerRunsOffTheTrackAndIsSentForTheGlass) {
  for (int expected = 1; expected <= 3; ++expected) {
    move(true);
    EXPECT_TRUE(glass->moving);
    run(kMoveSeconds + 0.04f);
    EXPECT_EQ(glass->myPositionIndex, expected);
    EXPECT_FALSE(glass->moving);
    EXPECT_NEAR(distance(glass->object().position(), slot(expected)->object().position()), 0, 1e-4f);
  }
  move(true);  // index 4: no slot
  run(0.2f);
  EXPECT_EQ(count("Pos List7"), 0);
  run(0.1f);
  EXPECT_EQ(count("Pos List7"), 1);
  EXPECT_EQ(count("Pos Zero"), 6);
  run(1.14f);
  EXPECT_FALSE(playerSide.rig->takedGlass);
  run(0.1f);  // 1.54 s after the move began
  EXPECT_TRUE(playerSide.rig->takedGlass) << "the last thrower reaches for the glass";
  EXPECT_FALSE(personSide.rig->takedGlass);
  EXPECT_EQ(glass->myPositionIndex, 4);
  EXPECT_TRUE(glass->moving) << "the track has ended for good";
  EXPECT_NEAR(distance(glass->object().position(), slot(0)->object().position()), 0, 1e-4f);
  for (int i : {-3, -1, 2, 3}) {
    EXPECT_LT(colourOff(i, player->myColor), 1e-4f) << i;
    EXPECT_NEAR(distance(slot(i)->object().position(), slot(0)->object().position()), 0, 1e-4f) << i;
  }
  EXPECT_NEAR(slot(0)->object().localScale().x, 0, 1e-5f);
  EXPECT_EQ(glass->posList.size(), 7u);
}

TEST_F(GlassTest, OpponentEndsAtMinusFourInItsColour) {
  for (int i = 0; i < 4; ++i) {
    move(false);
    run(kMoveSeconds + 0.04f);
  }
  EXPECT_EQ(glass->myPositionIndex, -4);
  run(0.3f);
  EXPECT_TRUE(personSide.rig->takedGlass);
  EXPECT_FALSE(playerSide.rig->takedGlass);
  EXPECT_LT(colourOff(1, person->myColor), 1e-4f);
}

TEST_F(GlassTest, AlternatingSuccessesLeaveTheNetScore) {
  for (bool byPlayer : {true, false, true}) {
    move(byPlayer);
    run(kMoveSeconds + 0.04f);
  }
  EXPECT_EQ(glass->myPositionIndex, 1);
}

TEST_F(GlassTest, MoveWhileMovingIsAppliedAQuarterSecondAfterTheGlassIsFree) {
  move(true);
  run(0.5f);
  move(false);  // deferred through the opponent's rig
  EXPECT_EQ(glass->myPositionIndex, 1);
  EXPECT_TRUE(personSide.rig->waitGlass);
  run(kMoveSeconds - 0.5f + 0.2f);
  EXPECT_EQ(glass->myPositionIndex, 1);
  EXPECT_GT(count("WA\xEF\xBF\xBDT NEXT "), 10) << "logged at every physics step while the glass moves";
  run(0.1f);
  EXPECT_EQ(glass->myPositionIndex, 0) << "applied 0.25 s after the running move ended";
  EXPECT_FALSE(personSide.rig->waitGlass);
}

TEST_F(GlassTest, NothingChangesOnTheTrackAfterItsEnd) {
  for (int i = 0; i < 4; ++i) {
    move(true);
    run(kMoveSeconds + 0.04f);
  }
  ASSERT_EQ(glass->myPositionIndex, 4);
  move(false);
  move(true);
  run(3);
  EXPECT_EQ(glass->myPositionIndex, 4);
  EXPECT_EQ(count("Pos List7"), 1);
}

TEST_F(GlassTest, TwoRetriesWaitingTheSecondIsDropped) {
  move(true);
  run(0.3f);
  move(false);  // the opponent's retry, pending first
  run(0.1f);
  move(true);  // the player's retry
  run(kMoveSeconds + 0.25f);
  EXPECT_EQ(glass->myPositionIndex, 0) << "the opponent's retry moved the glass";
  run(3);
  EXPECT_EQ(glass->myPositionIndex, 0) << "the player's retry found the glass busy again and was dropped";
  EXPECT_FALSE(playerSide.rig->waitGlass);
  EXPECT_FALSE(personSide.rig->waitGlass);
}

// Without the glass shown moving: the glass stays put, the slot markers are hidden, the HUD's marker
// starts at the glass's slot and slides to the UI slot of each index (and stays put for an index the
// HUD has no slot for).
TEST(GlassHudTest, WithoutGlassModeTheHudMarkerShowsTheScore) {
  DuelWorld w;
  w.levels->glassMode = false;
  CanvasManager* hud = w.make("Canvas")->add<CanvasManager>();
  hud->collectImage = w.make("CollectImage", &hud->object());
  for (int i = -2; i <= 2; ++i) {  // no UI slot for 3 or -3
    Object* s = w.make("UiSlot" + std::to_string(i), &hud->object());
    s->setPosition({100.0f * float(i), 50, 0});
    s->add<GlassPositioner>()->myPositionIndex = i;
    hud->glassPosListForUi.push_back(s->get<GlassPositioner>());
  }
  hud->collectImage->setPosition({999, 50, 0});  // where the last level's duel left it
  w.begin();
  w.run(0.3f);
  w.playerSide.rig->_area = w.arena;
  EXPECT_FALSE(w.slots[1]->myRenderer->enabled());
  EXPECT_EQ(hud->collectImage->position().x, 0) << "a new level's marker starts at its glass's slot";
  Vec3 start = w.glass->object().position();
  for (float x : {100.0f, 200.0f, 200.0f}) {
    w.arena->GlassMovement(true, w.playerSide.rig);
    w.run(0.32f);
    EXPECT_TRUE(w.glass->moving);
    w.run(0.06f);
    EXPECT_FALSE(w.glass->moving) << "a move without the jump takes 0.35 s";
    w.run(0.8f);
    EXPECT_NEAR(hud->collectImage->position().x, x, 1e-3f);
    EXPECT_EQ(distance(w.glass->object().position(), start), 0);
  }
  w.arena->GlassMovement(true, w.playerSide.rig);  // the end of the track
  w.run(1);
  EXPECT_NEAR(distance(w.glass->object().position(), w.slots[3]->object().position()), 0, 1e-4f)
      << "the glass still travels to the zero slot";
}

}  // namespace
}  // namespace rd::test
