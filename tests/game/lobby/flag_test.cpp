// The side flag: fixed or drawn flag and nickname, the holder facing the camera, flagmode, and the
// closing after the game starts; the player's side takes its stored nickname and flag.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "game/flow/GameManager.h"
#include "game/lobby/FlagChoose.h"
#include "game/lobby/PlayerProfile.h"
#include "game/lobby/ProfileFlag.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {
namespace {

// Checks how a side flag picks its flag and nickname, turns its holder to the camera and goes away
// once the game runs. SideFlag builds the scene with the side switched off, so a test first sets
// the flag's fields and then calls show(), which activates the side and runs one frame. After that
// run() plays on in steps of kStep. Tests that involve a draw loop over fixed seeds handed to the
// runtime, so they repeat exactly.
constexpr float kStep = 0.02f;

const Sprite* sprite(const char* name) { return findSprite(name); }

// A camera, a game manager and one side flag on its holder, switched on once configured.
struct SideFlag {
  // Declared before rt, which keeps a pointer to it, so it is built first and destroyed last.
  MemoryPrefStore store;
  Runtime rt;
  GameManager* game;
  Object *root, *holder, *flagObject;
  FlagChoose* flag;
  UiText* nick;

  explicit SideFlag(uint64_t seed = 1) : rt(Services{.prefs = &store, .seed = seed}) {
    Object* cam = rt.createObject("Camera");
    cam->add<Camera>();
    cam->setPosition({3, 4, -5});
    game = rt.createObject("GameManager")->add<GameManager>();
    game->gameSpeed = 1;
    root = rt.createObject("Side");
    root->setActive(false);
    holder = rt.createObject("Holder", root);
    holder->setPosition({0, 2, 0});
    flagObject = rt.createObject("Flag", holder);
    flagObject->add<SpriteRenderer>();
    flag = flagObject->add<FlagChoose>();
    nick = rt.createObject("Nick", holder)->add<UiText>();
    flag->nickText = nick;
    flag->flagList = {sprite("flag_amberia"), sprite("flag_corvia"), sprite("flag_nordhav")};
    flag->nickList = {"Ada", "Bo", "Cy"};
    flag->flagmode = true;
  }
  void show() {
    root->setActive(true);
    rt.frame(kStep);
  }
  void run(float seconds) {
    // The added half rounds to the nearest whole number of frames: a quotient of 49.9999 still
    // gives 50 steps, where plain truncation would give 49.
    for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) rt.frame(kStep);
  }
  const Sprite* shownFlag() const { return flag->_sprite->sprite; }
};

TEST(SideFlag, FixedFlagAndNicknameEveryTime) {
  // Several seeds, since a fixed choice must not depend on the random draw.
  for (uint64_t seed : {1, 2, 3, 4}) {
    SideFlag s(seed);
    s.flag->flagIndex = 2;
    s.flag->yourNick = "Marlow";
    s.show();
    EXPECT_EQ(s.shownFlag(), sprite("flag_nordhav"));
    EXPECT_EQ(s.nick->text, "Marlow");
    EXPECT_TRUE(s.flag->_sprite->enabled());
  }
}

TEST(SideFlag, RandomFlagAndNicknameAreDrawnIndependently) {
  // Two flags and two nicknames allow four pairs. One draw shared by both lists would produce only
  // two of them, however many seeds are tried.
  std::set<std::pair<const Sprite*, std::string>> pairs;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    SideFlag s(seed);
    s.flag->randomize = true;
    s.flag->flagList.resize(2);
    s.flag->nickList.resize(2);
    s.show();
    pairs.insert({s.shownFlag(), s.nick->text});
  }
  EXPECT_EQ(pairs.size(), 4u) << "any flag comes with any nickname";
}

TEST(SideFlag, AOneEntryListAlwaysYieldsThatEntry) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    SideFlag s(seed);
    s.flag->randomize = true;
    // With a single entry, index 0 is the only valid one, so a draw that could reach the list's
    // size would go out of range here.
    s.flag->flagList = {sprite("flag_veldt")};
    s.flag->nickList = {"Solo"};
    s.show();
    ASSERT_EQ(s.shownFlag(), sprite("flag_veldt"));
    ASSERT_EQ(s.nick->text, "Solo");
  }
}

TEST(SideFlag, FlagmodeOffHidesTheFlagButSetsTheNickname) {
  SideFlag s;
  s.flag->flagmode = false;
  s.flag->yourNick = "Quiet";
  s.show();
  EXPECT_FALSE(s.flag->_sprite->enabled());
  EXPECT_EQ(s.nick->text, "Quiet");
}

TEST(SideFlag, HolderFacesTheCamera) {
  SideFlag s;
  s.show();
  // From the holder at (0, 2, 0) to the camera this is (3, 2, -5) before normalizing. Both vectors
  // have length 1, so a dot product of 1 means they point the same way.
  Vec3 toCamera = (Vec3{3, 4, -5} - s.holder->position()).normalized();
  Vec3 forward = s.holder->rotation() * Vec3{0, 0, 1};
  EXPECT_NEAR(dot(forward, toCamera), 1, 1e-4f);
  // The holder's local x axis stays level, which rules out any roll around the viewing direction.
  EXPECT_NEAR((s.holder->rotation() * Vec3{1, 0, 0}).y, 0, 1e-4f) << "kept upright";
}

TEST(SideFlag, CloseModeShrinksTwoSecondsAfterTheStartIsSeenAndHidesASecondLater) {
  // The run with closeMode off is the control: same timing, but the flag must stay at full size
  // and active.
  for (bool closeMode : {true, false}) {
    SCOPED_TRACE(closeMode);
    SideFlag s;
    s.flag->closeMode = closeMode;
    s.flag->yourNick = "Marlow";
    s.show();
    EXPECT_EQ(s.nick->text, "Marlow") << "chosen and shown before the game runs";
    s.run(1.0f);
    s.game->StartGame();
    // The routine looks every 0.35 s: it sees the start at most 0.35 s late.
    s.run(2.0f);
    EXPECT_EQ(s.flagObject->localScale(), (Vec3{1, 1, 1})) << "not shrinking before 2 s have passed";
    // Now 2.9 s after the start. The shrink began between 2.0 and 2.35 s and ends between 3.0 and
    // 3.35 s, so it is under way whichever look noticed the start.
    s.run(0.4f + 0.5f);
    if (closeMode) {
      EXPECT_LT(s.flagObject->localScale().x, 1);
      EXPECT_TRUE(s.flagObject->activeSelf());
    }
    // At 3.4 s even the latest possible end, 3.35 s, has passed.
    s.run(0.5f);
    EXPECT_EQ(s.flagObject->activeSelf(), !closeMode) << "gone 1 s after the shrink began";
  }
}

TEST(SideFlag, ThePlayersSideShowsTheStoredProfile) {
  struct Case {
    const char* what;
    bool stored;
    std::string expectedNick;
    const char* expectedFlag;
  };
  for (const Case& c :
       {Case{"stored", true, "Marlow", "flag_corvia"}, Case{"fresh", false, "Player", "flag_amberia"}}) {
    SCOPED_TRACE(c.what);
    SideFlag s;
    // Written after the runtime exists but before show(), so the profile must be read when the
    // side comes up. Index 1 is the second entry of flagList, flag_corvia.
    if (c.stored) {
      s.store.setString(PlayerProfile::kNicknameKey, "Marlow");
      s.store.setInt(PlayerProfile::kFlagKey, 1);
    }
    s.flag->randomize = true;  // the profile overrides the draw
    s.flagObject->add<ProfileFlag>();
    s.show();
    EXPECT_EQ(s.nick->text, c.expectedNick);
    EXPECT_EQ(s.shownFlag(), sprite(c.expectedFlag));
  }
}

}  // namespace
}  // namespace rd
