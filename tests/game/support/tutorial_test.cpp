// The tutorial: steps taken in child order and remembered across launches, the hand that mirrors the
// finger, and the steps as the game opens and completes them.
//
// Index of this file:
//   [SECTION] TutorialManager
//   [SECTION] TapHandTest
//   [SECTION] DragTutorial
//   [SECTION] TutorialInGame
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/PersonDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/support/DragTutorial.h"
#include "game/support/TapTutorail.h"
#include "game/support/TutorialManager.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {
namespace {

// Drives the tutorial at three depths: TutorialManager over bare panels, TapTutorail's two hand
// images under simulated pointer input, and whole steps opened and completed by DragTutorial and
// by the shipped game scene. Progress passes between launches only through the TutorialStep entry
// of a PrefStore, so a relaunch is a second Runtime on the same store. No test waits on real time:
// input is queued, Runtime::frame advances by a fixed sixtieth of a second, and the outcome is
// read from the panels' own active flags and from the store.
constexpr float kFrame = 1.0f / 60.0f;

// A launch of the game: a tutorial manager over three (or n) hidden step panels, on the given store.
struct Launch {
  Runtime rt;
  TutorialManager* tm = nullptr;
  std::vector<Object*> panels;

  // The holder is switched off while it is being filled and on again only once tutorialSteps is
  // set, so the manager starts with its parent of steps already in place.
  explicit Launch(PrefStore& store, int steps = 3) : rt(Services{.prefs = &store}) {
    Object* holder = rt.createObject("Tutorial");
    holder->setActive(false);
    for (int i = 0; i < steps; ++i) {
      panels.push_back(rt.createObject("Step" + std::to_string(i), holder));
      // Each panel gets its own flag cleared, because shown() reads activeSelf: a panel then
      // counts as shown only if something opened it, whatever the holder's state.
      panels.back()->setActive(false);
    }
    tm = holder->add<TutorialManager>();
    tm->tutorialSteps = holder;
    holder->setActive(true);
  }
  std::vector<bool> shown() const {
    std::vector<bool> out;
    for (Object* p : panels) out.push_back(p->activeSelf());
    return out;
  }
};

// [SECTION] TutorialManager
TEST(TutorialManager, StepsGoInChildOrderAndTheCountSurvivesARelaunch) {
  MemoryPrefStore store;
  {
    Launch first(store);
    EXPECT_EQ(first.tm->totalTutorialStep, 3);
    EXPECT_EQ(first.tm->tutorialStepList.size(), 3u);
    first.tm->OpenTutorialAction();
    EXPECT_EQ(first.shown(), (std::vector<bool>{true, false, false}));
    // Completing raises the count but hides no panel, which is why the next opening leaves two
    // panels visible.
    first.tm->ComplateTutorialAction();
    EXPECT_EQ(store.getInt("TutorialStep"), 1) << "stored at once";
    first.tm->OpenTutorialAction();
    EXPECT_EQ(first.shown(), (std::vector<bool>{true, true, false})) << "the earlier panel is left as it is";
  }
  // The first Runtime is gone by now, so the 1 found here can only have come from the store.
  Launch again(store);
  EXPECT_EQ(again.tm->currentTutorialStep, 1);
  again.tm->OpenTutorialAction();
  EXPECT_EQ(again.shown(), (std::vector<bool>{false, true, false}));
  // Starting at 1, three completions give 2, 3 and 4, while the panels' indices end at 2.
  for (int i = 0; i < 3; ++i) again.tm->ComplateTutorialAction();
  EXPECT_EQ(store.getInt("TutorialStep"), 4) << "the count goes past the last step";
  again.tm->OpenTutorialAction();
  EXPECT_EQ(again.shown(), (std::vector<bool>{false, true, false})) << "past the last step nothing opens";
}

TEST(TutorialManager, ADamagedOrMissingSetUpOpensNothingOrStartsOver) {
  // The count 7 over three steps is kept as it is, neither clamped nor reset, and opening then
  // finds no panel at that index. With zero steps even index 0 has no panel.
  struct Case {
    int stored;
    int steps;
    int expectedStep;
    std::vector<bool> shownAfterOpen;
  } cases[] = {
      {-5, 3, 0, {true, false, false}},  // a negative count names no panel: start from the first
      {7, 3, 7, {false, false, false}},
      {0, 0, 0, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.stored);
    MemoryPrefStore store;
    // Has to precede the Launch, whose manager reads the stored count while it is being
    // constructed.
    store.setInt("TutorialStep", c.stored);
    Launch l(store, c.steps);
    EXPECT_EQ(l.tm->currentTutorialStep, c.expectedStep);
    l.tm->OpenTutorialAction();
    EXPECT_EQ(l.shown(), c.shownAfterOpen);
  }
  // No parent of steps at all.
  MemoryPrefStore store;
  Runtime rt(Services{.prefs = &store});
  Object* o = rt.createObject("Bare");
  auto* tm = o->add<TutorialManager>();
  // tutorialSteps was never assigned here, so opening must cope with an empty list.
  tm->OpenTutorialAction();
  EXPECT_TRUE(tm->tutorialStepList.empty());
  // FillList appends, it does not clear.
  TutorialManager::FillList(tm->tutorialStepList, *rt.createObject("Two"));
  Object* parent = rt.createObject("Parent");
  rt.createObject("A", parent);
  TutorialManager::FillList(tm->tutorialStepList, *parent);
  TutorialManager::FillList(tm->tutorialStepList, *parent);
  // The childless object contributes nothing and the one child of Parent is added by both calls: 0
  // + 1 + 1 = 2.
  EXPECT_EQ(tm->tutorialStepList.size(), 2u);
}

// [SECTION] TapHandTest
struct TapHandTest : ::testing::Test {
  Runtime rt;
  Object* canvas = rt.createObject("Canvas");
  Object* basic = rt.createObject("Basic", canvas);
  Object* click = rt.createObject("Click", canvas);
  Object* origin = rt.createObject("Origin", canvas);
  TapTutorail* hand = nullptr;

  TapHandTest() {
    canvas->add<Canvas>();
    for (Object* o : {basic, click, origin}) o->add<UiRect>();
    // Kept well away from zero, so that a hand sent to the origin cannot be confused with one that
    // follows a short drag.
    origin->get<UiRect>()->anchoredPosition = {-200, -300};
    click->setActive(false);
    hand = canvas->add<TapTutorail>();
    hand->basicHandImage = basic;
    hand->clickHandImage = click;
    hand->origin = origin;
    hand->offset = 100;
    // Lets the component start before a test sends it any input.
    rt.frame(kFrame);
  }
  Vec2 at(Object* o) { return o->get<UiRect>()->anchoredPosition; }
  // Press and move get a frame each, so the hand sees the starting point before the pointer leaves
  // it. The pointer is still down on return; the caller releases it.
  void drag(Vec2 from, Vec2 to) {
    rt.input().pointerDown(from);
    rt.frame(kFrame);
    rt.input().pointerMove(to);
    rt.frame(kFrame);
  }
};

TEST_F(TapHandTest, TheHandsSwapOnPressAndReleaseAndFollowTheDragWithinTheLimit) {
  // The drag (300, 400) is 500 long, so a limit of 100 scales it by 0.2 to (60, 80). The drag (30,
  // 40) is 50 long and passes unchanged, and a limit of 0 pins the hands at zero.
  struct Case {
    float offset;
    Vec2 drag, expected;
  } cases[] = {{100, {300, 400}, {60, 80}}, {100, {30, 40}, {30, 40}}, {0, {300, 400}, {0, 0}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.offset);
    hand->offset = c.offset;
    drag({500, 500}, Vec2{500, 500} + c.drag);
    EXPECT_TRUE(click->activeSelf());
    EXPECT_FALSE(basic->activeSelf());
    for (Object* o : {basic, click}) {
      EXPECT_NEAR(at(o).x, c.expected.x, 1e-3f);
      EXPECT_NEAR(at(o).y, c.expected.y, 1e-3f);
    }
    rt.input().pointerUp();
    rt.frame(kFrame);
    EXPECT_TRUE(basic->activeSelf());
    EXPECT_FALSE(click->activeSelf());
    EXPECT_NEAR(at(basic).x, c.expected.x, 1e-3f) << "without resetMouse the hands stay";
  }
  // A tap within one frame shows the pressing hand and hides it again: the resting hand ends visible.
  rt.input().pointerDown({10, 10});
  rt.input().pointerUp({10, 10});
  rt.frame(kFrame);
  EXPECT_TRUE(basic->activeSelf());
  EXPECT_FALSE(click->activeSelf());
}

TEST_F(TapHandTest, OnReleaseTheHandsGoToTheOriginOrKeepFollowing) {
  hand->resetMouse = true;
  drag({500, 500}, {530, 540});
  rt.input().pointerUp();
  rt.frame(kFrame);
  // Compared through position(), since the target is another object's place and not a distance
  // dragged.
  EXPECT_NEAR((basic->position() - origin->position()).length(), 0, 1e-3f);
  EXPECT_NEAR((click->position() - origin->position()).length(), 0, 1e-3f);

  hand->alwaysFollow = true;  // overrides resetMouse
  drag({500, 500}, {530, 540});
  rt.input().pointerUp();
  rt.frame(kFrame);
  EXPECT_NEAR((at(basic) - Vec2{30, 40}).length(), 0, 1e-2f) << "kept at the last drag";
  // In anchored units the hand at (30, 40) is about 410 from the origin at (-200, -300), so this
  // fails if resetMouse, still true, wins.
  EXPECT_GT((basic->position() - origin->position()).length(), 100);
}

// [SECTION] DragTutorial
// A runner level's step: shown while the game runs, completed by a drag.
TEST(DragTutorial, ShowsWhileTheGameRunsAndAFullDragCompletesIt) {
  MemoryPrefStore store;
  // With four panels, a count of 3 makes the last one the current step.
  store.setInt("TutorialStep", 3);
  Launch l(store, 4);
  GameManager* game = l.rt.createObject("Game")->add<GameManager>();
  game->gameSpeed = 1;
  auto* cue = l.rt.createObject("Level")->add<DragTutorial>();
  cue->dragDistance = 60;
  l.rt.frame(kFrame);
  EXPECT_FALSE(l.panels[3]->activeSelf()) << "not before the game runs";
  game->isGameRunning = true;
  l.rt.frame(kFrame);
  EXPECT_TRUE(l.panels[3]->activeSelf());
  l.rt.input().pointerDown({300, 300});
  l.rt.frame(kFrame);
  // The offset (40, 30) is 50 long, short of dragDistance 60.
  l.rt.input().pointerMove({340, 330});  // 50 px: not yet a drag
  l.rt.frame(kFrame);
  EXPECT_TRUE(l.panels[3]->activeSelf());
  // Measured from the press at (300, 300) the offset is now (50, 40), about 64 long, which passes
  // 60.
  l.rt.input().pointerMove({350, 340});
  l.rt.frame(kFrame);
  EXPECT_FALSE(l.panels[3]->activeSelf());
  EXPECT_EQ(store.getInt("TutorialStep"), 4);
}

// A runner who gets no further (stumbling at one obstacle, or standing) is shown the step again
// after remindAfter seconds, with the level's hint, even once it is done; the next drag hides it,
// stores nothing, and puts the panel's own text back. A runner that gets on is never reminded.
TEST(DragTutorial, AStuckRunnerIsToldAgainWhatToDo) {
  for (bool moving : {false, true}) {
    SCOPED_TRACE(moving ? "moving" : "stuck");
    MemoryPrefStore store;
    store.setInt("TutorialStep", 4);
    Launch l(store, 4);
    UiText* text = l.panels[3]->add<UiText>();
    text->text = "Drag to steer";
    GameManager* game = l.rt.createObject("Game")->add<GameManager>();
    game->gameSpeed = 1;
    game->isGameRunning = true;
    Object* runner = l.rt.createObject("Runner");
    l.rt.createObject("Levels")->add<LevelManager>()->player = runner;
    auto* cue = l.rt.createObject("Level")->add<DragTutorial>();
    cue->remindAfter = 2;
    cue->hint = "Hold and drag";
    for (int i = 0; i < 150; ++i) {
      if (moving) runner->setPosition(runner->position() + Vec3{0, 0, 0.1f});
      l.rt.frame(kFrame);
    }
    EXPECT_EQ(l.panels[3]->activeSelf(), !moving);
    if (moving) continue;
    EXPECT_EQ(text->text, "Hold and drag");
    l.rt.input().pointerDown({300, 300});
    l.rt.frame(kFrame);
    l.rt.input().pointerMove({300, 380});
    l.rt.frame(kFrame);
    EXPECT_FALSE(l.panels[3]->activeSelf());
    EXPECT_EQ(text->text, "Drag to steer");
    EXPECT_EQ(store.getInt("TutorialStep"), 4);
  }
}

// [SECTION] TutorialInGame
// The game scene as shipped, from a fresh store: each duel step opens at its moment and the
// player's next throw completes it; a relaunch never shows a completed step again.
TEST(TutorialInGame, TheDuelStepsOpenInTurnAndCompletedStepsNeverReturn) {
  MemoryPrefStore store;
  store.setString("Nickname", "Tester");  // a returning player: the lobby asks for no name
  auto steps = [](Runtime& rt) {
    std::vector<bool> out;
    for (const char* name : {"TapInGreen", "HitSlidesGlass", "GlassToYourEnd", "RunnerDrag"}) {
      Object* panel = rt.find(std::string("Canvas/TutorialSteps/") + name);
      EXPECT_TRUE(panel) << name;
      out.push_back(panel && panel->activeSelf());
    }
    return out;
  };
  {
    Runtime rt(Services{.prefs = &store, .contentRoot = RD_CONTENT_DIR});
    ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
    for (int i = 0; i < 30; ++i) rt.frame(kFrame);  // the sides find each other
    GameAreaDisplay* area = instanceOf<LevelManager>(rt)->_area.get();
    ASSERT_TRUE(area && area->_player);
    area->_player->minGreenAngle = 0;  // every throw hits
    area->_player->maxGreenAngle = 360;
    area->_person->succcessRate = 0;  // and the opponent never moves the glass back
    rt.find("Canvas/MainMenu/TapToPlay")->get<UiButton>()->click();
    auto armed = [&] {
      return area->bar->working && area->_player->shooting && area->_player->myRing &&
             area->_player->myRing->handed;
    };
    auto until = [&](auto done) -> bool {
      for (int i = 0; i < 1200 && !done(); ++i) rt.frame(kFrame);
      return done();
    };
    auto throwRing = [&] {
      rt.input().pointerDown({270, 300});
      rt.input().pointerUp({270, 300});
      rt.frame(kFrame);
      rt.frame(kFrame);
    };
    EXPECT_EQ(steps(rt), (std::vector<bool>{false, false, false, false})) << "nothing before the bar";
    ASSERT_TRUE(until(armed));
    rt.frame(kFrame);
    EXPECT_EQ(steps(rt), (std::vector<bool>{true, false, false, false}));
    throwRing();
    EXPECT_EQ(steps(rt), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(store.getInt("TutorialStep"), 1);
    ASSERT_TRUE(until([&]() -> bool { return steps(rt)[1]; })) << "the hit's glass move opens the next step";
    EXPECT_GT(area->_glass->myPositionIndex, 0);
    ASSERT_TRUE(until(armed));
    throwRing();
    EXPECT_EQ(store.getInt("TutorialStep"), 2);
    ASSERT_TRUE(until(armed));
    rt.frame(kFrame);
    EXPECT_EQ(steps(rt), (std::vector<bool>{false, false, true, false}));
    rt.input().keyDown(Key::F);  // the level ends with the step open: it hides, not done
    rt.frame(kFrame);
    rt.frame(kFrame);
    EXPECT_EQ(steps(rt), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(store.getInt("TutorialStep"), 2);
  }
  Runtime rt(Services{.prefs = &store, .contentRoot = RD_CONTENT_DIR});
  ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
  for (int i = 0; i < 30; ++i) rt.frame(kFrame);
  GameAreaDisplay* area = instanceOf<LevelManager>(rt)->_area.get();
  ASSERT_TRUE(area && area->_player);
  rt.find("Canvas/MainMenu/TapToPlay")->get<UiButton>()->click();
  for (int i = 0; i < 1200 && !(area->bar->working && area->_player->shooting && area->_player->myRing &&
                                area->_player->myRing->handed);
       ++i)
    rt.frame(kFrame);
  rt.frame(kFrame);
  EXPECT_EQ(steps(rt), (std::vector<bool>{false, false, true, false}))
      << "after a relaunch the first arming shows the first step not yet done";
}

// The tap step as a phone shows it: nothing of it on the main menu or over the countdown; once the
// bar waits for the first tap, its hand points down at the green band from just above it and its
// plate sits above the hand, clear of the band, on every portrait shape.
TEST(TutorialInGame, TheTapStepPointsAtTheBandAndNeverCoversIt) {
  MemoryPrefStore store;
  store.setString("Nickname", "Tester");
  Runtime rt(Services{.prefs = &store, .contentRoot = RD_CONTENT_DIR});
  ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
  for (int i = 0; i < 30; ++i) rt.frame(kFrame);
  GameAreaDisplay* area = instanceOf<LevelManager>(rt)->_area.get();
  ASSERT_TRUE(area && area->_player);
  Object* menuHint = rt.find("Canvas/Tutorial");
  Object* step = rt.find("Canvas/TutorialSteps/TapInGreen");
  ASSERT_TRUE(menuHint && step);
  rt.find("Canvas/MainMenu/TapToPlay")->get<UiButton>()->click();
  rt.frame(kFrame);
  EXPECT_FALSE(menuHint->activeInHierarchy()) << "the main menu's hint stays behind with the menu";
  for (int i = 0; i < 1200 && !GameManager::running(rt); ++i) {
    EXPECT_FALSE(step->activeSelf()) << "over the waiting dots or the countdown";
    rt.frame(kFrame);
  }
  auto armed = [&] {
    return area->bar->working && area->_player->shooting && area->_player->myRing &&
           area->_player->myRing->handed;
  };
  for (int i = 0; i < 1200 && !armed(); ++i) rt.frame(kFrame);
  rt.frame(kFrame);
  ASSERT_TRUE(step->activeSelf()) << "the bar waits for a tap";

  Object* band = area->bar->object().findChild("Band");
  Object* hand = step->findChild("Hand");
  Object* plate = step->findChild("Plate");
  ASSERT_TRUE(band && hand && plate);
  for (Vec2 screen : {Vec2{360, 640}, Vec2{390, 844}, Vec2{480, 768}, Vec2{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    rt.setScreenSize(screen);
    rt.frame(kFrame);
    rt.facility<UiSystem>()->layout();  // headless frames lay the interface out only for a finger
    ASSERT_TRUE(step->activeSelf());
    float left = 1e9f, right = -1e9f, top = -1e9f;
    for (Vec3 corner :
         {Vec3{-0.5f, -0.5f, 0}, Vec3{0.5f, -0.5f, 0}, Vec3{-0.5f, 0.5f, 0}, Vec3{0.5f, 0.5f, 0}}) {
      std::optional<Vec2> at = Camera::main(rt)->worldToScreenPoint(band->transformPoint(corner));
      ASSERT_TRUE(at);
      left = std::min(left, at->x), right = std::max(right, at->x), top = std::max(top, at->y);
    }
    Vec3 fingertip = hand->position();  // the hand's pivot, in screen pixels
    EXPECT_GT(fingertip.x, left);
    EXPECT_LT(fingertip.x, right);
    EXPECT_GE(fingertip.y, top) << "the hand covers the band";
    EXPECT_LT(fingertip.y - top, 0.04f * screen.y) << "the hand points at the band from afar";
    EXPECT_GT(screenRectOf(*plate).min.y, fingertip.y) << "the plate covers the hand or the band";
  }
}

}  // namespace
}  // namespace rd
