// synth.h — a small kit for making sounds in code: tones with gliding pitch, filtered noise and
// plucked strings, laid onto a buffer at given times with simple attack/decay envelopes.
//
//   Synth s(0.3f);                                             // 0.3 s of silence at 44.1 kHz
//   s.tone({.at = 0, .seconds = 0.3f, .from = 2200, .decay = 0.12f});
//   s.noise({.at = 0, .seconds = 0.02f, .lowFrom = 6000, .gain = 0.3f});
//   registerSoundRecipe("clink", [] { ... return s.finish(kEffectPeak); });
//
// Everything is deterministic: noise comes from a seeded generator of its own, never the game's
// random numbers, so synthesising a sound changes nothing in a run.
// Not here: real-time synthesis, stereo, effects chains.
#pragma once

#include <cstdint>

#include "platform/audio/audio.h"

namespace rd {

enum class Wave { Sine, Triangle, Soft };  // Soft: a rounded square, warmer than a triangle

struct ToneDef {
  float at = 0, seconds = 0.1f;  // start and length in seconds
  float from = 440, to = 0;      // pitch in Hz, gliding (exponentially) to `to` unless 0
  float gain = 1;
  float attack = 0.003f;  // linear rise, seconds
  float decay = 0;        // exponential fall time constant; 0: holds, then fades over the last 10 ms
  Wave wave = Wave::Sine;
};

struct NoiseDef {
  float at = 0, seconds = 0.1f;
  float lowFrom = 4000, lowTo = 0;  // low-pass cut-off in Hz (glides to lowTo unless 0)
  float high = 0;                   // high-pass cut-off in Hz; 0: none
  float gain = 1;
  float attack = 0.002f, decay = 0;  // as for tones; decay 0 holds with a 10 ms fade
  float swell = 0;                   // > 0: the envelope is a rise and fall peaking at this fraction
};

struct PluckDef {
  float at = 0, seconds = 0.8f;
  float pitch = 220;
  float gain = 1;
  float damping = 0.996f;   // how long the string rings (closer to 1: longer)
  float brightness = 0.5f;  // 0 dull .. 1 bright attack
};

class Synth {
 public:
  explicit Synth(float seconds, int sampleRate = 44100, uint32_t seed = 1);
  Synth& tone(const ToneDef& d);
  Synth& noise(const NoiseDef& d);
  Synth& pluck(const PluckDef& d);
  // The buffer scaled so that its loudest sample is `peak`, with 2 ms fades at both ends.
  Sound finish(float peak);
  // The same, for a loop: what rings past the end is folded onto the start, and no end fades.
  Sound finishLoop(float peak, float loopSeconds);

 private:
  float random();  // -1..1
  int index(float seconds) const;
  Sound scaled(float peak, size_t length, bool fades);
  int rate_;
  std::vector<float> buf_;
  uint32_t state_;
};

// Frequency of a note: semitones above (below, if negative) A4 = 440 Hz.
float noteHz(float semitonesFromA4);

}  // namespace rd
