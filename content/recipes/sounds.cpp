// The game's sounds, synthesised (platform/audio/synth.h): each recipe is registered under its name
// where it is written, and that name is what game code plays (playSound(runtime(), "clink")) and
// content names (a button's "clickSound"). Warm, short, wooden and glassy; every effect peaks at or
// below kEffectPeak, softer ones lower, and the bar tune at kMusicPeak.
#include <cmath>

#include "content/recipes/named.h"
#include "platform/audio/synth.h"

namespace rd {
namespace {

// "tick": the needle turning at the end of its swing.
Sound tick() {
  Synth s(0.05f, 44100, 11);
  s.tone({.seconds = 0.05f, .from = 1900, .to = 1500, .gain = 1, .attack = 0.0005f, .decay = 0.008f});
  s.noise(
      {.seconds = 0.01f, .lowFrom = 7000, .high = 2500, .gain = 0.6f, .attack = 0.0005f, .decay = 0.003f});
  return s.finish(0.18f);
}
const Named<registerSoundRecipe> tickSound("tick", tick);

// "tap": the player's tap.
Sound tap() {
  Synth s(0.09f, 44100, 12);
  s.tone({.seconds = 0.09f, .from = 950, .to = 520, .gain = 1, .attack = 0.001f, .decay = 0.025f});
  s.noise({.seconds = 0.02f, .lowFrom = 5000, .high = 800, .gain = 0.5f, .attack = 0.0005f, .decay = 0.005f});
  return s.finish(0.3f);
}
const Named<registerSoundRecipe> tapSound("tap", tap);

// "whoosh": a ring thrown.
Sound whoosh() {
  Synth s(0.42f, 44100, 13);
  s.noise({.seconds = 0.42f, .lowFrom = 500, .lowTo = 2600, .high = 300, .gain = 1, .swell = 0.55f});
  return s.finish(0.28f);
}
const Named<registerSoundRecipe> whooshSound("whoosh", whoosh);

// "clink": a ring landing on its peg. A ring on a wooden peg with a glassy ring to it: a knock and a few
// inharmonic partials.
Sound clink() {
  Synth s(0.5f, 44100, 14);
  s.tone({.seconds = 0.5f, .from = 2093, .gain = 1, .attack = 0.0008f, .decay = 0.16f});
  s.tone({.seconds = 0.4f, .from = 3301, .gain = 0.6f, .attack = 0.0008f, .decay = 0.09f});
  s.tone({.seconds = 0.3f, .from = 5120, .gain = 0.35f, .attack = 0.0008f, .decay = 0.05f});
  s.tone({.seconds = 0.08f, .from = 420, .to = 300, .gain = 0.7f, .attack = 0.0008f, .decay = 0.015f});
  return s.finish(kEffectPeak);
}
const Named<registerSoundRecipe> clinkSound("clink", clink);

// "thud": a missed ring braked at the peg.
Sound thud() {
  Synth s(0.3f, 44100, 15);
  s.tone({.seconds = 0.3f, .from = 120, .to = 58, .gain = 1, .attack = 0.002f, .decay = 0.07f});
  s.noise({.seconds = 0.06f, .lowFrom = 900, .gain = 0.8f, .attack = 0.001f, .decay = 0.018f});
  return s.finish(0.42f);
}
const Named<registerSoundRecipe> thudSound("thud", thud);

// "slide": the glass moving one coaster. Glass on wood: low, rough noise that rises and falls, with a faint
// ringing of the glass.
Sound slide() {
  Synth s(0.55f, 44100, 16);
  s.noise({.seconds = 0.55f, .lowFrom = 700, .lowTo = 1100, .high = 120, .gain = 1, .swell = 0.35f});
  s.tone({.at = 0.05f, .seconds = 0.45f, .from = 1568, .gain = 0.05f, .attack = 0.05f, .decay = 0.2f});
  return s.finish(0.26f);
}
const Named<registerSoundRecipe> slideSound("slide", slide);

// "beep": a countdown step.
Sound beep() {
  Synth s(0.16f);
  s.tone({.seconds = 0.16f, .from = 660, .gain = 1, .attack = 0.005f, .wave = Wave::Triangle});
  return s.finish(0.3f);
}
const Named<registerSoundRecipe> beepSound("beep", beep);

// "go": the countdown's end.
Sound go() {
  Synth s(0.45f);
  s.tone(
      {.seconds = 0.45f, .from = 880, .gain = 1, .attack = 0.005f, .decay = 0.25f, .wave = Wave::Triangle});
  s.tone({.seconds = 0.45f,
          .from = 1318.5f,
          .gain = 0.6f,
          .attack = 0.005f,
          .decay = 0.25f,
          .wave = Wave::Triangle});
  return s.finish(0.38f);
}
const Named<registerSoundRecipe> goSound("go", go);

// "splash": the water thrown. A throw of water: a broad burst that falls away, then drips (short rising
// chirps).
Sound splash() {
  Synth s(1.1f, 44100, 17);
  s.noise({.seconds = 0.9f,
           .lowFrom = 5000,
           .lowTo = 900,
           .high = 250,
           .gain = 1,
           .attack = 0.01f,
           .decay = 0.22f});
  s.noise({.at = 0.03f, .seconds = 0.4f, .lowFrom = 1200, .gain = 0.6f, .attack = 0.02f, .decay = 0.12f});
  const float drips[][2] = {{0.35f, 1400}, {0.48f, 1900}, {0.6f, 1650}, {0.74f, 2300}, {0.9f, 1800}};
  for (auto& d : drips)
    s.tone({.at = d[0],
            .seconds = 0.05f,
            .from = d[1],
            .to = d[1] * 1.8f,
            .gain = 0.35f,
            .attack = 0.002f,
            .decay = 0.015f});
  return s.finish(kEffectPeak);
}
const Named<registerSoundRecipe> splashSound("splash", splash);

// "fanfare": a won level. C major rising to the octave, the last note held.
Sound fanfare() {
  Synth s(1.5f, 44100, 18);
  const float notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6 from A4
  for (int i = 0; i < 4; ++i) {
    float at = 0.13f * float(i), len = i == 3 ? 1.3f : 0.3f;
    s.tone({.at = at,
            .seconds = len,
            .from = noteHz(notes[i]),
            .gain = 0.8f,
            .attack = 0.01f,
            .decay = i == 3 ? 0.5f : 0.12f,
            .wave = Wave::Triangle});
    s.pluck({.at = at, .seconds = len, .pitch = noteHz(notes[i] - 12), .gain = 0.5f, .damping = 0.997f});
  }
  return s.finish(kEffectPeak);
}
const Named<registerSoundRecipe> fanfareSound("fanfare", fanfare);

// "sting": a lost level. Two soft falling notes, a minor third and then the tonic.
Sound sting() {
  Synth s(1.1f, 44100, 19);
  s.tone({.seconds = 0.4f,
          .from = noteHz(-2),
          .gain = 0.8f,
          .attack = 0.02f,
          .decay = 0.2f,
          .wave = Wave::Triangle});
  s.tone({.at = 0.3f,
          .seconds = 0.8f,
          .from = noteHz(-6),
          .to = noteHz(-6.4f),
          .gain = 0.8f,
          .attack = 0.02f,
          .decay = 0.35f,
          .wave = Wave::Triangle});
  s.pluck({.at = 0.3f,
           .seconds = 0.8f,
           .pitch = noteHz(-18),
           .gain = 0.6f,
           .damping = 0.995f,
           .brightness = 0.2f});
  return s.finish(0.34f);
}
const Named<registerSoundRecipe> stingSound("sting", sting);

// "click": a button.
Sound click() {
  Synth s(0.04f, 44100, 20);
  s.tone({.seconds = 0.04f, .from = 1250, .to = 900, .gain = 1, .attack = 0.0005f, .decay = 0.01f});
  return s.finish(0.25f);
}
const Named<registerSoundRecipe> clickSound("click", click);

Sound chime(std::initializer_list<float> semitones, float step, float peak) {
  Synth s(step * float(semitones.size()) + 0.35f);
  float at = 0;
  for (float n : semitones) {
    s.tone({.at = at, .seconds = 0.35f, .from = noteHz(n), .gain = 1, .attack = 0.002f, .decay = 0.1f});
    s.tone(
        {.at = at, .seconds = 0.2f, .from = noteHz(n + 12), .gain = 0.3f, .attack = 0.002f, .decay = 0.05f});
    at += step;
  }
  return s.finish(peak);
}

Sound missWord() {
  Synth s(0.3f);
  s.tone({.seconds = 0.3f,
          .from = 220,
          .to = 150,
          .gain = 1,
          .attack = 0.004f,
          .decay = 0.1f,
          .wave = Wave::Soft});
  return s.finish(0.26f);
}

// "perfect", "good", "miss": the word under the tap, each with its own sound.
const Named<registerSoundRecipe> perfectSound("perfect", [] { return chime({7, 11, 14}, 0.07f, 0.34f); });
const Named<registerSoundRecipe> goodSound("good", [] { return chime({7, 11}, 0.08f, 0.3f); });
const Named<registerSoundRecipe> missSound("miss", missWord);

// "bar_tune", the music. Four bars at 120 beats a minute: C, A minor, F, G. A plucked bass on the beat, the
// chord on the off-beats, and a few high notes on top; quiet enough to talk over.
Sound barTune() {
  constexpr float kBeat = 0.5f, kLoop = 8;
  Synth s(kLoop + 1.5f, 44100, 21);
  // Chord roots and their triads, in semitones from A4.
  const float roots[4] = {-21, -24, -28, -26};  // C3 A2 F2 G2
  const float triads[4][3] = {{3, 7, 10}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}};
  const float melody[16] = {15, 0, 14, 10, 12, 0, 10, 7, 8, 0, 10, 12, 14, 0, 10, 0};  // 0: rest
  for (int bar = 0; bar < 4; ++bar)
    for (int beat = 0; beat < 4; ++beat) {
      float at = kBeat * float(bar * 4 + beat);
      s.pluck({.at = at,
               .seconds = 0.9f,
               .pitch = noteHz(roots[bar] + (beat == 2 ? 7.0f : 0.0f)),
               .gain = 1,
               .damping = 0.995f,
               .brightness = 0.25f});
      for (float n : triads[bar])
        s.pluck({.at = at + kBeat * 0.5f,
                 .seconds = 0.4f,
                 .pitch = noteHz(n - 12),
                 .gain = 0.28f,
                 .damping = 0.99f,
                 .brightness = 0.35f});
      if (float m = melody[bar * 4 + beat]; m != 0)
        s.pluck({.at = at,
                 .seconds = 1.0f,
                 .pitch = noteHz(m),
                 .gain = 0.35f,
                 .damping = 0.996f,
                 .brightness = 0.6f});
    }
  return s.finishLoop(kMusicPeak, kLoop);
}
const Named<registerSoundRecipe> barTuneSound("bar_tune", barTune);

}  // namespace
}  // namespace rd
