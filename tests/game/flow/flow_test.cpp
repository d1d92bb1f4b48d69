// Game flow: the level index and its store, spawning and respawning, the three transitions and their
// guards, the finish panel, the time scale, camera glides, confetti and the one-instance rule.
//
// Index of this file:
//   [SECTION] FlowLevels
//   [SECTION] FlowTransitions
//   [SECTION] FlowCamera
//   [SECTION] FlowConfetti
//   [SECTION] FlowSingletons
//   [SECTION] FlowGameScene
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "game/duel/BarController.h"
#include "game/duel/DuelLevelMode.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/CameraDisplay.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/ConfettiManager.h"
#include "game/flow/FadeReset.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/codec.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {
namespace {

// Drives the managers at 60 frames a second and checks what they leave behind: log lines,
// analytics events, stored prefs, panel states and the camera's pose. All but the last test build
// a small scene in code and typically run one frame, in which the first level spawns, before they
// call a manager or press a key. Settings read in that frame, such as the repeat point, have to be
// changed before it runs. The last test loads the shipped scene instead, to cover what its buttons
// do. The pref store lives outside the scene, so a restart can be played out.
constexpr float kFrame = 1.0f / 60.0f;

// Sits on each test level's root: which template it came from and what the store held when it spawned.
struct FlowProbe : Behaviour {
  int templateIndex = 0;
  std::optional<int> storedAtSpawn;
  void onCreate() override {
    if (prefs().hasKey("Level")) storedAtSpawn = prefs().getInt("Level");
  }
  static void describe(TypeBuilder<FlowProbe>& t) { t.field("templateIndex", &FlowProbe::templateIndex); }
};
RD_COMPONENT(FlowProbe)

Template levelTemplate(int index) {
  auto data = std::make_shared<TemplateData>();
  data->path = "test/level" + std::to_string(index) + ".json";
  // The root is named after the index, starting at Level0, while the label shown to the player
  // counts from 1. A test that looks up Level1 by name therefore means the second template.
  data->root = std::make_shared<const Json>(
      Json{{"name", "Level" + std::to_string(index)},
           {"components", Json::array({Json{{"type", "FlowProbe"}, {"templateIndex", index}}})}});
  return Template{data};
}

// The game scene's managers, HUD panels, camera and mounts, built in code. Everything is created
// under an inactive root and then switched on, so every creation step sees the configured fields, as
// with a loaded scene.
struct FlowScene {
  // The log and the events are declared before the runtime, which is handed their addresses:
  // members are built in this order and destroyed in reverse, so both outlive it. The store comes
  // from the caller and must outlive the whole scene.
  RecordingLog log;
  RecordingAnalytics events;
  Runtime rt;
  GameManager* game;
  LevelManager* levels;
  CanvasManager* hud;
  ConfettiManager* confetti;
  CameraDisplay* camera;
  Object *root, *startMount, *gameMount, *burst, *finish, *next, *retry, *inGame, *mainMenu;

  FlowScene(PrefStore& store, int templates, float gameSpeed = 1)
      : rt(Services{.log = &log, .prefs = &store, .analytics = &events}) {
    root = rt.createObject("Scene");
    root->setActive(false);
    auto make = [&](const char* name) { return rt.createObject(name, root); };
    startMount = make("StartCamPos");
    startMount->setPosition({0, 4, -4});
    gameMount = make("GameCamPos");
    gameMount->setPosition({0, 2, -1});
    gameMount->setEulerAngles({20, 0, 0});
    camera = make("Camera")->add<CameraDisplay>();
    // One second, so a glide takes 60 frames of kFrame; the camera tests count on that number.
    camera->cameraTransitionDelay = 1;
    camera->startPos = startMount;
    camera->gamePos = gameMount;
    burst = make("Burst");
    burst->setActive(false);

    game = make("GameManager")->add<GameManager>();
    game->gameSpeed = gameSpeed;
    game->conffetti = burst;
    game->_camera = camera;

    levels = make("LevelManager")->add<LevelManager>();
    for (int i = 0; i < templates; ++i) levels->levelPrefabList.push_back(levelTemplate(i));
    levels->glassMode = true;

    confetti = make("Confetti")->add<ConfettiManager>();

    Object* canvas = make("Canvas");
    hud = canvas->add<CanvasManager>();
    auto panel = [&](const char* name, Object* parent, bool active) {
      Object* o = rt.createObject(name, parent);
      o->setActive(active);
      return o;
    };
    mainMenu = panel("MainMenu", canvas, false);
    inGame = panel("InGame", canvas, true);
    finish = panel("Finish", canvas, false);
    finish->add<UiCanvasGroup>()->alpha = 0;
    finish->add<FadeReset>();
    next = panel("Next", finish, false);
    retry = panel("Retry", finish, false);
    hud->mainMenuRect = mainMenu;
    hud->inGameRect = inGame;
    hud->finishRect = finish;
    hud->nextLevelButton = next;
    hud->retryLevelButton = retry;
    hud->tutorialRect = panel("Tutorial", canvas, true);
    hud->glassPanel = panel("GlassPanel", inGame, true);
    hud->levelText = panel("LevelText", inGame, true)->add<UiText>();
    hud->finishInfoText = panel("FinishInfo", finish, true)->add<UiText>();
    hud->finishStatsText = panel("Stats", finish, true)->add<UiText>();
    hud->finishCheerText = panel("Cheer", finish, true)->add<UiText>();

    root->setActive(true);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
  }
  void press(Key k) { rt.input().keyDown(k); }
  FlowProbe* level() const { return levels->currentLevel ? levels->currentLevel->get<FlowProbe>() : nullptr; }
  std::string label() const { return hud->levelText->text; }
  int count(ProgressStatus s) const {
    return int(
        std::count_if(events.events.begin(), events.events.end(), [s](auto& e) { return e.status == s; }));
  }
  int logged(const std::string& line) const {
    return int(std::count(log.lines.begin(), log.lines.end(), line));
  }
  float alpha() const { return finish->get<UiCanvasGroup>()->alpha; }
  // A glide hangs the camera under its target mount first and then brings its local offset to
  // zero, so the parent alone would match from the start of the glide. The offset tells whether
  // the camera has arrived.
  bool on(const Object* mount) const {
    return camera->object().parent() == mount && camera->object().localPosition().length() < 1e-4f;
  }
};

const std::string kStarted = "<color=#5fe769><b>Game is started!</b> </color>";

// [SECTION] FlowLevels
TEST(FlowLevels, StoredIndexPicksTheTemplateAndTheLabel) {
  struct Case {
    std::optional<int> stored;
    int templates, expectTemplate;
    const char* expectLabel;
  } cases[] = {
      {std::nullopt, 3, 0, "Level 1"},  // first launch
      {5, 3, 2, "Level 6"},             // the list repeats
      {3, 3, 0, "Level 4"},
      {-4, 3, 0, "Level 1"},  // a damaged negative index plays the first level
  };
  // Stored 5 with three templates wraps to 5 mod 3 = 2, while the label goes on counting as 5 + 1.
  // The negative index falls back to the first level for both.
  for (const Case& c : cases) {
    MemoryPrefStore store;
    if (c.stored) store.setInt("Level", *c.stored);
    FlowScene s(store, c.templates);
    s.frames(1);
    ASSERT_TRUE(s.level()) << "stored " << c.stored.value_or(-999);
    EXPECT_EQ(s.level()->templateIndex, c.expectTemplate);
    EXPECT_EQ(s.label(), c.expectLabel);
    EXPECT_EQ(store.hasKey("Level"), c.stored.has_value()) << "spawning writes nothing to the store";
  }
}

// Indices below the list's length are taken as they are. Beyond it, the part from the repeat point
// to the end goes round: with 5 templates and repeat point 2, index 7 is 2 past the end, so it
// plays 2 + 2 mod 3 = 4, and index 8 plays 2 + 3 mod 3 = 2. A repeat point outside the list is
// pulled to its nearest end: 7 becomes 2 with three templates, and -1 becomes 0.
TEST(FlowLevels, PastTheEndTheListRepeatsFromItsRepeatPointAndTheLabelCounts) {
  struct Case {
    int stored, templates, repeatFrom, expectTemplate;
  } cases[] = {
      {4, 5, 2, 4},                               // the last one of the list
      {5, 5, 2, 2},                               // then from the repeat point
      {7, 5, 2, 4},  {8, 5, 2, 2}, {9, 3, 7, 2},  // a repeat point past the list repeats the last one
      {6, 3, -1, 0},                              // and one before it the whole list
  };
  for (const Case& c : cases) {
    MemoryPrefStore store;
    store.setInt("Level", c.stored);
    FlowScene s(store, c.templates);
    // Set after the scene is switched on yet still in time, since the level is picked during the
    // first frame.
    s.levels->repeatFrom = c.repeatFrom;
    s.frames(1);
    ASSERT_TRUE(s.level()) << "stored " << c.stored;
    EXPECT_EQ(s.level()->templateIndex, c.expectTemplate)
        << "stored " << c.stored << ", from " << c.repeatFrom;
    EXPECT_EQ(s.label(), "Level " + std::to_string(c.stored + 1));
  }
}

TEST(FlowLevels, EmptyTemplateListLogsAndSpawnsNothing) {
  MemoryPrefStore store;
  FlowScene s(store, 0);
  s.hud->levelText->text = "before";
  s.frames(1);
  EXPECT_EQ(s.logged("<color=orange><b>(!) Couldn't find level in the Level List.</b> </color>"), 1);
  EXPECT_FALSE(s.levels->currentLevel);
  EXPECT_EQ(s.label(), "before");
}

TEST(FlowLevels, NextStoresBeforeSpawningAndSurvivesARestart) {
  MemoryPrefStore store;
  {
    FlowScene s(store, 3);
    s.frames(1);
    Ref<Object> first = s.levels->currentLevel;
    // The new level is there as soon as the call returns, but the old one is destroyed at the end
    // of the frame, so until then both exist. The reference taken above turns false once its
    // object is gone.
    s.hud->NextLevel();
    ASSERT_TRUE(s.level());
    EXPECT_EQ(s.level()->storedAtSpawn, 1) << "the new level spawns with the index already stored";
    EXPECT_EQ(s.level()->templateIndex, 1);
    EXPECT_EQ(s.label(), "Level 2");
    s.frames(1);
    EXPECT_FALSE(first) << "the old level is gone at the end of the frame";
  }
  FlowScene restarted(store, 3);
  restarted.frames(1);
  EXPECT_EQ(restarted.level()->templateIndex, 1);
  EXPECT_EQ(restarted.label(), "Level 2");
}

TEST(FlowLevels, RetryRespawnsTheSameLevelAndDestroysItsRegisteredObjects) {
  MemoryPrefStore store;
  store.setInt("Level", 4);
  FlowScene s(store, 3);
  s.frames(1);
  Ref<Object> first = s.levels->currentLevel;
  Ref<Object> thrownRing = s.rt.createObject("ThrownRing");  // left the level's hierarchy
  // The ring is a root object, so destroying the level would not take it along. Being on this list
  // is what makes the respawn remove it.
  s.levels->objectList.push_back(thrownRing);
  s.hud->RestartGame();
  s.frames(1);
  EXPECT_FALSE(first);
  EXPECT_FALSE(thrownRing);
  EXPECT_EQ(s.level()->templateIndex, 1);
  EXPECT_EQ(s.label(), "Level 5");
  EXPECT_EQ(store.getInt("Level"), 4);
  EXPECT_EQ(s.levels->objectList.size(), 1u) << "only the new level is listed";
}

// [SECTION] FlowTransitions
TEST(FlowTransitions, StartGameTwiceStartsOnce) {
  MemoryPrefStore store;
  FlowScene s(store, 1);
  s.frames(1);
  s.hud->TapToPlayButtonClick();
  s.frames(30);
  s.hud->TapToPlayButtonClick();  // halfway through the glide: must not restart it
  // Brings the total to 60 frames, the length of one glide. Had the second tap restarted it, the
  // camera would be halfway here and the check on the mount would fail.
  s.frames(30);
  // Both taps log the message, but just the first one sends the analytics event.
  EXPECT_EQ(s.logged(kStarted), 2);
  EXPECT_EQ(s.count(ProgressStatus::Start), 1);
  EXPECT_TRUE(s.on(s.gameMount)) << "one glide, done after its full second";
  EXPECT_TRUE(s.game->isGameRunning);
}

TEST(FlowTransitions, KeysEndARunningLevelOnce) {
  struct Case {
    bool started, c, f;
    int complete, fail;
    const char* headline;
  } cases[] = {
      {true, true, false, 1, 0, "Congratulations"},
      {true, false, true, 0, 1, "Fail"},
      {true, true, true, 1, 0, "Congratulations"},  // C is handled first and ends the level
      {false, true, true, 0, 0, ""},                // nothing before tap-to-play
  };
  for (const Case& c : cases) {
    MemoryPrefStore store;
    FlowScene s(store, 1);
    s.frames(1);
    if (c.started) s.hud->TapToPlayButtonClick();
    if (c.c) s.press(Key::C);
    if (c.f) s.press(Key::F);
    s.frames(1);
    s.press(Key::C);  // after the finish panel opened: absorbed
    s.press(Key::F);
    s.frames(1);
    bool won = c.complete == 1, ended = c.complete + c.fail == 1;
    // Counted after the second round of keys: a level that ended twice would show here as 2, or as
    // one of each kind.
    EXPECT_EQ(s.count(ProgressStatus::Complete), c.complete);
    EXPECT_EQ(s.count(ProgressStatus::Fail), c.fail);
    EXPECT_EQ(s.hud->finishInfoText->text, c.headline);
    EXPECT_EQ(s.finish->activeSelf(), ended);
    EXPECT_EQ(s.next->activeSelf(), ended && won);
    EXPECT_EQ(s.retry->activeSelf(), ended && !won);
    EXPECT_EQ(s.inGame->activeSelf(), !ended);
    EXPECT_EQ(s.burst->activeSelf(), won) << "the confetti burst shows for a win only";
    EXPECT_FALSE(s.game->isGameRunning);
  }
}

// The finish card tells the level and, in a duel, your hits out of your throws; under the fail card
// the timing bar is gone, under the win card it is left to the bar's own closing.
TEST(FlowTransitions, FinishCardTellsTheLevelAndHitsAndFailHidesTheBar) {
  for (bool win : {true, false}) {
    MemoryPrefStore store;
    FlowScene s(store, 1);
    s.frames(1);
    s.hud->TapToPlayButtonClick();
    s.frames(1);
    Object* level = s.levels->currentLevel.get();
    ASSERT_NE(level, nullptr);
    level->add<DuelLevelMode>();  // what a duel level's root carries: the card asks it for the duel's part
    PlayerDisplay* player = s.rt.createObject("Player", level)->add<PlayerDisplay>();
    player->throws = 3;
    player->hits = 2;
    GameAreaDisplay* area = s.rt.createObject("Arena", level)->add<GameAreaDisplay>();
    area->bar = s.rt.createObject("Bar", level)->add<BarController>();
    s.press(win ? Key::C : Key::F);
    s.frames(1);
    EXPECT_EQ(s.hud->finishStatsText->text, "Level 1  \u00b7  2/3 hits");
    EXPECT_FALSE(s.hud->finishCheerText->text.empty());
    EXPECT_EQ(area->bar->object().activeSelf(), win);
  }
}

TEST(FlowTransitions, FinishPanelFadesInAndNextPutsItBackAtZero) {
  MemoryPrefStore store;
  FlowScene s(store, 2);
  s.frames(1);
  s.hud->TapToPlayButtonClick();
  s.game->LevelComplete();
  // Half of the 2 s fade has passed, yet the alpha is expected above 0.5, so the fade runs ahead
  // of a straight line.
  s.frames(60);
  EXPECT_GT(s.alpha(), 0.5f);
  EXPECT_LT(s.alpha(), 1.0f) << "a 2 s fade";
  // What the scene's next button does besides NextLevel, pressed before the fade has ended.
  s.hud->NextLevel();
  s.finish->setActive(false);
  s.finish->get<FadeReset>()->ResetFade();
  // Longer than what was left of the fade. A fade still running would lift the alpha back towards
  // 1 in this time, so staying at 0 shows that it was stopped and not merely reset.
  s.frames(120);
  EXPECT_EQ(s.alpha(), 0) << "the cut-off fade no longer raises the hidden panel";
  EXPECT_FALSE(s.burst->activeSelf()) << "the respawn hides the burst";
  s.hud->TapToPlayButtonClick();
  s.game->LevelFail();
  s.frames(120);
  EXPECT_FLOAT_EQ(s.alpha(), 1);
}

// Waits run on scaled time, so a wait of one second takes 1 / scale seconds of frames. At 0.7 that
// is 1.43 s or 85.7 frames, rounded up to 86; at 0.5 it is 2 s or 120 frames. The check one frame
// earlier pins the exact frame.
TEST(FlowTransitions, GameSpeedScalesEveryWait) {
  struct Waiter : Behaviour {
    bool done = false;
    Routine Wait() {
      co_await waitSeconds(1);
      done = true;
    }
  };
  struct Case {
    float gameSpeed, scaleBefore, expectScale;
    int framesToFinish;
  } cases[] = {{1, 0.7f, 0.7f, 86}, {0.5f, 1, 0.5f, 120}};
  for (const Case& c : cases) {
    MemoryPrefStore store;
    FlowScene s(store, 1, c.gameSpeed);
    s.rt.time().timeScale = c.scaleBefore;
    s.frames(1);
    EXPECT_FLOAT_EQ(s.rt.time().timeScale, c.expectScale) << "gameSpeed 1 leaves the time scale alone";
    auto* w = s.rt.createObject("Waiter")->add<Waiter>();
    w->start(w->Wait());
    s.frames(c.framesToFinish - 1);
    EXPECT_FALSE(w->done);
    s.frames(1);
    EXPECT_TRUE(w->done) << "gameSpeed " << c.gameSpeed;
  }
}

// [SECTION] FlowCamera
TEST(FlowCamera, CutOffGlideRestartsFromWhereItStands) {
  MemoryPrefStore store;
  FlowScene s(store, 1);
  Object& cam = s.camera->object();
  s.frames(1);
  s.hud->TapToPlayButtonClick();
  s.frames(60);
  ASSERT_TRUE(s.on(s.gameMount));
  s.game->FinishTheGame();  // back to the start mount...
  s.frames(30);
  // The world pose is kept, because the next call hangs the camera under the other mount and its
  // local values change with the parent.
  Vec3 cutAt = cam.position();
  Quat turnedAt = cam.rotation();
  s.game->StartGame();  // ...cut off halfway
  EXPECT_LT((cam.position() - cutAt).length(), 1e-4f) << "re-parenting keeps the world pose";
  // A quaternion and its negative describe the same turn, hence the absolute value; near 1 means
  // the same orientation.
  EXPECT_GT(std::abs(dot(cam.rotation(), turnedAt)), 1 - 1e-5f);
  s.frames(1);
  // One tween moves and the other turns. A larger count would mean that the cut-off glide still
  // runs and works against the new one.
  EXPECT_EQ(s.rt.facility<TweenSystem>()->count(), 2u) << "only the new glide's two tweens are left";
  // 1 + 58 = 59 frames, one short of the full second, so the camera must not have arrived; the
  // next frame completes the glide.
  s.frames(58);
  EXPECT_FALSE(s.on(s.gameMount)) << "the new glide takes the full second";
  s.frames(1);
  EXPECT_TRUE(s.on(s.gameMount));
  EXPECT_LT(cam.localEulerAngles().length(), 1e-2f);
}

TEST(FlowCamera, TurnsTheShorterWay) {
  MemoryPrefStore store;
  FlowScene s(store, 1);
  Object& cam = s.camera->object();
  // Levelled so that the turn is about y alone and ends at 0.
  s.gameMount->setEulerAngles({0, 0, 0});
  cam.setEulerAngles({0, 200, 0});  // 160 degrees the short way, 200 the long way
  s.camera->GoToGameCamPos();
  for (int i = 0; i < 60; ++i) {
    s.frames(1);
    float y = cam.localEulerAngles().y;
    // Angles are read within 0 to 360. The short way climbs from 200 to 360 and wraps to 0, so y
    // stays at 200 or above or lands next to 0; the long way would pass through the values in
    // between, such as 100.
    EXPECT_TRUE(y >= 200 - 1e-2f || y < 1e-2f) << "frame " << i << " at " << y;
  }
  EXPECT_TRUE(s.on(s.gameMount));
}

// [SECTION] FlowConfetti
TEST(FlowConfetti, EmptyListLogsOnPlayAndStopOnly) {
  MemoryPrefStore store;
  FlowScene s(store, 1);
  s.frames(1);  // the first SetLevel stops the (empty) list once
  const std::string message = "<color=white><b>(!) Couldn't find confetti in the Confetti List.</b> </color>";
  s.confetti->Stop();
  s.confetti->Play();
  s.confetti->Toggle();
  // One from the spawn, one from Stop and one from Play; Toggle on an empty list stays silent.
  EXPECT_EQ(s.logged(message), 3);
}

TEST(FlowConfetti, StopAndToggleEveryEmitter) {
  MemoryPrefStore store;
  FlowScene s(store, 1);
  Object* parent = s.rt.createObject("Hidden");
  parent->setActive(false);
  auto* shown = s.rt.createObject("Shown")->add<ParticleEmitter>();
  // Off twice over, by its own flag and by its parent's, so switching its own flag on can't bring
  // it into the scene.
  auto* hidden = s.rt.createObject("Piece", parent)->add<ParticleEmitter>();
  hidden->object().setActive(false);
  s.confetti->confettiParticlesList = {shown, hidden};
  s.confetti->Play();
  EXPECT_TRUE(shown->isPlaying());
  s.frames(1);  // the level spawn stops them
  EXPECT_FALSE(shown->isPlaying());
  // One call moves the two emitters in opposite directions: each is flipped from its own state and
  // not from one shared by the list.
  s.confetti->Toggle();
  EXPECT_FALSE(shown->object().activeSelf());
  EXPECT_TRUE(hidden->object().activeSelf()) << "not active in the scene, so switched on";
  EXPECT_FALSE(hidden->object().activeInHierarchy()) << "still under its inactive parent";
}

// [SECTION] FlowSingletons
TEST(FlowSingletons, ASecondManagerDestroysItselfAndChangesNothing) {
  MemoryPrefStore store;
  FlowScene s(store, 2);
  Object* extra = s.rt.createObject("Extra");
  // Inactive while it is configured, so the duplicates come to life with their speed and level
  // list already set. The scene's own managers were switched on in the constructor and hold the
  // instances by then.
  extra->setActive(false);
  auto* game2 = extra->add<GameManager>();
  game2->gameSpeed = 3;
  auto* levels2 = extra->add<LevelManager>();
  levels2->levelPrefabList = {levelTemplate(1)};
  extra->add<CanvasManager>();
  extra->add<ConfettiManager>();
  Ref<Object> duplicate = extra;
  extra->setActive(true);
  s.frames(1);
  EXPECT_FALSE(duplicate) << "its object is removed at the end of the frame";
  EXPECT_EQ(instanceOf<GameManager>(s.rt).get(), s.game);
  EXPECT_EQ(instanceOf<LevelManager>(s.rt).get(), s.levels);
  EXPECT_EQ(instanceOf<CanvasManager>(s.rt).get(), s.hud);
  EXPECT_EQ(instanceOf<ConfettiManager>(s.rt).get(), s.confetti);
  EXPECT_FLOAT_EQ(s.rt.time().timeScale, 1) << "the duplicate's speed is not applied";
  // With an empty store the real manager spawns Level0, so a Level1 in the scene would have to
  // come from the duplicate's list.
  EXPECT_EQ(s.rt.find("Level1"), nullptr) << "the duplicate spawns no second level";
}

// [SECTION] FlowGameScene
// The game scene as shipped: its buttons do the panel switching the code leaves to the scene.
TEST(FlowGameScene, ButtonsCarryTheFlowRoundTwoLevels) {
  MemoryPrefStore store;
  RecordingLog log;
  RecordingAnalytics events;
  Runtime rt(Services{.log = &log, .prefs = &store, .analytics = &events, .contentRoot = RD_CONTENT_DIR});
  ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
  };
  auto find = [&](const char* path) {
    Object* o = rt.find(path);
    EXPECT_TRUE(o) << path;
    return o;
  };
  auto click = [&](const char* path) { find(path)->get<UiButton>()->click(); };
  UiText* label = find("Canvas/InGame/LevelText")->get<UiText>();
  UiText* headline = find("Canvas/Finish/FinishInfo")->get<UiText>();
  Object *menu = find("Canvas/MainMenu"), *inGame = find("Canvas/InGame"), *finish = find("Canvas/Finish");
  Object *next = find("Canvas/Finish/Next"), *retry = find("Canvas/Finish/Retry");
  Object& camera = instanceOf<GameManager>(rt)->_camera->object();
  frames(1);
  EXPECT_EQ(label->text, "Level 1");
  EXPECT_TRUE(menu->activeInHierarchy() && inGame->activeInHierarchy());

  click("Canvas/MainMenu/TapToPlay");
  // The lobby's waiting dots and countdown come first: at most 5.7 s.
  for (int i = 0; i < 360 && !instanceOf<GameManager>(rt)->isGameRunning; ++i) frames(1);
  // The loop above gives up after 360 frames, or 6 s, so a start that doesn't come fails here
  // rather than hanging the test.
  ASSERT_TRUE(instanceOf<GameManager>(rt)->isGameRunning);
  frames(60);
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_TRUE(inGame->activeSelf());
  EXPECT_EQ(camera.parent(), find("GameCamPos"));
  rt.input().keyDown(Key::C);
  // 130 frames are 2.17 s, a little over the panel's 2 s fade, so the alpha has reached 1 when it
  // is checked.
  frames(130);
  EXPECT_EQ(headline->text, "Congratulations");
  EXPECT_TRUE(next->activeInHierarchy());
  EXPECT_FALSE(retry->activeSelf());
  EXPECT_FLOAT_EQ(finish->get<UiCanvasGroup>()->alpha, 1);

  click("Canvas/Finish/Next");
  // Read with no frame in between: the click itself stores the index, updates the label and
  // switches the panels.
  EXPECT_EQ(label->text, "Level 2");
  EXPECT_EQ(store.getInt("Level"), 1);
  EXPECT_FALSE(finish->activeSelf());
  EXPECT_EQ(finish->get<UiCanvasGroup>()->alpha, 0);
  EXPECT_TRUE(find("Canvas/MainMenu/TapToPlay")->activeInHierarchy());

  click("Canvas/MainMenu/TapToPlay");
  for (int i = 0; i < 360 && !instanceOf<GameManager>(rt)->isGameRunning; ++i) frames(1);
  rt.input().keyDown(Key::F);
  frames(1);
  EXPECT_EQ(headline->text, "Fail");
  EXPECT_TRUE(retry->activeInHierarchy());
  EXPECT_FALSE(next->activeSelf());
  click("Canvas/Finish/Retry");
  EXPECT_EQ(label->text, "Level 2");
  EXPECT_EQ(store.getInt("Level"), 1);
  EXPECT_TRUE(menu->activeSelf());
}

}  // namespace
}  // namespace rd
