/*
 * Builds sounds by adding layers into one float buffer and scaling the result at the end. Tones,
 * noise and plucks sum into the same samples, so their gains matter only relative to each other.
 * Noise and plucks draw from one shared generator state, so reordering those calls changes the
 * sound. Layers running past the buffer's end are cut there.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace rd {

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kEndFade = 0.01f;

// With decay 0 the level holds at 1 and then falls linearly: for length 0.1, t = 0.095 gives 0.5.
// The clamp stops a t beyond length from turning negative.
float envelope(float t, float length, float attack, float decay) {
  float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
  float d = decay > 0 ? std::exp(-t / decay) : std::min(1.0f, (length - t) / kEndFade);
  return a * std::max(0.0f, d);
}

float waveAt(Wave w, float phase) {  // phase in turns, 0..1
  switch (w) {
    case Wave::Triangle:
      return 4 * std::fabs(phase - 0.5f) - 1;
    case Wave::Soft:
      return std::tanh(3 * std::sin(kTwoPi * phase)) * 0.8f;
    default:
      return std::sin(kTwoPi * phase);
  }
}

// One-pole low-pass coefficient for a cut-off frequency.
float onePole(float hz, int rate) { return 1 - std::exp(-kTwoPi * std::max(hz, 1.0f) / float(rate)); }
}  // namespace

float noteHz(float semitones) { return 440.0f * std::pow(2.0f, semitones / 12.0f); }

// Setting the lowest seed bit keeps the xorshift state non-zero, since zero would stay zero
// forever; seeds 2 and 3 therefore give the same noise. The buffer holds at least one sample.
Synth::Synth(float seconds, int sampleRate, uint32_t seed)
    : rate_(sampleRate),
      buf_(size_t(std::max(1, int(seconds * float(sampleRate)))), 0.0f),
      state_(seed | 1) {}

float Synth::random() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return float(state_ & 0xffffff) / float(0x800000) - 1;
}

int Synth::index(float seconds) const { return int(std::lround(seconds * float(rate_))); }

Synth& Synth::tone(const ToneDef& d) {
  int start = index(d.at), n = index(d.seconds);
  float phase = 0;
  for (int i = 0; i < n && start + i < int(buf_.size()); ++i) {
    if (start + i < 0) continue;
    float t = float(i) / float(rate_);
    // Equal times give equal pitch ratios: from 400 to 100 Hz, the halfway point is 200.
    float hz = d.to > 0 ? d.from * std::pow(d.to / d.from, t / d.seconds) : d.from;
    // Phase is accumulated per sample, so a gliding pitch bends the wave without jumps.
    phase += hz / float(rate_);
    phase -= std::floor(phase);
    buf_[size_t(start + i)] += d.gain * envelope(t, d.seconds, d.attack, d.decay) * waveAt(d.wave, phase);
  }
  return *this;
}

Synth& Synth::noise(const NoiseDef& d) {
  int start = index(d.at), n = index(d.seconds);
  float low = 0, high = 0;
  for (int i = 0; i < n && start + i < int(buf_.size()); ++i) {
    float t = float(i) / float(rate_);
    float cut = d.lowTo > 0 ? d.lowFrom * std::pow(d.lowTo / d.lowFrom, t / d.seconds) : d.lowFrom;
    low += onePole(cut, rate_) * (random() - low);
    float v = low;
    if (d.high > 0) {
      // Subtracting a slower average of the signal leaves what lies above the high-pass cut-off.
      high += onePole(d.high, rate_) * (low - high);
      v = low - high;
    }
    // The exponent maps the swell fraction to 0.5, where the sine peaks: swell 0.25 gives exponent
    // 0.5, and 0.25 to that power is 0.5. Attack and decay are ignored here.
    float env = d.swell > 0
                    ? std::sin(3.14159265f * std::pow(t / d.seconds, std::log(0.5f) / std::log(d.swell)))
                    : envelope(t, d.seconds, d.attack, d.decay);
    if (start + i >= 0) buf_[size_t(start + i)] += d.gain * env * v;
  }
  return *this;
}

// A plucked string: a burst of noise circulating in a delay line one period long, softened a
// little on every pass (two-point average, damping).
Synth& Synth::pluck(const PluckDef& d) {
  // Whole samples round the pitch: 44100 / 220 becomes 200 samples, which sounds at 220.5 Hz.
  int period = std::max(2, int(std::lround(float(rate_) / d.pitch)));
  std::vector<float> line(static_cast<size_t>(period));
  float smooth = 0;
  for (auto& v : line) {
    // Brightness 1 keeps the raw noise; 0 takes only a fifth of each step, dulling the attack.
    smooth += (1.0f - 0.8f * (1 - d.brightness)) * (random() - smooth);
    v = smooth;
  }
  int start = index(d.at), n = index(d.seconds);
  size_t k = 0;
  for (int i = 0; i < n && start + i < int(buf_.size()); ++i) {
    size_t next = (k + 1) % line.size();
    float out = line[k];
    line[k] = d.damping * 0.5f * (line[k] + line[next]);
    k = next;
    float fade = std::min(1.0f, float(n - i) / (kEndFade * float(rate_)));
    if (start + i >= 0) buf_[size_t(start + i)] += d.gain * out * fade;
  }
  return *this;
}

Sound Synth::scaled(float peak, size_t length, bool fades) {
  float loudest = 0;
  for (size_t i = 0; i < length; ++i) loudest = std::max(loudest, std::fabs(buf_[i]));
  Sound s;
  s.sampleRate = rate_;
  s.samples.assign(buf_.begin(), buf_.begin() + long(length));
  // A silent buffer gets factor 0 instead of a division by zero.
  float k = loudest > 0 ? peak / loudest : 0;
  // At 44100 Hz the ramp is 88 samples; capping it at half the length keeps short sounds' fades
  // from overlapping.
  size_t ramp = fades ? std::min(length / 2, size_t(rate_ / 500)) : 0;
  for (size_t i = 0; i < length; ++i) {
    float f = 1;
    if (i < ramp) f = float(i) / float(ramp);
    if (length - 1 - i < ramp) f = std::min(f, float(length - 1 - i) / float(ramp));
    s.samples[i] *= k * f;
  }
  return s;
}

Sound Synth::finish(float peak) { return scaled(peak, buf_.size(), true); }

Sound Synth::finishLoop(float peak, float loopSeconds) {
  size_t loop = std::min(buf_.size(), size_t(std::max(1, index(loopSeconds))));
  // With a loop of 44100 samples, sample 44100 is added to sample 0. This changes the buffer
  // itself.
  for (size_t i = loop; i < buf_.size(); ++i) buf_[i % loop] += buf_[i];
  return scaled(peak, loop, false);
}

}  // namespace rd
