// openal_output.h — the game's sound through OpenAL: the desktop's sound card (OpenAL Soft) and
// the browser's Web Audio (emscripten's OpenAL), from the same code.
//
//   auto out = OpenAlOutput::open();            // null without a device: the game then runs silent
//   if (out) session.printer().alsoAudio = out.get();
//
// Each sound is synthesised from its recipe and uploaded once, on its first play (the music at
// open, so that the first bars do not wait). Effects play on a small pool of sources; when all are
// busy the oldest is cut. The music loops on a source of its own.
// setPaused(true) holds every sound where it is (in a browser it also suspends the page's
// AudioContext); setPaused(false) plays on from there. Effects asked for while
// paused are dropped, a music change waits for the resume.
// What it cannot do: start before the browser allows audio (the browser resumes it on the first
// touch, click or key); report a device that goes away later (it then plays into nothing).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace rd {

class OpenAlOutput : public AudioOutput {
 public:
  static std::unique_ptr<OpenAlOutput> open();
  ~OpenAlOutput() override;
  void play(std::string_view sound, float gain, float pitch) override;
  void music(std::string_view sound, float gain) override;
  void setPaused(bool paused);
  bool paused() const { return paused_; }

 private:
  OpenAlOutput() = default;
  unsigned bufferFor(std::string_view sound);  // 0 when there is no such recipe

  void* device_ = nullptr;
  void* context_ = nullptr;
  std::map<std::string, unsigned, std::less<>> buffers_;
  std::vector<unsigned> sources_;
  size_t nextSource_ = 0;
  unsigned musicSource_ = 0;
  std::string music_;
  bool paused_ = false;
  std::vector<unsigned> held_;  // the sources that were playing when the pause came
  // The device's own pause (ALC_SOFT_pause_device), in a browser.
  void* pauseDevice_ = nullptr;
  void* resumeDevice_ = nullptr;
};

}  // namespace rd
