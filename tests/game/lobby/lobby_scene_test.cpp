// The game scene as shipped: tap-to-play goes through the lobby's waiting sequence and starts the
// game at "GO !", and the end of a level opens the lobby's winner panel beside the main finish
// panel, naming whoever won; next closes it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/lobby/FlagChoose.h"
#include "game/lobby/IoCanvasManager.h"
#include "game/lobby/PlayerProfile.h"
#include "game/lobby/StartPanel.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {
namespace {

// One step of 1/60 s, so 60 frames are a second, 130 about 2.2 s and 400 about 6.7 s of game time.
constexpr float kFrame = 1.0f / 60.0f;

// Runs the shipped scene on an in-memory store with recorders for haptics and analytics. Tests
// call launch() themselves, not through SetUp(), so that they can fill the store first: with a
// nickname the player counts as known, without one the start panel opens. The store and recorders
// are declared before rt and so outlive the runtime that points at them. The raw pointers lead
// into the loaded scene and are null until launch() has run.
struct GameScene : ::testing::Test {
  MemoryPrefStore store;
  RecordingHaptics haptics;
  RecordingAnalytics events;
  std::unique_ptr<Runtime> rt;
  UiText *waitText = nullptr, *winnerName = nullptr, *headline = nullptr;
  Object* winnerPanel = nullptr;

  void launch() {
    rt = std::make_unique<Runtime>(
        Services{.prefs = &store, .analytics = &events, .haptics = &haptics, .contentRoot = RD_CONTENT_DIR});
    ASSERT_EQ(rt->loadScene("scenes/game.json"), std::vector<std::string>{});
    rt->frame(kFrame);
    IoCanvasManager* lobby = instanceOf<IoCanvasManager>(*rt).get();
    ASSERT_TRUE(lobby);
    waitText = lobby->waitText.get();
    winnerName = lobby->winnerName.get();
    headline = lobby->finishInfoText.get();
    winnerPanel = lobby->finishRect.get();
  }
  // EXPECT_ and not ASSERT_, which cannot be used in a function that returns a value; the failure
  // message names the missing path.
  Object* find(const char* path) {
    Object* o = rt->find(path);
    EXPECT_TRUE(o) << path;
    return o;
  }
  // Presses the button component directly instead of tapping a screen position, so it reaches a
  // button that is hidden as well.
  void click(const char* path) { find(path)->get<UiButton>()->click(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt->frame(kFrame);
  }
  // Plays until the countdown's "GO !" starts the game; false if it never does.
  bool tapToPlayAndWaitForGo() {
    click("Canvas/MainMenu/TapToPlay");
    frames(1);
    EXPECT_TRUE(waitText->object().activeInHierarchy()) << "the waiting text shows at once";
    EXPECT_FALSE(instanceOf<GameManager>(*rt)->isGameRunning) << "the game waits for the opponent";
    // Stops on the very frame that starts the game, so the text checked next is the one shown at
    // that moment. The limit of 400 frames turns a countdown that never ends into a failure
    // instead of a hang.
    for (int i = 0; i < 400 && !instanceOf<GameManager>(*rt)->isGameRunning; ++i) frames(1);
    EXPECT_EQ(waitText->text, "GO !") << "the game starts at GO !";
    return instanceOf<GameManager>(*rt)->isGameRunning;
  }
  // The nickname over a duel side of the current level.
  static std::string sideNick(const Ref<Object>& side) {
    // A side without a flag or nickname text yields a readable placeholder, so a failed comparison
    // says what was absent.
    FlagChoose* flag = side ? side->getInChildren<FlagChoose>() : nullptr;
    return flag && flag->nickText ? flag->nickText->text : "(no side flag)";
  }
};

TEST_F(GameScene, WinnerPanelNamesWhoeverWonAndNextClosesIt) {
  store.setString(PlayerProfile::kNicknameKey, "Marlow");
  launch();
  ASSERT_TRUE(tapToPlayAndWaitForGo());
  EXPECT_EQ(sideNick(instanceOf<LevelManager>(*rt)->player), "Marlow");
  // Key C ends the level as a win for the player; key F, further down, ends it as a loss.
  rt->input().keyDown(Key::C);
  frames(2);
  EXPECT_TRUE(winnerPanel->activeInHierarchy());
  EXPECT_EQ(headline->text, "Winner");
  EXPECT_EQ(winnerName->text, "Marlow");
  EXPECT_FALSE(instanceOf<IoCanvasManager>(*rt)->nextLevelButton->activeInHierarchy())
      << "only the main finish panel's buttons are on screen";
  EXPECT_FALSE(instanceOf<IoCanvasManager>(*rt)->retryLevelButton->activeInHierarchy());
  // Gives the panel about 2.2 s on screen, so the alpha of 0 checked below comes from closing it
  // and not from a fade that had barely begun.
  frames(130);
  click("Canvas/Finish/Next");
  // Checked with no frame in between: the click itself must close the panel and reset its alpha.
  EXPECT_FALSE(winnerPanel->activeSelf());
  EXPECT_EQ(winnerPanel->get<UiCanvasGroup>()->alpha, 0) << "the next opening fades in again";

  frames(2);
  ASSERT_TRUE(tapToPlayAndWaitForGo());
  // Taken from the level now being played, before it ends, so that the winner panel can be
  // compared with the name seen during the duel.
  std::string opponent = sideNick(instanceOf<LevelManager>(*rt)->person);
  EXPECT_NE(opponent, "Marlow");
  rt->input().keyDown(Key::F);
  frames(2);
  EXPECT_TRUE(winnerPanel->activeInHierarchy());
  EXPECT_EQ(winnerName->text, opponent) << "the opponent won";
}

// A runner level has no two sides: no versus strip through the run, no winner panel at its end
// (won or lost), and its finish card speaks of the run, not of aim. The duel before it has them.
TEST_F(GameScene, ARunnerLevelShowsNoDuelPieces) {
  store.setString(PlayerProfile::kNicknameKey, "Marlow");
  launch();
  const std::vector<Template>& levels = instanceOf<LevelManager>(*rt)->levelPrefabList;
  // Looks the runner level up by its template path, so the test does not depend on where the
  // shipped list places it.
  auto runner = std::find_if(levels.begin(), levels.end(),
                             [](const Template& t) { return t.path().find("runner") != std::string::npos; });
  ASSERT_NE(runner, levels.end());
  // Both belong to the Canvas and not to a level, so these pointers are used across all the level
  // changes below.
  Object* versus = find("Canvas/InGame/Versus");
  UiText* cheer = find("Canvas/Finish/Cheer")->get<UiText>();

  ASSERT_TRUE(tapToPlayAndWaitForGo());
  EXPECT_TRUE(versus->activeInHierarchy()) << "a duel names both sides";
  rt->input().keyDown(Key::C);
  frames(2);
  EXPECT_TRUE(winnerPanel->activeInHierarchy());
  EXPECT_NE(cheer->text.find("aim"), std::string::npos) << cheer->text;

  // The loss comes first, so both finish cards are left once: the first pass leaves the won duel
  // through Next, the second leaves the lost run through Retry.
  for (Key end : {Key::F, Key::C}) {
    frames(130);
    click(find("Canvas/Finish/Next")->activeSelf() ? "Canvas/Finish/Next" : "Canvas/Finish/Retry");
    // Overrides the level that Next or Retry led to: the iterator's distance from the start is the
    // template's index in the list, and SetLevel() then brings that level in.
    instanceOf<LevelManager>(*rt)->level = int(runner - levels.begin());
    instanceOf<LevelManager>(*rt)->SetLevel();
    frames(2);
    ASSERT_TRUE(tapToPlayAndWaitForGo());
    frames(60);
    EXPECT_FALSE(versus->activeInHierarchy()) << "a run has no versus strip";
    rt->input().keyDown(end);
    frames(2);
    // The main finish panel must be open, otherwise a missing winner panel could just mean that
    // the run had not ended.
    EXPECT_TRUE(find("Canvas/Finish")->activeInHierarchy());
    EXPECT_FALSE(winnerPanel->activeInHierarchy())
        << "no winner panel after a run, " << (end == Key::C ? "won" : "lost");
    EXPECT_EQ(cheer->text.find("aim"), std::string::npos) << cheer->text;
    // The search is case-sensitive, so both spellings are tried: "Run" may open a sentence.
    bool running =
        cheer->text.find("run") != std::string::npos || cheer->text.find("Run") != std::string::npos;
    EXPECT_TRUE(running) << "the card speaks of the run: " << cheer->text;
  }
}

TEST_F(GameScene, ASecondPlayDuringTheWaitIsDropped) {
  store.setString(PlayerProfile::kNicknameKey, "Marlow");
  launch();
  click("Canvas/MainMenu/TapToPlay");
  // Half a second, which is still within the wait for the opponent.
  frames(30);
  click("Canvas/MainMenu/TapToPlay");  // hidden by now; pressed from code all the same
  frames(400);
  EXPECT_TRUE(instanceOf<GameManager>(*rt)->isGameRunning);
  // One countdown gives exactly four heavy impacts; a second sequence started by the other press
  // would add to them.
  EXPECT_EQ(haptics.impacts, std::vector<HapticStrength>(4, HapticStrength::Heavy)) << "one countdown";
  EXPECT_EQ(events.events.size(), 1u) << "one start";
}

TEST_F(GameScene, ANewPlayerNamesThemselvesOnTheStartPanel) {
  launch();
  Object* panel = instanceOf<IoCanvasManager>(*rt)->startRect.get();
  ASSERT_TRUE(panel->activeInHierarchy()) << "a fresh store: the start panel asks";
  StartPanel* start = panel->get<StartPanel>();
  EXPECT_EQ(start->nickField->text, "") << "an empty field shows its placeholder";
  EXPECT_EQ(sideNick(instanceOf<LevelManager>(*rt)->player), "Player") << "the default until answered";
  // The spaces around the name are deliberate: the store, the side flag and the reopened panel
  // must all show it trimmed.
  start->nickField->text = "  Marlow  ";
  // An index into the country options. The same 3 must come back as the stored flag, as the sprite
  // on the player's side and as the choice when the panel is reopened.
  start->countryDropDown->value = 3;
  click("Lobby/Start/Card/Play");
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(store.getString(PlayerProfile::kNicknameKey), "Marlow");
  EXPECT_EQ(store.getInt(PlayerProfile::kFlagKey), 3);
  EXPECT_EQ(sideNick(instanceOf<LevelManager>(*rt)->player), "Marlow") << "the side flag shows it at once";
  FlagChoose* mine = instanceOf<LevelManager>(*rt)->player->getInChildren<FlagChoose>();
  // Compares sprite pointers: the side must use the very image that the dropdown offers at that
  // index.
  EXPECT_EQ(mine->_sprite->sprite, start->countryDropDown->optionImages[3]);

  click("Canvas/MainMenu/Profile");
  EXPECT_TRUE(panel->activeInHierarchy()) << "the main menu's button reopens it";
  EXPECT_EQ(start->nickField->text, "Marlow");
  EXPECT_EQ(start->countryDropDown->value, 3);
}

// The flag is picked from a grid of every country rather than stepped through one at a time: a tap
// on the flag box opens it, a tile shows each flag with its name (the current one highlighted), and
// a tap on a tile chooses it and closes the grid.
TEST_F(GameScene, TheFlagIsPickedFromAGridOfEveryCountry) {
  launch();
  UiDropdown* country = instanceOf<IoCanvasManager>(*rt)->startRect->get<StartPanel>()->countryDropDown.get();
  // A known starting choice, so tile 1 must be the highlighted one and the later pick of tile 4 is
  // a real change.
  country->value = 1;
  click("Lobby/Start/Card/Country/Open");
  Object* grid = rt->find("Lobby/Start/Flags/Card/Grid");
  ASSERT_TRUE(grid && grid->activeInHierarchy());
  // One tile per country in option order, which is what lets child(4) be compared with options[4]
  // below.
  ASSERT_EQ(grid->childCount(), int(country->options.size()));
  // Copies, not references: the highlight colour is needed again after another tile has been
  // picked.
  Color chosen = grid->child(1)->get<UiImage>()->color, other = grid->child(0)->get<UiImage>()->color;
  EXPECT_NE(chosen.b, other.b) << "the current flag stands out";
  Object* tile = grid->child(4);
  EXPECT_EQ(tile->findChild("Flag")->get<UiImage>()->sprite, country->optionImages[4]);
  EXPECT_EQ(tile->findChild("Name")->get<UiText>()->text, country->options[4]);
  EXPECT_EQ(country->value, 1) << "opening the grid changes nothing";

  // The path is built from the tile's own name, so the test relies on its position only.
  click(("Lobby/Start/Flags/Card/Grid/" + tile->name).c_str());
  EXPECT_EQ(country->value, 4);
  EXPECT_FALSE(grid->activeInHierarchy());
  click("Lobby/Start/Card/Country/Open");
  // Reopening must not add a second set of tiles, and the highlight must have moved from tile 1 to
  // tile 4.
  EXPECT_EQ(grid->childCount(), int(country->options.size())) << "opened again: the same tiles";
  EXPECT_EQ(grid->child(4)->get<UiImage>()->color.b, chosen.b);
}

TEST_F(GameScene, TheFlagChoicesAndEverySideFlagListTheSameFlags) {
  launch();
  const std::vector<const Sprite*>& choices =
      instanceOf<IoCanvasManager>(*rt)->startRect->get<StartPanel>()->countryDropDown->optionImages;
  // Names and images are separate lists sharing one index, so their lengths have to agree.
  EXPECT_EQ(choices.size(), instanceOf<IoCanvasManager>(*rt)->countryDropDown->options.size());
  EXPECT_GE(choices.size(), 8u);
  for (const Ref<Object>* side :
       {&instanceOf<LevelManager>(*rt)->player, &instanceOf<LevelManager>(*rt)->person}) {
    FlagChoose* flag = (*side)->getInChildren<FlagChoose>();
    ASSERT_TRUE(flag);
    // Vector equality covers order as well as content; the same flags in another order would show
    // a different country for a stored index.
    EXPECT_EQ(flag->flagList, choices) << "a stored flag index means the same flag everywhere";
  }
  FlagChoose* opponent = instanceOf<LevelManager>(*rt)->person->getInChildren<FlagChoose>();
  EXPECT_GE(opponent->nickList.size(), 12u);
}

}  // namespace
}  // namespace rd
