// audio.h — sound effects by name, one music loop, and the player's switches and volumes.
//
// Game code says what happened; the host's output makes it heard:
//   playSound(runtime(), "clink");               // an effect at full volume and its own pitch
//   playSound(runtime(), "whoosh", 0.6f, 0.9f);  // quieter and a little lower
//   audio(runtime()).playMusic("bar_tune");      // loops until stopMusic or another playMusic
//   audio(runtime()).setEffectsOn(false);         // the player's switch: effects no longer reach the output
//
// The sounds are ours, synthesised: recipes registered by name (content/recipes/sounds.cpp, each
// beside its recipe) make mono float samples the first time an output asks for them (findSound).
// Content names a sound through a SoundName field:
//   {"type": "UiButton", "clickSound": "click"} The runtime's Audio keeps
// the switches and volumes and hands each play, with its final gain, to the host's AudioOutput:
// OpenAL in the window and the browser (backend/audio), printed lines headless, a recording in
// tests. Without an output, or without a sound card, the game runs silent and unchanged.
//
// Mixing: recipes peak at or below kEffectPeak (effects) and kMusicPeak (music), so a handful of
// effects over the music stays below full scale and no effect jumps far above the tune.
//
// Not here: positional sound, streaming, changing a sound while it plays.
// Errors: content naming a sound without a recipe is a load error naming the field (SoundName). Game
// code playing one is a programmer mistake, asserted in debug builds; a release build passes it on
// and outputs skip it (OpenAL says so once on stderr). Volumes are clamped to 0..1.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflect_fwd.h"
#include "platform/core/runtime.h"

namespace rd {

constexpr float kEffectPeak = 0.45f;
constexpr float kMusicPeak = 0.22f;

struct Sound {
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, -1..1
  float seconds() const { return float(samples.size()) / float(sampleRate); }
};
using SoundRecipe = std::function<Sound()>;

// Registers a recipe under a name; a later registration replaces it (sounds already handed out stay).
void registerSoundRecipe(std::string name, SoundRecipe recipe);
// The named sound, synthesised on first use, owned by the registry, never freed; nullptr for a name
// without a recipe.
const Sound* findSound(std::string_view name);
bool hasSoundRecipe(std::string_view name);
std::vector<std::string> soundRecipeNames();

// A sound that content names: reading one without a recipe is a load error. Empty: no sound.
struct SoundName {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const SoundName&) const = default;
};
template <>
struct Codec<SoundName> {
  static void read(const Json& j, SoundName& v, ReadContext& ctx);
  static Json write(const SoundName& v, WriteContext&);
};
RD_DECLARE_FIELD_CODEC(SoundName)
namespace reflect_detail {
template <>
struct KindOf<SoundName> {
  static std::string get() { return "sound name"; }
};
}  // namespace reflect_detail

// Where sound goes: a host's device, its console, a test's recording.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // One effect; gain 0..1 already includes every volume, pitch 1 is the recipe's own.
  virtual void play(std::string_view sound, float gain, float pitch) = 0;
  // The music loop: starts sound looping (the same name again only changes its gain); an empty
  // name stops the music.
  virtual void music(std::string_view sound, float gain) = 0;
};

class RecordingAudio : public AudioOutput {
 public:
  struct Play {
    std::string sound;
    float gain, pitch;
  };
  void play(std::string_view s, float gain, float pitch) override {
    plays.push_back({std::string(s), gain, pitch});
  }
  void music(std::string_view s, float gain) override {
    musicName = s;
    musicGain = gain;
  }
  std::vector<Play> plays;
  std::string musicName;
  float musicGain = 0;
};

// The runtime's audio facility (find it with audio(runtime)).
class Audio : public Facility {
 public:
  // The output stays the caller's; null silences.
  void setOutput(AudioOutput* out);
  void play(std::string_view sound, float volume = 1, float pitch = 1);
  void playMusic(std::string_view sound);
  void stopMusic() { playMusic(""); }
  const std::string& music() const { return music_; }

  void setEffectsOn(bool on) { effectsOn_ = on; }
  void setMusicOn(bool on);
  void setMuted(bool muted);
  void setVolumes(float master, float music, float effects);
  bool effectsOn() const { return effectsOn_; }
  bool musicOn() const { return musicOn_; }
  bool muted() const { return muted_; }
  unsigned phases() const override { return 0; }  // it acts when told, never in a frame phase

 private:
  float musicGain() const;
  void sendMusic();

  AudioOutput* out_ = nullptr;
  std::string music_;
  bool effectsOn_ = true, musicOn_ = true, muted_ = false;
  float master_ = 1, musicVolume_ = 1, effectsVolume_ = 1;
};

inline Audio& audio(Runtime& rt) { return *rt.facility<Audio>(); }
inline void playSound(Runtime& rt, std::string_view sound, float volume = 1, float pitch = 1) {
  audio(rt).play(sound, volume, pitch);
}

}  // namespace rd
