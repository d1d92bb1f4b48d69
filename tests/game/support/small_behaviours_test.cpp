// The small behaviours: the play-time label, timed self-removal, an effect on tap and the delayed
// scene switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "game/flow/GameManager.h"
#include "game/support/KillTime.h"
#include "game/support/NextSceneLoader.h"
#include "game/support/PlayFX.h"
#include "game/support/Timer.h"
#include "platform/core/codec.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"
#include "tests/content_dir.h"

namespace rd {
namespace {

// The waits below are stepped in frames of this length, so a check can stand one frame before a
// deadline and the next check right on it.
constexpr float kFrame = 1.0f / 60.0f;

// The half added before the cut to int rounds to the nearest frame count: 0.1 s gives 6 frames and
// 0.5 s less one frame gives 29. Without it, a quotient a hair under a whole number would lose a
// frame and shift the deadline checks.
void run(Runtime& rt, float seconds) {
  for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) rt.frame(kFrame);
}

TEST(Timer, ShowsWholeSecondsOfPlayOnly) {
  Runtime rt;
  GameManager* game = rt.createObject("Game")->add<GameManager>();
  game->gameSpeed = 1;
  Object* label = rt.createObject("Label");
  Timer* timer = label->add<Timer>();
  timer->timerText = label->add<UiText>();
  timer->time = 5;  // the first frame starts the count from zero
  run(rt, 1.5f);
  EXPECT_EQ(timer->time, 0) << "no count before the game runs";
  EXPECT_EQ(timer->timerText->text, "");

  game->isGameRunning = true;
  rt.frame(kFrame);
  EXPECT_EQ(timer->timerText->text, "0") << "the first second";
  // One frame has already been counted, so 173 more bring the total to 174 frames, or 2.9 s.
  // Rounding would show 3 here.
  run(rt, 2.9f - kFrame);
  EXPECT_NEAR(timer->time, 2.9f, 1e-3f);
  EXPECT_EQ(timer->timerText->text, "2") << "truncated, not rounded";

  game->isGameRunning = false;
  run(rt, 3);
  EXPECT_NEAR(timer->time, 2.9f, 1e-3f) << "paused after the level";
  game->isGameRunning = true;
  // The count resumes at 2.9 and reaches 3.1. A count restarted with the level would still show 0.
  run(rt, 0.2f);
  EXPECT_EQ(timer->timerText->text, "3") << "the next level goes on from there";
}

TEST(Timer, AsAClockReadsMinutesAndSecondsAndShowsOnlyWhileTheGameRuns) {
  Timer clock;
  clock.clock = true;
  // Only the first entry spells out std::pair; the list takes its element type from it. 754 is 12
  // x 60 + 34, and 9 checks the padding of the seconds.
  for (auto [seconds, text] : {std::pair{0, "0:00"}, {9, "0:09"}, {42, "0:42"}, {60, "1:00"}, {754, "12:34"}})
    EXPECT_EQ(clock.textFor(seconds), text) << seconds;

  Runtime rt;
  GameManager* game = rt.createObject("Game")->add<GameManager>();
  game->gameSpeed = 1;
  Object* hud = rt.createObject("PlayTime");
  // The timer sits on the parent and switches this child, so hiding the clock leaves the timer's
  // own object active and able to show it again.
  Object* shown = rt.createObject("Clock", hud);
  Timer* timer = hud->add<Timer>();
  timer->clock = true;
  timer->display = shown;
  timer->timerText = shown->add<UiText>();
  rt.frame(kFrame);
  EXPECT_FALSE(shown->activeSelf()) << "hidden on the main menu";
  game->isGameRunning = true;
  run(rt, 1.5f);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_EQ(timer->timerText->text, "0:01");
  game->isGameRunning = false;
  rt.frame(kFrame);
  EXPECT_FALSE(shown->activeSelf()) << "hidden once the level ends";
}

TEST(KillTime, RemovesItsObjectAfterItsDelayFromCreation) {
  Runtime rt;
  // Refs, not raw pointers: they test false once their object is gone, which is how the removals
  // are checked below.
  Ref<Object> effect = rt.createObject("Effect");
  Ref<Object> child = rt.createObject("Part", effect.get());
  EXPECT_FLOAT_EQ(effect->add<KillTime>()->KillDelayTime, 1) << "the default";
  // One that starts hidden counts from when it is first shown.
  Ref<Object> hidden = rt.createObject("Hidden");
  // Hidden before the component is added, so its delay cannot begin at creation.
  hidden->setActive(false);
  hidden->add<KillTime>();
  run(rt, 0.5f);
  hidden->setActive(true);
  // 30 + 29 frames have passed, one short of the effect's full second. The hidden object has been
  // in view for only 29 of them.
  run(rt, 0.5f - kFrame);
  EXPECT_TRUE(effect && hidden);
  rt.frame(kFrame);
  EXPECT_FALSE(effect);
  EXPECT_FALSE(child) << "with everything under it";
  EXPECT_TRUE(hidden);
  // Shown at 0.5 s, the second object is due at 1.5 s, half a second after the first.
  run(rt, 0.5f);
  EXPECT_FALSE(hidden);
}

TEST(PlayFX, EachTapClonesTheEffectAtItsPositionAFifthOfASecondLater) {
  Runtime rt;
  auto data = std::make_shared<TemplateData>();
  data->path = "test/sparkle.json";
  // The template's own position and rotation differ from what the clones should get, so the checks
  // at the end fail if either is carried over.
  data->root = std::make_shared<const Json>(
      Json{{"name", "Sparkle"}, {"position", {9, 9, 9}}, {"rotation", {0, 45, 0}}});
  Object* bottle = rt.createObject("Bottle");
  PlayFX* fx = bottle->add<PlayFX>();
  fx->effectToPlay = Template{data};
  fx->effectPos = {1, 2, 3};
  rt.frame(kFrame);
  // Looks among the scene's roots only, so a clone placed under the bottle would not be counted.
  auto sparkles = [&] {
    return std::count_if(rt.roots().begin(), rt.roots().end(),
                         [](Object* o) { return o->name == "Sparkle"; });
  };
  fx->onTapped();
  run(rt, 0.1f);
  fx->onTapped();
  // The taps are 6 frames apart. This is frame 11 after the first one; frame 12 brings its clone,
  // and the second tap's clone follows 6 frames later. A tap that restarted the wait would delay
  // the first clone.
  run(rt, 0.1f - kFrame);
  EXPECT_EQ(sparkles(), 0);
  rt.frame(kFrame);
  EXPECT_EQ(sparkles(), 1);
  run(rt, 0.1f);
  ASSERT_EQ(sparkles(), 2) << "one clone per tap";
  for (Object* o : rt.roots()) {
    if (o->name != "Sparkle") continue;
    EXPECT_EQ(o->parent(), nullptr);
    EXPECT_NEAR((o->position() - Vec3{1, 2, 3}).length(), 0, 1e-5f);
    EXPECT_NEAR(o->eulerAngles().y, 0, 1e-3f) << "no rotation";
  }
}

TEST(NextSceneLoader, LoadsItsSceneAfterTheDelayKeepingSurvivors) {
  testing::ContentDir dir;
  dir.write("scenes/title.json", R"({"objects": [{"name": "Title", "components": [
      {"type": "NextSceneLoader", "openSceneIndex": 1, "waitDelay": 0.5}]}]})");
  dir.write("scenes/quick.json", R"({"objects": [{"name": "Quick", "components": [
      {"type": "NextSceneLoader", "openSceneIndex": 2}]}]})");
  dir.write("scenes/game.json", R"({"objects": [{"name": "Game"}]})");
  // A scene's place in this list is its index: title 0, quick 1, game 2. The openSceneIndex values
  // above refer to these.
  dir.write("scenes/build.json",
            R"({"scenes": ["scenes/title.json", "scenes/quick.json", "scenes/game.json"]})");
  Runtime rt({.contentRoot = dir.root});
  // The list has to be loaded before a scene can be asked for by index. Both calls return their
  // errors, so empty means success.
  ASSERT_TRUE(rt.loadBuildList().empty());
  ASSERT_TRUE(rt.loadBuildScene(0).empty());
  Ref<Object> survivor = rt.createObject("Survivor");
  rt.keepAcrossLoads(survivor.get());
  rt.frame(kFrame);  // the loader's first frame starts the wait
  // 29 frames after the one that started the wait; the next frame completes the half second, and
  // the switch is already visible when that frame returns.
  run(rt, 0.5f - kFrame);
  EXPECT_NE(rt.find("Title"), nullptr);
  rt.frame(kFrame);
  EXPECT_EQ(rt.find("Title"), nullptr);
  ASSERT_NE(rt.find("Quick"), nullptr);
  EXPECT_TRUE(survivor);
  // With no delay the load still waits for the frame after the new scene's first one.
  rt.frame(kFrame);
  EXPECT_NE(rt.find("Quick"), nullptr);
  rt.frame(kFrame);
  EXPECT_EQ(rt.activeSceneIndex(), 2);
  EXPECT_NE(rt.find("Game"), nullptr);
  EXPECT_TRUE(survivor);
}

// The build as shipped: the title scene stands first and hands over to the game scene.
TEST(NextSceneLoader, TheTitleSceneOpensTheGameScene) {
  Runtime rt({.contentRoot = RD_CONTENT_DIR});
  ASSERT_TRUE(rt.loadBuildList().empty());
  ASSERT_TRUE(rt.loadBuildScene(0).empty());
  EXPECT_NE(rt.find("Canvas/Logo"), nullptr);
  // Absent now, so that finding it at the end proves the game scene was loaded.
  EXPECT_EQ(rt.find("Canvas/MainMenu/TapToPlay"), nullptr);
  // Gives up after 180 frames, or 3 s, so a loader that does nothing fails the checks below and
  // does not hang the test.
  for (int i = 0; i < 180 && rt.activeSceneIndex() == 0; ++i) rt.frame(kFrame);
  EXPECT_EQ(rt.buildScenes()[size_t(rt.activeSceneIndex())], "scenes/game.json");
  EXPECT_EQ(rt.find("Canvas/Logo"), nullptr);
  EXPECT_NE(rt.find("Canvas/MainMenu/TapToPlay"), nullptr);
}

}  // namespace
}  // namespace rd
