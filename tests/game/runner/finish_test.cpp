// The finish line: the multiplier pieces (positions, labels, gradient colours, one per physics
// step, another row on re-enable) and the finish platform (progress bar, "Player" only, the
// joystick runner stopped, the level completed once).
#include <gtest/gtest.h>

#include "game/duel/PlayerDisplay.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/LevelManager.h"
#include "game/runner/AnimatorDisplay.h"
#include "game/runner/FinishPlatform.h"
#include "game/runner/FinishSystem.h"
#include "game/runner/Joystick.h"
#include "platform/core/content.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/content_dir.h"
#include "tests/game/runner/runner_world.h"

namespace rd {
namespace {

using testing::RunnerWorld;

// Tests both halves of the finish against a live runtime. The row of pieces starts on an inactive
// object, so each test sets its options first, and activation then begins the building, which goes
// on frame by frame. The platform tests instead place a kinematic runner along z and read the bar,
// the running flag and the recorded analytics after each frame. Both fixtures are rebuilt for each
// test, so nothing carries over from one to the next.
struct FinishSystemTest : ::testing::Test {
  testing::ContentDir dir;
  // Declared after dir so that it is destroyed first: the world goes before the content directory
  // it was given.
  std::unique_ptr<RunnerWorld> w;
  FinishSystem* finish = nullptr;

  FinishSystemTest() {
    dir.write("templates/piece.json", R"({"objects": [{"name": "Piece",
      "components": [{"type": "MeshRenderer", "mesh": "box", "materials": [{"color": "#808080"}]}],
      "children": [{"name": "Sign", "children": [{"name": "Label", "components": [{"type": "UiText"}]}]}]}]})");
    w = std::make_unique<RunnerWorld>(true, Services{.contentRoot = dir.root});
    Object* row = w->rt.createObject("Row");
    // Made inactive before the component is added, so isSpawnOnEnable has nothing to act on until
    // a test activates the row.
    row->setActive(false);
    // An offset start shows that pieces are placed from the row's own position and not from the
    // world origin.
    row->setPosition({1, 0, 40});
    finish = row->add<FinishSystem>();
    finish->prefab = w->rt.content().loadTemplate("templates/piece.json");
    finish->isSpawnOnEnable = true;
    finish->spawnAmount = 4;
    finish->offset = {0, 0, 2};
    finish->rotation = {0, 30, 0};
    // Black to white makes the red channel equal to the point sampled: a piece coloured at 0.25
    // along the gradient reads red 0.25.
    finish->gradients = {Gradient({{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}})};
  }
  void steps(int n) {
    // A frame of 0.02 s stands for one physics step here, so n calls give the row n chances to add
    // a piece.
    for (int i = 0; i < n; ++i) w->rt.frame(0.02f);
  }
  // The index is not checked, so piece i must already have been built.
  Color colour(int i) { return finish->finishPiecesList[size_t(i)]->get<MeshRenderer>()->material().color(); }
};

TEST_F(FinishSystemTest, BuildsOnePiecePerStepSpacedLabelledAndColouredAlongTheGradient) {
  finish->object().setActive(true);
  EXPECT_EQ(finish->finishPiecesList.size(), 1u) << "the first piece at once";
  steps(1);
  EXPECT_EQ(finish->finishPiecesList.size(), 2u) << "then one each physics step";
  // Only two pieces are still due, so the two spare steps also show that building stops at
  // spawnAmount.
  steps(4);
  ASSERT_EQ(finish->finishPiecesList.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Object* piece = finish->finishPiecesList[size_t(i)].get();
    EXPECT_EQ(piece->parent(), &finish->object());
    // With an offset of 2 the pieces stand at z 40, 42, 44 and 46.
    EXPECT_NEAR(piece->position().z, 40 + 2 * i, 1e-4f);
    EXPECT_NEAR(piece->position().x, 1, 1e-4f);
    EXPECT_NEAR(piece->localEulerAngles().y, 30, 1e-3f);
    EXPECT_EQ(piece->getInChildren<UiText>()->text, std::to_string(i + 1) + "X");
    // With four pieces the red values are 0, 0.25, 0.5 and 0.75.
    EXPECT_NEAR(colour(i).r, 0.25f * i, 1e-4f) << "at i / n: the last never reaches the end";
  }
}

// The phases share one component and its list is never emptied: it holds 0 pieces, then 2, then 4,
// then 5, and the fixed indices below depend on that order.
TEST_F(FinishSystemTest, NoPiecesForZeroAmountTheTemplatesColourWithoutGradientsAndARowPerEnable) {
  finish->spawnAmount = 0;
  finish->object().setActive(true);
  steps(3);
  EXPECT_TRUE(finish->finishPiecesList.empty());

  finish->object().setActive(false);
  finish->spawnAmount = 2;
  finish->gradients.clear();
  // Red would read 1 where the template's #808080 reads about 0.502, so the check below shows that
  // materialColors does not colour the pieces even with no gradients set.
  finish->materialColors = {{1, 0, 0, 1}};
  finish->object().setActive(true);
  steps(3);
  ASSERT_EQ(finish->finishPiecesList.size(), 2u);
  EXPECT_NEAR(colour(1).r, 128 / 255.f, 1e-3f) << "the template's own colour";

  finish->object().setActive(false);
  finish->object().setActive(true);
  steps(3);
  EXPECT_EQ(finish->finishPiecesList.size(), 4u) << "a second row over the first";
  // Index 2 is the first piece of the second row, which starts again at the row's position and
  // does not continue at z 44.
  EXPECT_NEAR(finish->finishPiecesList[2]->position().z, 40, 1e-4f);

  // Built on request while spawnAmount is 0: coloured at the gradient's start, not with no number.
  finish->spawnAmount = 0;
  finish->gradients = {Gradient({{0, {0.2f, 0.4f, 0.6f, 1}}, {1, {1, 1, 1, 1}}})};
  // Four pieces are already listed, so the new one is at index 4, and it is there without a
  // further frame.
  finish->start(finish->Create(1));
  EXPECT_NEAR(colour(4).r, 0.2f, 1e-4f);
}

// A level with a HUD progress bar, a runner registered as the level's player and a platform at z 20.
struct FinishPlatformTest : ::testing::Test {
  // Must stay the first member: the initialisers below use w.rt, and members are initialised in
  // declaration order. For the same reason hud comes before bar.
  RunnerWorld w;
  LevelManager* levels = w.rt.createObject("LevelManager")->add<LevelManager>();
  CanvasManager* hud = w.rt.createObject("Canvas")->add<CanvasManager>();
  UiImage* bar = w.rt.createObject("Fill", &hud->object())->add<UiImage>();
  Object* platform = w.rt.createObject("Finish");

  FinishPlatformTest() {
    hud->levelSliderImage = bar;
    // A value that no test expects, so a bar that is never written cannot pass by luck.
    bar->fillAmount = 0.7f;
    w.runner->tag = "Player";
    w.runner->add<PlayerDisplay>();
    // Kinematic, so the runner stays where a test puts it and does not fall or get pushed.
    w.runner->add<RigidBody>()->setKinematic(true);
    w.runner->add<BoxCollider>();
    w.runner->setPosition({0, 0, -30});
    platform->setPosition({0, 0, 20});
    platform->add<BoxCollider>()->isTrigger = true;
    platform->add<FinishPlatform>();
    w.frame();
  }
  void at(float z) {
    w.runner->setPosition({0, 0, z});
    w.frame();
  }
};

TEST_F(FinishPlatformTest, ProgressFillsWithTheWayToThePlatformAndStaysFullPastIt) {
  at(0);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0);
  // Progress is counted from z 0, so 10 of 20 units give 0.5. Counted from the runner's start at
  // -30 it would be 40 of 50, or 0.8.
  at(10);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
  // Unclamped, this would be -3 / 20, or -0.15.
  at(-3);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0) << "held within 0 .. 1";
  at(20);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1);
  EXPECT_FALSE(w.game->isGameRunning) << "reached: the level is complete";
  at(30);
  w.frame();
  EXPECT_FLOAT_EQ(bar->fillAmount, 1) << "the platform is gone; the bar stays full";
  EXPECT_EQ(w.rt.find("Finish"), nullptr);
}

TEST_F(FinishPlatformTest, OnlyAPlayerCompletesAndAJoystickRunnerIsStopped) {
  Object* crate = w.rt.createObject("Crate");
  crate->add<RigidBody>()->setKinematic(true);
  crate->add<BoxCollider>();
  // The crate has the same kind of body and collider as the runner and stands right on the
  // platform, so the tag is what sets them apart.
  crate->setPosition({0, 0, 20});
  w.frame();
  w.frame();
  EXPECT_TRUE(w.game->isGameRunning) << "an untagged body changes nothing";
  EXPECT_NE(w.rt.find("Finish"), nullptr);

  auto* display = w.runner->add<AnimatorDisplay>();
  w.runner->add<Animator>();
  auto* joystick = w.runner->add<Joystick>();
  joystick->_animatorDisplay = display;
  // Sets the runner moving first, so that isIdle at the end has to come from reaching the finish.
  display->ForwardMovement(2);
  at(20);
  EXPECT_FALSE(w.game->isGameRunning);
  EXPECT_TRUE(display->isIdle) << "the joystick runner stands";
}

TEST_F(FinishPlatformTest, APlayerWithoutAJoystickStillCompletes) {
  at(20);
  EXPECT_FALSE(w.game->isGameRunning);
  // The cast is unchecked and relies on the runtime's analytics being a RecordingAnalytics when
  // the world is built without services.
  auto& events = static_cast<RecordingAnalytics&>(w.rt.analytics()).events;
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].status, ProgressStatus::Complete);
}

}  // namespace
}  // namespace rd
