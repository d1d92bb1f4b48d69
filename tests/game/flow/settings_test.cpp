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

struct Launch {
  explicit Launch(const std::string& prefsPath) : prefs(prefsPath), rt(services()) {
    rt.facility<Audio>()->setOutput(&sound);
    // Inactive while it is configured, as content does it: creation comes on activation.
    Object* o = rt.createObject("Settings");
    o->setActive(false);
    effectsLabel = rt.createObject("SoundLabel")->add<UiText>();
    panel = o->add<SettingsPanel>();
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
  std::string path = std::string(RD_BINARY_DIR) + "/settings_restart.json";
  std::remove(path.c_str());
  {
    Launch first(path);
    EXPECT_EQ(first.sound.musicName, "bar_tune") << "absent switches read as on";
    EXPECT_EQ(first.effectsLabel->text, "SOUND: ON");
    first.panel->ToggleEffects();
    first.panel->ToggleMusic();
    first.panel->ToggleHaptics();
    EXPECT_EQ(first.effectsLabel->text, "SOUND: OFF");
    playSound(first.rt, "clink");
    first.rt.haptics().impact(HapticStrength::Light);
    EXPECT_TRUE(first.sound.plays.empty());
    EXPECT_EQ(first.sound.musicName, "");
    EXPECT_TRUE(first.haptics.impacts.empty());
    first.prefs.setInt("Level", 3);
  }
  Launch second(path);
  EXPECT_EQ(second.prefs.getInt("Level"), 3) << "stored beside the level, which is kept";
  EXPECT_EQ(second.effectsLabel->text, "SOUND: OFF");
  EXPECT_EQ(second.sound.musicName, "");
  playSound(second.rt, "clink");
  EXPECT_TRUE(second.sound.plays.empty());
  second.panel->ToggleEffects();
  second.panel->ToggleHaptics();
  playSound(second.rt, "clink");
  second.rt.haptics().impact(HapticStrength::Heavy);
  EXPECT_EQ(second.sound.plays.size(), 1u);
  EXPECT_EQ(second.haptics.impacts.size(), 1u);
}

TEST(Settings, HeadlessListsTheSoundsItPlaysAndNoneWhenSwitchedOff) {
  std::string on = std::string(RD_BINARY_DIR) + "/settings_sound_on.json";
  std::remove(on.c_str());
  auto played = rd::testing::runRingduel("--headless --bot perfect --levels 1 --prefs " + on);
  ASSERT_EQ(played.status, 0) << played.out;
  std::set<std::string> names;
  std::regex line("^sound: (\\S+)$");
  std::istringstream lines(played.out);
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (std::regex_match(l, m, line)) names.insert(m[1]);
  }
  for (const char* expected : {"click", "tap", "whoosh", "clink", "slide", "splash", "fanfare"})
    EXPECT_TRUE(names.count(expected)) << expected << "\n" << played.out;
  for (const std::string& n : names) EXPECT_NE(findSound(n), nullptr) << "no recipe for " << n;
  EXPECT_NE(played.out.find("music: bar_tune\n"), std::string::npos);

  std::string off = rd::testing::buildFile("settings_sound_off.json", R"({"SoundEffects": 0, "Music": 0})");
  auto silent = rd::testing::runRingduel("--headless --bot perfect --levels 1 --prefs " + off);
  ASSERT_EQ(silent.status, 0) << silent.out;
  EXPECT_EQ(silent.out.find("sound: "), std::string::npos) << silent.out;
  EXPECT_EQ(silent.out.find("music: "), std::string::npos) << silent.out;
  EXPECT_NE(silent.out.find("analytics: Complete"), std::string::npos) << "the game itself is unchanged";
}

}  // namespace
}  // namespace rd
