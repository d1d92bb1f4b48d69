// The audio facility: what reaches the output under the player's switches and volumes, and the
// synthesised sounds themselves (present, audible, within their mixing peaks).
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/assert.h"

namespace rd {
namespace {

// Each row runs in a fresh runtime with its own recording output, so no plays or settings carry
// over from one row to the next. The expected gain is the master volume times the effects volume
// times the play's own volume: 0.5 * 0.8 * 0.5 = 0.2 in the second row.
TEST(Audio, EffectsReachTheOutputWithEveryVolumeAppliedUnlessSwitchedOffOrMuted) {
  struct Case {
    const char* what;
    bool effectsOn, muted;
    float master, effects, volume;
    float expectedGain;  // < 0: nothing reaches the output
  };
  const Case cases[] = {
      {"full", true, false, 1, 1, 1, 1},
      {"all volumes multiply", true, false, 0.5f, 0.8f, 0.5f, 0.2f},
      {"volume above 1 is clamped", true, false, 1, 1, 3, 1},
      {"zero volume sends nothing", true, false, 1, 0, 1, -1},
      {"effects off", false, false, 1, 1, 1, -1},
      {"muted", true, true, 1, 1, 1, -1},
  };
  for (const Case& c : cases) {
    Runtime rt;
    RecordingAudio out;
    Audio& a = *rt.facility<Audio>();
    a.setOutput(&out);
    a.setEffectsOn(c.effectsOn);
    a.setMuted(c.muted);
    // The middle argument is the music volume, held at 1 because it must not affect an effect's
    // gain.
    a.setVolumes(c.master, 1, c.effects);
    playSound(rt, "clink", c.volume, 1.2f);
    if (c.expectedGain < 0) {
      EXPECT_TRUE(out.plays.empty()) << c.what;
      continue;
    }
    // Fatal on purpose: the lines below index plays[0], which does not exist if nothing was
    // recorded.
    ASSERT_EQ(out.plays.size(), 1u) << c.what;
    EXPECT_EQ(out.plays[0].sound, "clink") << c.what;
    EXPECT_FLOAT_EQ(out.plays[0].gain, c.expectedGain) << c.what;
    EXPECT_FLOAT_EQ(out.plays[0].pitch, 1.2f) << c.what;
  }
}

TEST(Audio, MusicFollowsItsSwitchMuteAndALateOutput) {
  Runtime rt;
  Audio& a = *rt.facility<Audio>();
  // The request has to be remembered, since setOutput is what later starts the tune.
  a.playMusic("bar_tune");  // no output yet
  RecordingAudio out;
  a.setOutput(&out);
  EXPECT_EQ(out.musicName, "bar_tune");
  a.setMusicOn(false);
  EXPECT_EQ(out.musicName, "");
  a.setMusicOn(true);
  a.setVolumes(1, 0.5f, 1);
  EXPECT_EQ(out.musicName, "bar_tune");
  EXPECT_FLOAT_EQ(out.musicGain, 0.5f);
  a.setMuted(true);
  EXPECT_EQ(out.musicName, "");
  // Unmuting first means the empty name checked at the end comes from stopMusic and not from the
  // mute.
  a.setMuted(false);
  a.stopMusic();
  EXPECT_EQ(out.musicName, "");
}

TEST(Sounds, EverySoundIsAudibleAndWithinItsMixingPeak) {
  std::vector<std::string> names = soundRecipeNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const Sound* s = findSound(name);
    ASSERT_NE(s, nullptr) << name;
    ASSERT_FALSE(s->samples.empty()) << name;
    float peak = 0;
    bool finite = true;
    for (float v : s->samples) {
      // Tracked apart from the peak because std::max(peak, NaN) keeps the old peak, so a NaN
      // sample would otherwise go unnoticed.
      finite = finite && std::isfinite(v);
      peak = std::max(peak, std::fabs(v));
    }
    EXPECT_TRUE(finite) << name;
    float limit = name == "bar_tune" ? kMusicPeak : kEffectPeak;
    EXPECT_GT(peak, limit * 0.3f) << name << " is nearly silent";
    // The small allowance covers float rounding in a sound scaled right up to its limit.
    EXPECT_LE(peak, limit + 1e-4f) << name;
    EXPECT_LT(s->seconds(), name == "bar_tune" ? 10.0f : 2.0f) << name;
  }
}

#ifndef NDEBUG  // release builds compile the check out and pass the name on
// A global, because the hook is a plain function and cannot carry state of its own.
std::string g_failed;
void recordFailure(const char* condition, const char*, int) { g_failed = condition; }

TEST(Audio, PlayingASoundWithoutARecipeIsAnAssertedMistake) {
  // The recording hook returns, so the code after a failed check still runs. The previous hook is
  // put back at the end for the tests that follow.
  AssertHook previous = setAssertHook(recordFailure);
  Runtime rt;
  g_failed.clear();
  playSound(rt, "clink");
  audio(rt).playMusic("bar_tune");
  audio(rt).stopMusic();
  EXPECT_EQ(g_failed, "") << "known names and the empty music pass";
  playSound(rt, "clnk");
  EXPECT_NE(g_failed.find("hasSoundRecipe"), std::string::npos) << g_failed;
  // Cleared so that the music check cannot pass on the text left by the misspelt effect.
  g_failed.clear();
  audio(rt).playMusic("bar_tun");
  EXPECT_NE(g_failed.find("hasSoundRecipe"), std::string::npos) << g_failed;
  setAssertHook(previous);
}
#endif

}  // namespace
}  // namespace rd
