// The sound output's pause, recorded through OpenAL Soft's wave driver: what was playing when the
// pause came (the music and an effect midway) falls silent until the resume and then plays on.
// The driver records in real time, so the figures compare with the clock's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/audio/openal_output.h"
#include "tests/wav_samples.h"

namespace rd {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Three seconds of a steady tone: longer than the whole recording, so it would ring through a pause.
Sound steadyTone() {
  Sound s;
  s.samples.resize(size_t(s.sampleRate) * 3);
  for (size_t i = 0; i < s.samples.size(); ++i)
    s.samples[i] = 0.3f * std::sin(float(i) * 2 * 3.14159265f * 440 / float(s.sampleRate));
  return s;
}

TEST(OpenAlPause, WhatPlaysFallsSilentUntilTheResumeAndThenPlaysOn) {
  std::string wav = std::string(RD_BINARY_DIR) + "/openal_pause.wav";
  std::string conf = std::string(RD_BINARY_DIR) + "/openal_pause.alsoftrc";
  std::remove(wav.c_str());
  std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  registerSoundRecipe("test_steady_tone", steadyTone);

  std::unique_ptr<OpenAlOutput> out = OpenAlOutput::open();
  ASSERT_TRUE(out) << "the wave driver opened no device";
  Clock::time_point start = Clock::now();
  out->music("test_steady_tone", 1);
  out->play("test_steady_tone", 1, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  out->setPaused(true);
  double before = secondsSince(start);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  out->play("test_steady_tone", 1, 1);  // dropped: nothing starts under the pause
  out->setPaused(false);
  double paused = secondsSince(start) - before;
  Clock::time_point resumed = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  double after = secondsSince(resumed);
  out.reset();  // closes the file

  std::optional<std::vector<float>> samples = testing::readWavSamples(wav);
  ASSERT_TRUE(samples) << "no WAV recorded";
  size_t audibleFrames = 0;
  for (size_t i = 0; i + 1 < samples->size(); i += 2)
    audibleFrames += std::fabs((*samples)[i]) > 1e-3f || std::fabs((*samples)[i + 1]) > 1e-3f;
  double audible = double(audibleFrames) / 44100;
  EXPECT_LT(audible, before + after + paused / 2) << "sound went on under the pause";
  EXPECT_GT(audible, before + after / 2) << "the sound did not come back after the resume";
}

}  // namespace
}  // namespace rd
