// The obstacle spawner (ordered and random modes, reveal by distance, shown from the start) and
// the obstacle that makes the runner stumble unless the runner's animator state clears it.
#include <gtest/gtest.h>

#include "game/duel/PlayerDisplay.h"
#include "game/runner/ObstacleDisplay.h"
#include "game/runner/RunnerMotion.h"
#include "game/runner/RunnerObstacle.h"
#include "platform/animation/animation.h"
#include "platform/core/content.h"
#include "platform/physics/physics.h"
#include "tests/content_dir.h"
#include "tests/game/runner/runner_world.h"

namespace rd {
namespace {

using testing::RunnerWorld;

// Three obstacle templates named A, B and C, and a spawner ten units ahead with `positions` spawn
// points; the runner (with a PlayerDisplay) at the origin.
struct SpawnerTest : ::testing::Test {
  // Declared before the world so that it is destroyed after it, as the world reads its content
  // from here.
  testing::ContentDir dir;
  std::unique_ptr<RunnerWorld> w;
  ObstacleDisplay* spawner = nullptr;
  Object* positions = nullptr;

  // Each test calls this first, as the world, spawner and positions are null until then. It runs
  // no frame, so a test can still change the scene before the spawner fills its positions.
  void build(int count, bool random, bool direct, float detect, bool withPlayer = true) {
    for (const char* n : {"A", "B", "C"})
      dir.write(std::string("templates/") + n + ".json",
                std::string(R"({"objects": [{"name": ")") + n + "\"}]}");
    w = std::make_unique<RunnerWorld>(true, Services{.contentRoot = dir.root});
    Object* player = w->rt.createObject("Player");
    Object* section = w->rt.createObject("Section");
    section->setPosition({0, 0, 10});
    positions = w->rt.createObject("Spawns", section);
    for (int i = 0; i < count; ++i) {
      Object* p = w->rt.createObject("P" + std::to_string(i), positions);
      // Position i stands at (i, 0, i) under its parent, turned by 90 degrees so that an
      // obstacle's heading can be told from an unturned one.
      p->setLocalPosition({float(i), 0, float(i)});
      p->setLocalEulerAngles({0, 90, 0});
    }
    spawner = section->add<ObstacleDisplay>();
    // Without this the Player object still exists, but the spawner has no player to measure from.
    if (withPlayer) spawner->_playerDisplay = player->add<PlayerDisplay>();
    spawner->spawnPositions = positions;
    // The list order A, B, C is the order in which ordered mode hands the templates out.
    for (const char* n : {"A", "B", "C"})
      spawner->spawnObjectPrefabList.push_back(
          w->rt.content().loadTemplate(std::string("templates/") + n + ".json"));
    spawner->randomSpawn = random;
    spawner->directOpenObject = direct;
    spawner->spawnDetectDistance = detect;
  }
  // The object made by build, which is separate from w->runner.
  Object* player() { return w->rt.find("Player"); }
  // Gives one character per position: the initial of its first child, or "-" when it has none.
  // Later children do not show.
  std::string names() const {
    std::string s;
    for (Object* p : positions->children()) s += p->childCount() ? p->child(0)->name.substr(0, 1) : "-";
    return s;
  }
  bool anyShown() const {
    // An empty reference is skipped, and the object's own active flag is what counts.
    for (const Ref<Object>& o : spawner->obstacleObjectList)
      if (o && o->activeSelf()) return true;
    return false;
  }
};

TEST_F(SpawnerTest, OrderedModeFillsOnePositionPerTemplateAndHidesThem) {
  // The player is 10 from the spawner and the distance is 3, so nothing may be revealed in this
  // frame.
  build(5, false, false, 3);
  w->frame();
  EXPECT_EQ(names(), "ABC--");
  ASSERT_EQ(spawner->obstacleObjectList.size(), 3u);
  Object* b = spawner->obstacleObjectList[1].get();
  EXPECT_EQ(b->parent(), positions->child(1));
  EXPECT_EQ(b->localPosition(), (Vec3{0, 0, 0}));
  EXPECT_NEAR(b->eulerAngles().y, 90, 1e-3f) << "turned as its spawn position";
  EXPECT_FALSE(anyShown()) << "hidden until the player comes near";
}

TEST_F(SpawnerTest, RandomModeSkipsPositionsThatAlreadyHoldSomething) {
  // Nothing can be strictly nearer than 0, so the obstacles seen below are shown by
  // directOpenObject and not by distance.
  build(3, true, true, 0);
  // Must come before the first frame, in which the spawner looks for free positions.
  w->rt.createObject("Crate", positions->child(1));
  w->frame();
  std::string n = names();
  EXPECT_NE(n[0], '-');
  EXPECT_EQ(n[1], 'C') << "the crate stays alone";
  EXPECT_NE(n[2], '-');
  // The letters show first children only, so it is this count that proves nothing was added beside
  // the crate.
  EXPECT_EQ(spawner->obstacleObjectList.size(), 2u);
  EXPECT_TRUE(anyShown()) << "shown from the start";
}

TEST_F(SpawnerTest, RevealsEveryObstacleOnceThePlayerIsStrictlyWithinTheDistance) {
  build(3, false, false, 6);
  w->frame();
  player()->setPosition({0, 0, 4});  // exactly 6 from the spawner
  w->frame();
  EXPECT_FALSE(anyShown());
  EXPECT_FALSE(spawner->allObjectOpen);
  // The spawner is at z 10, so the gap shrinks from exactly 6 to 5.99, just inside the limit.
  player()->setPosition({0, 0, 4.01f});
  w->frame();
  EXPECT_TRUE(spawner->allObjectOpen);
  // The distance is measured to the spawner, not to each obstacle: the one at P2 is still more
  // than 6 away and opens with the rest.
  for (const Ref<Object>& o : spawner->obstacleObjectList) EXPECT_TRUE(o->activeSelf());
  player()->setPosition({0, 0, -50});
  w->frame();
  EXPECT_TRUE(anyShown()) << "never hidden again";
}

TEST_F(SpawnerTest, NoPlayerNoReveal) {
  // A distance of 100 easily covers the 10 between them, so the missing PlayerDisplay is the one
  // thing that keeps the obstacles hidden.
  build(3, false, false, 100, false);
  for (int i = 0; i < 5; ++i) w->frame();
  EXPECT_FALSE(anyShown());
}

// The cases pair the state that clears the obstacle with the state the runner is in. Equal names
// pass, different names stumble, and an empty passState lets no state through.
TEST(RunnerObstacle, ATouchStumblesTheRunnerUnlessItIsInTheClearingStateAndNeverEndsTheLevel) {
  struct Case {
    const char* passState;
    const char* runnerState;
    bool stumbles;
  } cases[] = {{"Jump", "Jump", false}, {"Jump", "Run", true}, {"Slide", "Slide", false}, {"", "Jump", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.passState) + " / " + c.runnerState);
    RunnerWorld w;
    Object* obstacle = w.rt.createObject("Obstacle");
    // Half a unit up and ahead of the runner's origin, near enough for the two colliders to meet
    // within the five frames.
    obstacle->setPosition({0, 0.5f, 0.5f});
    obstacle->add<BoxCollider>()->isTrigger = true;
    obstacle->add<RunnerObstacle>()->passState = c.passState;
    w.runner->tag = "Player";
    w.runner->add<RigidBody>()->setKinematic(true);
    w.runner->add<BoxCollider>();
    auto* animator = w.runner->add<Animator>();
    // A lone state without transitions keeps the runner in it for the whole case.
    animator->graph.states = {{c.runnerState, nullptr, 1, {}}};
    auto* motion = w.runner->add<RunnerMotion>();
    for (int i = 0; i < 5; ++i) w.frame();
    // Checked in the stumbling cases too: a touch may hold the runner up but must leave the game
    // running.
    EXPECT_TRUE(w.game->isGameRunning);
    EXPECT_EQ(motion->stumbled, c.stumbles);
  }
}

TEST(RunnerObstacle, OnlyThePlayerTagCounts) {
  RunnerWorld w;
  Object* obstacle = w.rt.createObject("Obstacle");
  obstacle->add<BoxCollider>()->isTrigger = true;
  obstacle->add<RunnerObstacle>();
  w.runner->add<RigidBody>()->setKinematic(true);
  w.runner->add<BoxCollider>();
  for (int i = 0; i < 5; ++i) w.frame();
  EXPECT_TRUE(w.game->isGameRunning);
}

}  // namespace
}  // namespace rd
