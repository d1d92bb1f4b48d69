#include "backend/audio/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace rd {

namespace {
constexpr int kEffectSources = 12;
// alcDevicePauseSOFT and alcDeviceResumeSOFT (ALC_SOFT_pause_device; the web's OpenAL has no alext.h).
using DeviceCall = void (*)(ALCdevice*);
}  // namespace

std::unique_ptr<OpenAlOutput> OpenAlOutput::open() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    std::fprintf(stderr, "ringduel: no audio device, playing silent\n");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    std::fprintf(stderr, "ringduel: the audio device refused a context, playing silent\n");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  std::unique_ptr<OpenAlOutput> out(new OpenAlOutput());
  out->device_ = device;
  out->context_ = context;
  out->sources_.resize(kEffectSources);
  alGenSources(kEffectSources, out->sources_.data());
  alGenSources(1, &out->musicSource_);
  alSourcei(out->musicSource_, AL_LOOPING, AL_TRUE);
  if (alGetError() != AL_NO_ERROR) {
    std::fprintf(stderr, "ringduel: the audio device has no sources, playing silent\n");
    return nullptr;
  }
  // In a browser the pause also suspends the page's AudioContext, whose clock would otherwise run on
  // under a stopped game. Emscripten's OpenAL always has the device pause (its minified extension
  // list cannot be asked). On the desktop holding the sources is enough (and OpenAL Soft's wave
  // driver, which the tests record with, cannot go on after a device pause).
#ifdef __EMSCRIPTEN__
  out->pauseDevice_ = alcGetProcAddress(device, "alcDevicePauseSOFT");
  out->resumeDevice_ = alcGetProcAddress(device, "alcDeviceResumeSOFT");
#endif
  return out;
}

// The order matters: a buffer still attached to a source cannot be deleted, AL calls need the
// context current, and a device closes only once its contexts are gone.
OpenAlOutput::~OpenAlOutput() {
  if (!context_) return;
  alSourceStopv(ALsizei(sources_.size()), sources_.data());
  alSourceStop(musicSource_);
  alDeleteSources(ALsizei(sources_.size()), sources_.data());
  alDeleteSources(1, &musicSource_);
  for (auto& [name, buffer] : buffers_) alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

// 16-bit buffers: every OpenAL has them (float buffers are an extension).
unsigned OpenAlOutput::bufferFor(std::string_view sound) {
  auto it = buffers_.find(sound);
  if (it != buffers_.end()) return it->second;
  const Sound* s = findSound(sound);
  ALuint buffer = 0;
  if (s && !s->samples.empty()) {
    std::vector<int16_t> pcm(s->samples.size());
    // Samples are clamped first, so that loud ones do not wrap around in 16 bits: 0.5 becomes
    // 16384 and -2.0 becomes -32767.
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s->samples[i])) * 32767.0f));
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), s->sampleRate);
    if (alGetError() != AL_NO_ERROR) buffer = 0;
  } else {
    std::fprintf(stderr, "ringduel: no sound named '%.*s'\n", int(sound.size()), sound.data());
  }
  // A failure is cached as 0 too, so a missing sound is reported once and not looked up again.
  buffers_.emplace(std::string(sound), buffer);
  return buffer;
}

void OpenAlOutput::play(std::string_view sound, float gain, float pitch) {
  if (paused_) return;  // it would ring out under the pause
  ALuint buffer = bufferFor(sound);
  if (!buffer) return;
  // A free source if there is one, else the one started longest ago.
  ALuint source = sources_[nextSource_];
  for (size_t k = 0; k < sources_.size(); ++k) {
    size_t i = (nextSource_ + k) % sources_.size();
    ALint state = 0;
    alGetSourcei(sources_[i], AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      source = sources_[i];
      nextSource_ = i;
      break;
    }
  }
  nextSource_ = (nextSource_ + 1) % sources_.size();
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, ALint(buffer));
  alSourcef(source, AL_GAIN, gain);
  alSourcef(source, AL_PITCH, pitch);
  alSourcePlay(source);
}

void OpenAlOutput::music(std::string_view sound, float gain) {
  alSourcef(musicSource_, AL_GAIN, gain);
  if (sound == music_) return;
  music_ = sound;
  alSourceStop(musicSource_);
  alSourcei(musicSource_, AL_BUFFER, 0);
  std::erase(held_, musicSource_);
  if (sound.empty()) return;
  if (ALuint buffer = bufferFor(sound)) {
    alSourcei(musicSource_, AL_BUFFER, ALint(buffer));
    if (paused_)
      held_.push_back(musicSource_);
    else
      alSourcePlay(musicSource_);
  }
}

// The sources always: a browser's device paused alone would be resumed by the page's first touch
// while the game still stands.
void OpenAlOutput::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  auto* device = static_cast<ALCdevice*>(device_);
  if (paused) {
    held_.clear();
    std::vector<ALuint> all = sources_;
    all.push_back(musicSource_);
    for (ALuint s : all) {
      ALint state = 0;
      alGetSourcei(s, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING) held_.push_back(s);
    }
    // One by one: the web's alSourcePausev and alSourcePlayv (emscripten 3.1.6) fail on their ids.
    for (ALuint s : held_) alSourcePause(s);
    if (pauseDevice_) reinterpret_cast<DeviceCall>(pauseDevice_)(device);
  } else {
    if (resumeDevice_) reinterpret_cast<DeviceCall>(resumeDevice_)(device);
    for (ALuint s : held_) alSourcePlay(s);
    held_.clear();
  }
}

}  // namespace rd
