#include "platform/audio/audio.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/assert.h"
#include "platform/core/codec.h"
#include "platform/core/reflect.h"

namespace rd {

namespace {
struct Entry {
  SoundRecipe recipe;
  std::unique_ptr<Sound> built;
};
// Never destroyed: what it built lives as long as the process (renderers may point at it to the
// end), and freeing all of it at exit would only cost the exit time.
std::map<std::string, Entry, std::less<>>& registry() {
  static auto* r = new std::map<std::string, Entry, std::less<>>;
  return *r;
}
std::vector<std::unique_ptr<Sound>>& retired() {
  static std::vector<std::unique_ptr<Sound>> r;
  return r;
}
float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Recipes are registered before any runtime starts; runtimes in several threads then ask at once,
// so building (which may ask for other recipes) is under one recursive lock.
std::recursive_mutex& registryLock() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

void registerSoundRecipe(std::string name, SoundRecipe recipe) {
  std::lock_guard lock(registryLock());
  Entry& e = registry()[std::move(name)];
  if (e.built) retired().push_back(std::move(e.built));
  e = Entry{std::move(recipe), nullptr};
}

const Sound* findSound(std::string_view name) {
  std::lock_guard lock(registryLock());
  auto& r = registry();
  auto it = r.find(name);
  if (it == r.end()) return nullptr;
  if (!it->second.built) it->second.built = std::make_unique<Sound>(it->second.recipe());
  return it->second.built.get();
}

bool hasSoundRecipe(std::string_view name) { return registry().contains(name); }

Json Codec<SoundName>::write(const SoundName& v, WriteContext&) { return v.name; }

void Codec<SoundName>::read(const Json& j, SoundName& v, ReadContext& ctx) {
  v = {};
  if (j.is_null()) return;
  if (!j.is_string()) return ctx.error("expected a sound name, found " + jsonKind(j));
  std::string name = j.get<std::string>();
  if (!name.empty() && !hasSoundRecipe(name)) {
    std::string known;
    for (const std::string& n : soundRecipeNames()) known += (known.empty() ? "" : ", ") + n;
    return ctx.error("unknown sound '" + name + "' (known: " + known + ")");
  }
  v.name = std::move(name);
}

std::vector<std::string> soundRecipeNames() {
  std::vector<std::string> names;
  for (auto& [k, v] : registry()) names.push_back(k);
  return names;
}

void Audio::setOutput(AudioOutput* out) {
  out_ = out;
  // A new output missed earlier calls, so audible music is announced to it at once.
  if (out_ && !music_.empty() && musicGain() > 0) out_->music(music_, musicGain());
}

void Audio::play(std::string_view sound, float volume, float pitch) {
  RD_ASSERT(hasSoundRecipe(sound) && "a sound without a recipe (content/recipes/sounds.cpp)");
  if (!out_ || !effectsOn_ || muted_) return;
  float gain = unit(volume) * master_ * effectsVolume_;
  if (gain > 0) out_->play(sound, gain, pitch > 0 ? pitch : 1);
}

void Audio::playMusic(std::string_view sound) {
  RD_ASSERT((sound.empty() || hasSoundRecipe(sound)) &&
            "music without a recipe (content/recipes/sounds.cpp)");
  if (sound == music_) return;
  music_ = sound;
  sendMusic();
}

void Audio::setMusicOn(bool on) {
  if (on == musicOn_) return;
  musicOn_ = on;
  sendMusic();
}

void Audio::setMuted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  sendMusic();
}

void Audio::setVolumes(float master, float music, float effects) {
  master_ = unit(master);
  musicVolume_ = unit(music);
  effectsVolume_ = unit(effects);
  sendMusic();
}

float Audio::musicGain() const { return musicOn_ && !muted_ ? master_ * musicVolume_ : 0; }

// The output hears of the music only when what it should play changes: silence is an empty name.
void Audio::sendMusic() {
  if (!out_) return;
  float gain = musicGain();
  out_->music(gain > 0 ? std::string_view(music_) : std::string_view(), gain);
}

RD_FACILITY(Audio, 95)

RD_FIELD_CODEC(SoundName)
}  // namespace rd
