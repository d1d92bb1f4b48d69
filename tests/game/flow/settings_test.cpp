// The settings panel: switches stored next to "Level", applied to sound and haptics, kept across a
// restart; and headless runs that list sounds unless they are switched off.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

#include "game/flow/SettingsPanel.h"
#include "platform/audio/audio.h"
#include "platform/ui/ui.h"
#include "tests/run_program.h"

namespace rd {
namespace {

// One run of the program on a given disk: two of these on the same MemoryFiles stand for a
// restart. Member order matters: services() hands the runtime the addresses of prefs and haptics,
// so both are declared before rt, which builds them first and destroys them after it.
struct Launch {
  explicit Launch(Files& disk) : prefs(disk, "prefs.json"), rt(services()) {
    // The recorder is connected before the panel is activated, so music started by the activation
    // is caught.
    rt.facility<Audio>()->setOutput(&sound);
    // Inactive while it is configured, as content does it: creation comes on activation.
    Object* o = rt.createObject("Settings");
    o->setActive(false);
    effectsLabel = rt.createObject("SoundLabel")->add<UiText>();
    panel = o->add<SettingsPanel>();
    // Set while the object is still inactive, so the label is there when activation first writes
    // "SOUND: ON" or "SOUND: OFF" into it.
    panel->effectsLabel = effectsLabel;
    o->setActive(true);
  }
  Services services() {
    Services s;
    s.prefs = &prefs;
    s.haptics = &haptics;
    return s;
  }
  FilePrefStore prefs;
  RecordingHaptics haptics;
  RecordingAudio sound;
  Runtime rt;
  SettingsPanel* panel = nullptr;
  UiText* effectsLabel = nullptr;
};

TEST(Settings, SwitchesAreStoredAppliedAndKeptAcrossARestart) {
  // The disk is all that the two launches share, so whatever the second one knows was read from
  // it.
  MemoryFiles disk;
  {
    // The inner scope ends the first launch, runtime included, before the second one opens the
    // same disk.
    Launch first(disk);
    EXPECT_EQ(first.sound.musicName, "bar_tune") << "absent switches read as on";
    EXPECT_EQ(first.effectsLabel->text, "SOUND: ON");
    first.panel->ToggleEffects();
    first.panel->ToggleMusic();
    first.panel->ToggleHaptics();
    EXPECT_EQ(first.effectsLabel->text, "SOUND: OFF");
    // Both effects are requested just as the game would; the switches have to swallow them, so the
    // recorders stay empty.
    playSound(first.rt, "clink");
    first.rt.haptics().impact(HapticStrength::Light);
    EXPECT_TRUE(first.sound.plays.empty());
    EXPECT_EQ(first.sound.musicName, "");
    EXPECT_TRUE(first.haptics.impacts.empty());
    // Written after the three switches, so the second launch shows that neither kind of value
    // pushes the other out of the store.
    first.prefs.setInt("Level", 3);
  }
  Launch second(disk);
  EXPECT_EQ(second.prefs.getInt("Level"), 3) << "stored beside the level, which is kept";
  EXPECT_EQ(second.effectsLabel->text, "SOUND: OFF");
  EXPECT_EQ(second.sound.musicName, "");
  playSound(second.rt, "clink");
  EXPECT_TRUE(second.sound.plays.empty());
  // Music stays off; just these two are switched back on. The counts of one below also show that
  // the toggles themselves add no sound or impact.
  second.panel->ToggleEffects();
  second.panel->ToggleHaptics();
  playSound(second.rt, "clink");
  second.rt.haptics().impact(HapticStrength::Heavy);
  EXPECT_EQ(second.sound.plays.size(), 1u);
  EXPECT_EQ(second.haptics.impacts.size(), 1u);
}

TEST(Settings, HeadlessListsTheSoundsItPlaysAndNoneWhenSwitchedOff) {
  std::string on = std::string(RD_BINARY_DIR) + "/settings_sound_on.json";
  // A store left by an earlier run could hold switches or a later level; without the file the run
  // starts from the defaults.
  std::remove(on.c_str());
  auto played = rd::testing::runRingduel("--headless --bot perfect --levels 1 --prefs " + on);
  ASSERT_EQ(played.status, 0) << played.out;
  std::set<std::string> names;
  // Matches whole lines only: "sound: clink" yields "clink". The set keeps a name once however
  // often it was played.
  std::regex line("^sound: (\\S+)$");
  std::istringstream lines(played.out);
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (std::regex_match(l, m, line)) names.insert(m[1]);
  }
  for (const char* expected : {"click", "tap", "whoosh", "clink", "slide", "splash", "fanfare"})
    EXPECT_TRUE(names.count(expected)) << expected << "\n" << played.out;
  // The opposite direction: each name the run printed must also exist in the sound table.
  for (const std::string& n : names) EXPECT_NE(findSound(n), nullptr) << "no recipe for " << n;
  EXPECT_NE(played.out.find("music: bar_tune\n"), std::string::npos);

  std::string off = rd::testing::buildFile("settings_sound_off.json", R"({"SoundEffects": 0, "Music": 0})");
  auto silent = rd::testing::runRingduel("--headless --bot perfect --levels 1 --prefs " + off);
  ASSERT_EQ(silent.status, 0) << silent.out;
  EXPECT_EQ(silent.out.find("sound: "), std::string::npos) << silent.out;
  EXPECT_EQ(silent.out.find("music: "), std::string::npos) << silent.out;
  // A run that stopped early would be silent too; the completed level proves that there was
  // something to hear.
  EXPECT_NE(silent.out.find("analytics: Complete"), std::string::npos) << "the game itself is unchanged";
}

// The online switch: on by default exactly where a server is known (the host's address, else a
// stored one), off once switched off, and never on without a server; the game scene shows it only
// where a server is known.
TEST(Settings, OnlineIsOnByDefaultOnlyWhereAServerIsKnown) {
  struct Case {
    const char* given;   // the host's --online / ?server=
    const char* stored;  // "OnlineServer" in the store
    int switched;        // "Online" stored: -1 absent, else 0 / 1
    bool on;
  };
  // The second row is the odd one: a stored 1 still reads as off, because no server is known.
  const Case cases[] = {
      {"", "", -1, false},
      {"", "", 1, false},
      {"ws://127.0.0.1:8090", "", -1, true},
      {"ws://127.0.0.1:8090", "", 0, false},
      {"", "ws://127.0.0.1:8090", -1, true},
      {"", "ws://127.0.0.1:8090", 0, false},
  };
  for (const Case& c : cases) {
    MemoryPrefStore prefs;
    // An empty string or -1 leaves the key out of the store altogether, which is the absent case
    // and not a stored blank or 0.
    if (*c.stored) prefs.setString(SettingsPanel::kServerKey, c.stored);
    if (c.switched >= 0) prefs.setInt(SettingsPanel::kOnline, c.switched);
    Runtime rt(Services{.prefs = &prefs, .serverAddress = c.given});
    EXPECT_EQ(SettingsPanel::onlineOn(rt), c.on) << c.given << " / " << c.stored << " / " << c.switched;
  }
  for (const char* given : {"", "ws://127.0.0.1:8090"}) {
    Runtime rt(Services{.serverAddress = given, .contentRoot = RD_CONTENT_DIR});
    ASSERT_TRUE(rt.loadScene("scenes/game.json").empty());
    Object* online = rt.find("Canvas/Settings/Online");
    // True for a non-empty address only: with "" the lookup must give null, and the loop moves on
    // as there is no switch to press.
    EXPECT_EQ(online != nullptr, *given != 0) << "server '" << given << "'";
    if (!online) continue;
    // Online starts as on here, so a single toggle must turn it off, both on the label and in what
    // onlineOn() reports.
    rt.find("Canvas")->get<SettingsPanel>()->ToggleOnline();
    EXPECT_EQ(online->child(0)->get<UiText>()->text, "ONLINE: OFF");
    EXPECT_FALSE(SettingsPanel::onlineOn(rt));
  }
}

}  // namespace
}  // namespace rd
