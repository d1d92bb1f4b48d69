// The lobby HUD: one instance that survives scene loads and shows its start panel once, the waiting
// dots and the countdown, the winner panel, and its next and retry buttons; the player's stored
// nickname and flag.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/flow/GameManager.h"
#include "game/lobby/IoCanvasManager.h"
#include "game/lobby/PlayerProfile.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {
namespace {

constexpr float kStep = 0.02f;  // one physics step a frame, so every wait lands on a frame

// A game manager and a lobby HUD with the panels its operations switch.
struct Lobby {
  // The recorders are declared before rt, which is handed their addresses, so they are built
  // before the runtime and destroyed after it. Moving them below rt would leave it with pointers
  // to dead objects on teardown.
  RecordingHaptics haptics;
  RecordingAnalytics events;
  Runtime rt;
  GameManager* game;
  IoCanvasManager* hud;
  Object *inGame, *finish, *next, *retry;
  UiText *wait, *headline, *name;
  UiImage* flag;

  // Builds the HUD in the opposite state to the one the winner test expects: inGame and retry
  // start active, finish and next inactive, so each later check proves a switch took place. The
  // seed goes to the runtime and decides how many dot cycles come up.
  explicit Lobby(uint64_t seed = 1) : rt(Services{.analytics = &events, .haptics = &haptics, .seed = seed}) {
    game = rt.createObject("GameManager")->add<GameManager>();
    game->gameSpeed = 1;
    Object* canvas = rt.createObject("Lobby");
    canvas->add<Canvas>();
    hud = canvas->add<IoCanvasManager>();
    auto panel = [&](const char* n, Object* parent, bool active) {
      Object* o = rt.createObject(n, parent);
      o->setActive(active);
      return o;
    };
    inGame = panel("InGame", canvas, true);
    finish = panel("Finish", canvas, false);
    // The group starts fully transparent because the fade is measured upwards from 0; a group
    // already at 1 would satisfy the final check without any fade.
    finish->add<UiCanvasGroup>()->alpha = 0;
    next = panel("Next", finish, false);
    retry = panel("Retry", finish, true);
    Object* waitObject = panel("Wait", canvas, false);
    wait = waitObject->add<UiText>();
    headline = panel("Headline", finish, true)->add<UiText>();
    name = panel("Name", finish, true)->add<UiText>();
    flag = panel("Flag", finish, true)->add<UiImage>();
    // The HUD reaches its panels only through these fields. startRect is left unset here; the
    // tests of the start panel take it from the scene file instead.
    hud->inGameRect = inGame;
    hud->finishRect = finish;
    hud->nextLevelButton = next;
    hud->retryLevelButton = retry;
    hud->waitText = wait;
    hud->finishInfoText = headline;
    hud->winnerName = name;
    hud->winnerPlayerFlag = flag;
  }
  // Adding 0.5 before the cast rounds to the nearest frame count. For 1.02 s that gives 51 frames
  // even if the float division lands just under 51, where plain truncation would run one too few.
  void run(float seconds) {
    for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) rt.frame(kStep);
  }
  bool waitShown() const { return wait->object().activeSelf(); }
};

// What the waiting text showed, one entry per change, with the time it appeared.
struct Shown {
  double at;
  std::string text;
  bool waiting;  // GameManager::waitIOPlayer at that moment
};
// Starts the coroutine and steps frame by frame until the label is hidden again. The cap of 500
// frames is 10 s, enough for the longest run of about 6.2 s (four cycles and the countdown), and
// it keeps a sequence that never ends from hanging the test.
std::vector<Shown> playWaitingSequence(Lobby& l) {
  std::vector<Shown> seen;
  l.hud->start(l.hud->WaitingForOppenent());
  // Adds an entry only when the text differs from the last one, so an entry's time is the first
  // frame that showed it. A hidden label is recorded as "(hidden)" whatever text it still holds.
  auto note = [&] {
    std::string text = l.waitShown() ? l.wait->text : "(hidden)";
    if (seen.empty() || seen.back().text != text)
      seen.push_back({l.rt.time().time, text, l.game->waitIOPlayer});
  };
  // Taken before any frame runs, so entry 0 is what the label holds right after the start; the
  // dots begin at entry 1. The loop below also needs the label to be shown by now, or it ends at
  // once.
  note();
  for (int i = 0; i < 500 && l.waitShown(); ++i) {
    l.rt.frame(kStep);
    note();
  }
  return seen;
}

// The one-dot text appears once in each cycle, so counting it counts the cycles; each comparison
// adds 0 or 1.
int dotCycles(const std::vector<Shown>& seen) {
  int cycles = 0;
  for (const Shown& s : seen) cycles += s.text == "Waiting For Oppenent.";
  return cycles;
}

// The number of cycles is random, so each seed gets its own Lobby and the checks adapt to the
// count found. The set gathers the counts over all seeds, to show at the end that 1 to 4 all occur
// and not just a part of that range.
TEST(LobbyWaiting, DotsCycleOneToFourTimesInOrderThenTheCountdown) {
  std::set<int> counts;
  for (uint64_t seed = 1; seed <= 120; ++seed) {
    Lobby l(seed);
    std::vector<Shown> seen = playWaitingSequence(l);
    int cycles = dotCycles(seen);
    ASSERT_GE(cycles, 1) << "seed " << seed;
    ASSERT_LE(cycles, 4) << "seed " << seed;
    counts.insert(cycles);
    // One, two, three dots, each for 0.3 s, every cycle; then 3, 2, 1, GO ! and hidden.
    ASSERT_EQ(seen.size(), size_t(3 * cycles + 5 + 1)) << "seed " << seed;
    // Dot text d of cycle c sits at entry 1 + 3c + d. With two cycles the dots fill entries 1 to
    // 6, the countdown 7 to 10 and "(hidden)" 11, which makes the 12 entries checked above.
    for (int c = 0; c < cycles; ++c)
      for (int d = 0; d < 3; ++d) {
        const Shown& s = seen[size_t(1 + 3 * c + d)];
        ASSERT_EQ(s.text, std::string("Waiting For Oppenent") + std::string(size_t(d + 1), '.'));
        // Each text for 0.3 s; a further cycle starts at the next physics step.
        double held = d == 2 && c + 1 < cycles ? 0.3 + kStep : 0.3;
        // A text is held until the next entry appears, so the difference of the two times is its
        // duration. The last dots of the last cycle are followed by "3", so the index stays in
        // range.
        ASSERT_NEAR(seen[size_t(2 + 3 * c + d)].at - s.at, held, 1e-6) << "seed " << seed;
        ASSERT_TRUE(s.waiting);
      }
    EXPECT_EQ(seen[size_t(1 + 3 * cycles)].text, "3");
  }
  EXPECT_EQ(counts, (std::set<int>{1, 2, 3, 4})) << "every count of cycles comes up over many seeds";
}

TEST(LobbyWaiting, CountdownTimelineWithFourHeavyPulses) {
  Lobby l;
  std::vector<Shown> seen = playWaitingSequence(l);
  // Guards the subtraction below: size() is unsigned, and fewer than five entries would wrap round
  // to a huge index.
  ASSERT_GE(seen.size(), 6u);
  // Counted from the end, because the number of dot cycles before the countdown varies. With one
  // cycle there are 9 entries and "3" is entry 4.
  const Shown* three = &seen[seen.size() - 5];
  ASSERT_EQ(three->text, "3");
  // One expected entry: after is in seconds from the moment "3" appeared, not from the start of
  // the sequence.
  struct Step {
    const char* text;
    double after;
    bool waiting;
  };
  const Step timeline[] = {
      {"3", 0, true}, {"2", 0.5, true}, {"1", 1.0, true}, {"GO !", 2.0, false}, {"(hidden)", 2.5, false}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(timeline[i].text);
    EXPECT_EQ(three[i].text, timeline[i].text);
    EXPECT_NEAR(three[i].at - three->at, timeline[i].after, 1e-6);
    EXPECT_EQ(three[i].waiting, timeline[i].waiting) << "waitIOPlayer clears at GO !";
  }
  // The recorder covers the whole sequence, so exactly four pulses also means that the dots give
  // none.
  EXPECT_EQ(l.haptics.impacts, std::vector<HapticStrength>(4, HapticStrength::Heavy));
  EXPECT_TRUE(l.events.events.empty()) << "the countdown itself starts no game";
}

TEST(LobbyWinner, PanelShowsTheGivenWinnerWhateverIsSuccessSays) {
  const Sprite* flagSprite = findSprite("flag_corvia");
  for (bool isSuccess : {true, false}) {
    SCOPED_TRACE(isSuccess);
    // A fresh lobby for each value, since the panels stay switched once the winner panel has
    // opened.
    Lobby l;
    Object* source = l.rt.createObject("Source");
    UiImage* image = source->add<UiImage>();
    image->sprite = flagSprite;
    l.hud->OpenFinishRect(isSuccess, "Marlow", image);
    EXPECT_EQ(l.headline->text, "Winner");
    EXPECT_EQ(l.name->text, "Marlow");
    EXPECT_EQ(l.flag->sprite, flagSprite);
    EXPECT_TRUE(l.next->activeSelf());
    EXPECT_FALSE(l.retry->activeSelf());
    EXPECT_FALSE(l.inGame->activeSelf());
    EXPECT_TRUE(l.finish->activeSelf());
    // Halfway through the fade only a wide range is checked, so the curve may change while the 2 s
    // may not. The second run brings the total to 101 frames or 2.02 s, one step past the end.
    l.run(1);
    float half = l.finish->get<UiCanvasGroup>()->alpha;
    EXPECT_GT(half, 0.2f);
    EXPECT_LT(half, 1);
    l.run(1.02f);
    EXPECT_FLOAT_EQ(l.finish->get<UiCanvasGroup>()->alpha, 1) << "faded in over 2 s";
  }
}

TEST(LobbyButtons, NextAndRetryOnlyStartAGameThatIsNotRunning) {
  for (bool next : {true, false}) {
    SCOPED_TRACE(next ? "next" : "retry");
    Lobby l;
    l.run(kStep);
    auto press = [&] { next ? l.hud->NextLevel() : l.hud->RestartGame(); };
    press();
    EXPECT_TRUE(l.game->isGameRunning);
    ASSERT_EQ(l.events.events.size(), 1u);
    // The event count is what shows a second start: isGameRunning would read true either way.
    press();
    EXPECT_EQ(l.events.events.size(), 1u) << "pressed during a running level: nothing changes";
    EXPECT_TRUE(l.game->isGameRunning);
  }
}

// The reload goes through the scene list; the lobby HUD comes with the scene file.
struct ReloadedLobby : ::testing::Test {
  // Declared before rt so that it outlives the runtime using it. It also exists before launch(),
  // which lets a test store a nickname for the HUD to find.
  MemoryPrefStore store;
  std::unique_ptr<Runtime> rt;
  void launch() {
    rt = std::make_unique<Runtime>(Services{.prefs = &store, .contentRoot = RD_FIXTURES_DIR});
    rt->setBuildScenes({"scenes/lobby.json"});
    ASSERT_EQ(rt->loadScene("scenes/lobby.json"), std::vector<std::string>{});
    rt->frame(kStep);
  }
  // Looks the instance up on every call, so after a reload it reads whichever HUD is in place
  // then. It needs launch() first, as neither rt nor the instance is checked for null.
  Object* startPanel() const { return instanceOf<IoCanvasManager>(*rt)->startRect.get(); }
};

TEST_F(ReloadedLobby, SurvivesASceneReloadAndShowsTheStartPanelOnce) {
  launch();
  IoCanvasManager* first = instanceOf<IoCanvasManager>(*rt).get();
  ASSERT_TRUE(first);
  EXPECT_TRUE(startPanel()->activeSelf()) << "a new player is asked for a nickname";
  startPanel()->setActive(false);  // answered
  // Index 0 is the one scene that launch() put in the build list, so the same file, with its own
  // lobby HUD, is loaded a second time.
  rt->requestSceneLoad(0);
  rt->frame(kStep);
  rt->frame(kStep);
  EXPECT_EQ(instanceOf<IoCanvasManager>(*rt).get(), first) << "the same lobby HUD is still in place";
  int lobbies = 0;
  // Counts over the root objects because instanceOf gives a single HUD and would not reveal a
  // second one beside it.
  for (Object* root : rt->roots()) lobbies += root->get<IoCanvasManager>() != nullptr;
  EXPECT_EQ(lobbies, 1) << "the scene's own lobby HUD removed itself";
  EXPECT_FALSE(startPanel()->activeSelf()) << "the start panel is not shown again";
}

TEST_F(ReloadedLobby, APlayerWithAStoredNicknameIsNotAskedAgain) {
  store.setString(PlayerProfile::kNicknameKey, "Marlow");
  launch();
  EXPECT_FALSE(startPanel()->activeSelf());
}

TEST(PlayerProfileStore, AbsentOrDamagedEntriesReadAsDefaults) {
  struct Case {
    const char* what;
    std::optional<std::string> nickname;  // nullopt: absent
    int flag;
    std::string expectedNickname;
    int expectedFlag;
  };
  // Some literals are split because a hex escape takes in every hex digit that follows: "\xae"
  // joined to "A" would be read as one longer escape.
  const Case cases[] = {
      {"absent", std::nullopt, 0, "Player", 0},
      {"stored", "Marlow", 3, "Marlow", 3},
      {"empty", "", 1, "Player", 1},
      {"only spaces", "   ", 1, "Player", 1},
      {"control characters", "\x01\x1b\n", 1, "Player", 1},
      {"padded", "  Ada Byte \t", 2, "Ada Byte", 2},
      {"too long", "Abcdefghijklmnop", 2, "Abcdefghijkl", 2},
      {"broken UTF-8 dropped", "Zo\xc3\xab\xff\xc3", 2, "Zo\xc3\xab", 2},
      // U+202E (right-to-left override), U+2066, U+200B, U+FEFF and U+00AD are invisible format marks.
      {"format characters dropped",
       "\xe2\x80\xae"
       "A\xe2\x81\xa6"
       "d\xe2\x80\x8b"
       "a\xef\xbb\xbf"
       "\xc2\xad",
       2, "Ada", 2},
      // U+4E2D and U+1F600 are not in the font, which would draw them as '?'; U+00E9 and U+20AC are.
      {"characters the font lacks dropped",
       "\xe4\xb8\xadR\xf0\x9f\x98\x80"
       "\xc3\xa9\xe2\x82\xac",
       2, "R\xc3\xa9\xe2\x82\xac", 2},
      {"only undrawable characters", "\xe4\xb8\xad\xe2\x80\x8b", 2, "Player", 2},
      {"flag past the list", "Ada", 99, "Ada", 0},
      {"negative flag", "Ada", -4, "Ada", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPrefStore store;
    Runtime rt(Services{.prefs = &store});
    // An absent nickname leaves the key unwritten, which differs from the "empty" case, where an
    // empty string is stored. The flag is written in every case.
    if (c.nickname) store.setString(PlayerProfile::kNicknameKey, *c.nickname);
    store.setInt(PlayerProfile::kFlagKey, c.flag);
    // The 8 is the number of flags, so 0 to 7 are valid; 99 and -4 fall back to 0 while the
    // nickname beside them is kept.
    PlayerProfile p = PlayerProfile::load(rt.prefs(), 8);
    EXPECT_EQ(p.nickname, c.expectedNickname);
    EXPECT_EQ(p.flag, c.expectedFlag);
  }
  MemoryPrefStore store;
  Runtime rt(Services{.prefs = &store});
  store.setInt(PlayerProfile::kNicknameKey, 7);
  EXPECT_EQ(PlayerProfile::load(rt.prefs(), 8).nickname, "Player") << "a number where the nickname belongs";
}

}  // namespace
}  // namespace rd
