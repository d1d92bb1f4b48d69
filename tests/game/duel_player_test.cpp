// The player shooter: the green band's edges, taps that only log, the bar-closed development keys.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/characters/AnimatorController.h"
#include "game/characters/FaceDisplay.h"
#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/physics.h"

namespace rd {
namespace {

// Drives throws through a small duel built in code, without a scene file. The fixture links the
// level manager, arena, bar, ring and player, runs one frame and arms by hand, so a case begins
// with a ring ready to throw. The case then starts the shot routine directly, taps or presses a
// key, and steps time until the throw is over. Results are read from the ring's flags, the log,
// and the haptics and face that mark a miss.
constexpr float kStep = 0.02f;  // a frame of this length runs exactly one physics step

// A running duel with the player's ring in hand and the bar armed; band 80..100.
struct Duel {
  // The runtime keeps pointers to the log and the haptics, so both are declared before it and
  // outlive it.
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
    // Linked after the first frame, so nothing that runs in that frame can replace these
    // references.
    player->myRing = ring;
    player->_area = area;
    arm();
  }
  // Also needed between two throws of one case: the long reset delay keeps the ring from coming
  // back by itself.
  void arm() {
    ring->handed = true;
    player->shooting = true;
    bar->working = true;
  }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest count: 0.8 / 0.02 gives 40 steps even if the float quotient
    // lands just under 40.
    for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) rt.frame(kStep);
  }
  void tap() {
    // Press and release are both queued before the one frame, so the game sees a whole tap within
    // it.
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
  // Exactly one impact is required, so this can tell only the first miss of a case; a hit adds no
  // impact.
  bool missed() const { return haptics.impacts.size() == 1 && character->get<FaceDisplay>()->painted; }
};

TEST(PlayerShooter, GreenBandIncludesBothEdgesOfTheAbsoluteAngle) {
  struct Case {
    float angle;
    bool hits;
  } cases[] = {{-80, true},    {-100, true},  {-79.9f, false}, {-100.1f, false},
               {-85, true},    {85, true},    {0, false},      {std::nanf(""), false}};
  // The sign is dropped before the test against 80..100: -80 and 85 hit, while -100.1 is just
  // outside. NaN fails every comparison and so must count as a miss.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Duel duel;
    duel.player->start(duel.player->ShootStarter(true, c.angle));
    EXPECT_FALSE(duel.player->shooting) << "cleared at once";
    duel.run(0.8f);  // the shooting pose takes 0.75 s
    EXPECT_FALSE(duel.ring->handed) << "thrown";
    EXPECT_EQ(duel.ring->successShot, c.hits);
    EXPECT_EQ(duel.missed(), !c.hits) << "a miss shakes the bar and turns the face angry";
  }
}

TEST(PlayerShooter, TapBeforeTheRingIsInHandOnlyLogs) {
  Duel duel;
  duel.ring->handed = false;
  duel.tap();
  EXPECT_EQ(duel.lines(), std::vector<std::string>{"Mouse 0"});
  EXPECT_TRUE(duel.player->shooting);

  duel.ring->handed = true;
  duel.tap();
  // The log is never cleared, so the first "Mouse 0" is still the line left by the tap that did
  // nothing.
  EXPECT_EQ(duel.lines(), (std::vector<std::string>{"Mouse 0", "Mouse 0", "Shoot", "IK TARGETShootPos"}));
  EXPECT_FALSE(duel.bar->working) << "the tap froze the stick";
}

TEST(PlayerShooter, TapWhileSadDoesNothing) {
  Duel duel;
  duel.rig->sad = true;
  duel.tap();
  // Not even "Mouse 0" appears, unlike a tap without the ring in hand.
  EXPECT_TRUE(duel.lines().empty());
}

TEST(PlayerShooter, BarClosedKeysThrowAndTapsOnlyLog) {
  Duel duel(true);
  duel.tap();
  EXPECT_EQ(duel.lines(), std::vector<std::string>{"Mouse 0"});

  duel.key(Key::Num1);
  duel.run(0.8f);
  EXPECT_TRUE(duel.ring->successShot) << "key 1 throws at 95, inside the band";
  EXPECT_FALSE(duel.missed());

  duel.arm();
  duel.key(Key::Num2);
  duel.run(0.8f);
  // Arming leaves successShot as the first throw set it, so false here shows that the second throw
  // wrote its own result.
  EXPECT_FALSE(duel.ring->successShot) << "key 2 throws at 0";
  EXPECT_TRUE(duel.missed());
}

}  // namespace
}  // namespace rd
