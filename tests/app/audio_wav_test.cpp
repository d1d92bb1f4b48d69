// The real desktop sound output, recorded: OpenAL Soft's wave driver writes what plays to a WAV file
// (32-bit float, stereo), so a headless duel played through it in real time must be audible, must
// not clip, and must be silent with sound and music switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/wav_samples.h"

namespace {

struct Recording {
  bool ok = false;
  float peak = 0;
  size_t samples = 0;
};

Recording readWav(const std::string& path) {
  Recording r;
  std::optional<std::vector<float>> samples = rd::testing::readWavSamples(path);
  if (!samples) return r;
  r.ok = true;
  r.samples = samples->size();
  for (float v : *samples) r.peak = std::max(r.peak, std::fabs(v));
  return r;
}

Recording play(const std::string& name, const std::string& prefsText) {
  std::string dir = RD_BINARY_DIR;
  std::string wav = dir + "/" + name + ".wav", conf = dir + "/" + name + ".alsoftrc";
  std::remove(wav.c_str());
  std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav << "\n";
  std::string prefs = rd::testing::buildFile(name + "_prefs.json", prefsText);
  std::string cmd = "ALSOFT_CONF=" + conf + " " + dir +
                    "/ringduel --headless --sound --bot perfect --seconds 7 --prefs " + prefs +
                    " > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return readWav(wav);
}

TEST(SoundOutput, ADuelIsAudibleWithoutClippingAndSilentWhenSwitchedOff) {
  Recording on = play("sound_on", "{}");
  ASSERT_TRUE(on.ok) << "no WAV recorded";
  EXPECT_GT(on.samples, 44100u * 2 * 4) << "several seconds of stereo";
  EXPECT_GT(on.peak, 0.05f) << "audible";
  EXPECT_LE(on.peak, 1.0f) << "no clipping";

  Recording off = play("sound_off", R"({"SoundEffects": 0, "Music": 0})");
  ASSERT_TRUE(off.ok);
  EXPECT_GT(off.samples, 44100u * 2 * 4);
  EXPECT_EQ(off.peak, 0.0f) << "silent when switched off";
}

}  // namespace
