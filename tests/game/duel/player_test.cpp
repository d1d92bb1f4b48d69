// The player shooter: the green band's edges, taps that only log, the bar-closed development keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>

#include "game/characters/FaceDisplay.h"
#include "game/duel/AnimatorController.h"
#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/NeedleSwing.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "tests/game/duel/fake_match.h"
#include "tests/run_program.h"

namespace rd {
namespace {

constexpr float kStep = 0.02f;  // a frame of this length runs exactly one physics step

// A running duel with the player's ring in hand and the bar armed; band 80..100.
struct Duel {
  // Declared before the runtime, which is given their addresses: members are built in this order
  // and destroyed in reverse, so both recorders outlive it.
  RecordingLog log;
  RecordingHaptics haptics;
  Runtime rt{Services{.log = &log, .haptics = &haptics}};
  LevelManager* levels = rt.createObject("Levels")->add<LevelManager>();
  Object* arena = rt.createObject("Arena");
  GameAreaDisplay* area = arena->add<GameAreaDisplay>();
  BarController* bar = rt.createObject("Bar", arena)->add<BarController>();
  RingDisplay* ring = nullptr;
  Object* character = rt.createObject("Player");
  AnimatorController* rig = nullptr;
  PlayerDisplay* player = nullptr;

  explicit Duel(bool barClose = false) {
    auto* game = rt.createObject("Game")->add<GameManager>();
    game->gameSpeed = 1;
    game->isGameRunning = true;
    levels->barClose = barClose;
    area->bar = bar;
    area->setEnabled(false);  // no arming routine: each case arms by hand
    Object* ringObject = rt.createObject("PlayerRing", arena);
    ringObject->add<RigidBody>()->useGravity = false;
    ring = ringObject->add<RingDisplay>();
    ring->playerRing = true;
    ring->resetDelay = 100;  // the ring stays out: one throw per case

    character->add<FaceDisplay>();
    rig = character->add<AnimatorController>();
    rig->ikPositioner = rt.createObject("Positioner", character);
    rig->shootPos = rt.createObject("ShootPos", character);
    rig->handWaitPos = rt.createObject("HandWaitPos", character);
    player = character->add<PlayerDisplay>();
    player->minGreenAngle = 80;
    player->maxGreenAngle = 100;
    rt.frame(kStep);
    player->myRing = ring;
    player->_area = area;
    arm();
  }
  // A stick on the bar that swings like the shipped one, from the start of its clip.
  Animator* swingingStick() {
    Object* stick = rt.createObject("Stick", &bar->object());
    auto* swing = stick->add<Animator>();
    swing->graph.states = {{"Swing", findClip("stick_swing"), 1, {}}};
    bar->myStick = stick;
    bar->_animator = swing;
    return swing;
  }
  void arm() {
    ring->handed = true;
    player->shooting = true;
    bar->working = true;
  }
  void run(float seconds) {
    for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) rt.frame(kStep);
  }
  void tap() {
    rt.input().pointerDown({100, 100});
    rt.input().pointerUp({100, 100});
    rt.frame(kStep);
  }
  void key(Key k) {
    rt.input().keyDown(k);
    rt.frame(kStep);
  }
  // The lines logged since the set-up, without the level manager's own.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const std::string& l : log.lines)
      if (l.find("Level List") == std::string::npos) out.push_back(l);
    return out;
  }
  bool missed() const { return haptics.impacts.size() == 1 && character->get<FaceDisplay>()->painted; }
};

TEST(PlayerShooter, GreenBandIncludesBothEdgesOfTheAbsoluteAngle) {
  // The sign is dropped before comparing, so -85 and 85 both hit in the band 80..100, while -79.9
  // and -100.1 fall just outside. NaN fails every ordered comparison and has to come out as a
  // miss.
  struct Case {
    float angle;
    bool hits;
  } cases[] = {{-80, true}, {-100, true}, {-79.9f, false}, {-100.1f, false},
               {-85, true}, {85, true},   {0, false},      {std::nanf(""), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Duel duel;
    // Starting the routine runs it up to its first wait, which is why the flag can be checked
    // before any frame has passed.
    duel.player->start(duel.player->ShootStarter(true, c.angle));
    EXPECT_FALSE(duel.player->shooting) << "cleared at once";
    duel.run(0.8f);  // the shooting pose takes 0.75 s
    EXPECT_FALSE(duel.ring->handed) << "thrown";
    EXPECT_EQ(duel.ring->successShot, c.hits);
    EXPECT_EQ(duel.missed(), !c.hits) << "a miss shakes the bar and turns the face angry";
  }
}

// Against a match the ring lands as its verdict says; a verdict that never comes (a stalled
// network) is a miss here, since a hit would wait for a glass move only the match can make.
TEST(PlayerShooter, AgainstAMatchTheVerdictDecidesAndNoneInTimeIsAMiss) {
  struct Case {
    const char* what;
    std::optional<bool> answer;
    bool hits;
  } cases[] = {{"a hit", true, true}, {"a miss", false, false}, {"no verdict", std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Duel duel;
    auto* match = duel.rt.createObject("Match")->add<FakeMatch>();
    match->answer = c.answer;
    duel.rt.frame(kStep);
    ASSERT_EQ(RemoteMatch::judging(duel.rt), match);
    duel.player->start(duel.player->ShootStarter(true, -90));  // in the band by the bar's reading
    // The shooting pose, then the wait for a verdict (2 s at most), until the ring leaves the hand.
    for (int f = 0; f < 200 && duel.ring->handed; ++f) duel.rt.frame(kStep);
    duel.run(0.04f);
    EXPECT_EQ(match->taps, 1);
    EXPECT_FALSE(duel.ring->handed) << "thrown";
    EXPECT_EQ(duel.ring->successShot, c.hits);
    EXPECT_EQ(duel.missed(), !c.hits);
  }
}

TEST(PlayerShooter, TapBeforeTheRingIsInHandOnlyLogs) {
  Duel duel;
  // The other two conditions stay armed, so the missing ring alone holds back the throw. The early
  // tap must leave the shooting flag set, or the second tap could not throw in the same turn.
  duel.ring->handed = false;
  duel.tap();
  EXPECT_EQ(duel.lines(), std::vector<std::string>{"Mouse 0"});
  EXPECT_TRUE(duel.player->shooting);

  duel.ring->handed = true;
  duel.tap();
  EXPECT_EQ(duel.lines(), (std::vector<std::string>{"Mouse 0", "Mouse 0", "Shoot", "IK TARGETShootPos"}));
  EXPECT_FALSE(duel.bar->working) << "the tap froze the stick";
}

TEST(PlayerShooter, TapWhileSadDoesNothing) {
  Duel duel;
  // Everything else is armed, and even the tap's own log line is absent: sadness stops the input
  // before it is logged, unlike a tap made without the ring.
  duel.rig->sad = true;
  duel.tap();
  EXPECT_TRUE(duel.lines().empty());
}

TEST(PlayerShooter, BarClosedKeysThrowAndTapsOnlyLog) {
  Duel duel(true);
  duel.tap();
  EXPECT_EQ(duel.lines(), std::vector<std::string>{"Mouse 0"});

  // No new arming is needed here, because the tap above left the ring in hand and the shooting
  // flag set.
  duel.key(Key::Num1);
  duel.run(0.8f);
  EXPECT_TRUE(duel.ring->successShot) << "key 1 throws at 95, inside the band";
  EXPECT_FALSE(duel.missed());

  // The first throw used up the arming. The hit comes before the miss so that the duel's single
  // impact belongs to the second throw.
  duel.arm();
  duel.key(Key::Num2);
  duel.run(0.8f);
  EXPECT_FALSE(duel.ring->successShot) << "key 2 throws at 0";
  EXPECT_TRUE(duel.missed());
}

// A tap is judged where the needle stood when the finger landed, not where the frame that handles it
// last drew it: 0.45 s into the swing the needle reads 83, inside 80..100, while at 10 fps the
// frame before showed it at 76.
TEST(PlayerShooter, OneTouchTimeGivesOneVerdictAtAnyFrameRate) {
  constexpr float kTouch = 0.45f;  // seconds of swing at speed 1
  for (int fps : {10, 30, 60}) {
    SCOPED_TRACE(fps);
    Duel duel;
    Animator* swing = duel.swingingStick();
    const float dt = 1.0f / float(fps);
    duel.rt.frame(dt);  // the stick's first pose
    const double touch = duel.rt.time().time + (kTouch - swing->stateTime());
    while (duel.rt.time().time + dt <= touch) duel.rt.frame(dt);
    const float lead = float(touch - duel.rt.time().time);
    duel.rt.input().pointerDown({100, 100}, lead);
    duel.rt.input().pointerUp({100, 100});
    duel.rt.frame(dt);
    EXPECT_FALSE(duel.bar->working) << "the tap was taken";
    EXPECT_NEAR(duel.bar->myStick->localEulerAngles().x - 360, needleAngle(kTouch, 1), 0.01f)
        << "the needle stops where it was judged";
    duel.run(0.8f);
    EXPECT_FALSE(duel.ring->handed) << "thrown";
    EXPECT_TRUE(duel.ring->successShot);
    EXPECT_FALSE(duel.missed());
  }
}

// The shipped game, headless, from an input script: take, tap in the band, hit pinned, release,
// take again, re-armed.
TEST(PlayerShooter, OneFullCycleInTheFirstLevel) {
  rd::testing::ProgramRun run =
      rd::testing::runRingduel("--headless --scene scenes/game.json --seconds 16 --log-times --input " +
                               std::string(RD_FIXTURES_DIR) + "/input/player_cycle.txt");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string& out = run.out;

  struct Line {
    double at;
    std::string text;
  };
  std::vector<Line> lines;
  // Splits a stamped line such as "[ 3.52] Mouse 0" into the time 3.52 and the text "Mouse 0".
  // Output without a stamp does not match and is dropped.
  const std::regex stamped(R"(\[ *([0-9.]+)\] (.*))");
  std::smatch m;
  for (size_t from = 0, to; (to = out.find('\n', from)) != std::string::npos; from = to + 1) {
    std::string l = out.substr(from, to - from);
    if (std::regex_match(l, m, stamped)) lines.push_back({std::stod(m[1]), m[2]});
  }
  // Returns the time of the first line that starts with the text and is strictly later than the
  // given time, or -1 if there is none. Matching is by prefix, so "Pinn" also finds "Pinned Ring".
  // A -1 fails the "greater than" checks below, so a missing event cannot pass as an early one.
  auto first = [&](const std::string& text, double after) {
    for (const Line& l : lines)
      if (l.at > after && l.text.rfind(text, 0) == 0) return l.at;
    return -1.0;
  };
  const double take = first("IK TARGETPlayerRing", 0);
  auto tapLine = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.text == "Mouse 0"; });
  // A line must follow the tap, because the next checks read the entry after it.
  ASSERT_TRUE(take > 0 && tapLine + 1 < lines.end()) << out;
  const double tap = tapLine->at;
  EXPECT_GT(tap, take);
  EXPECT_EQ(tapLine[1].text, "Shoot") << "the tap throws at once";
  // Exact equality works on these doubles because both are parsed from printed stamps, and equal
  // text gives equal values.
  EXPECT_EQ(tapLine[1].at, tap);
  EXPECT_EQ(first("haptic: light", 0), -1) << "the tap was inside the band: no miss shake\n" << out;
  const double pinned = first("Pinn", tap);
  EXPECT_GT(pinned, tap + 0.75) << "after the shooting pose";
  EXPECT_LT(pinned, tap + 1.5) << out;
  // Searching from the tap skips the first reach, which logs the same text before it.
  const double retake = first("IK TARGETPlayerRing", tap);
  EXPECT_GT(retake, pinned) << "the hand reaches for the released ring\n" << out;
  EXPECT_GT(first("AN\xEF\xBF\xBDMATOR SPEED", retake), retake) << "the bar is re-armed\n" << out;
}

}  // namespace
}  // namespace rd
