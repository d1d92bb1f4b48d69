/*
 * Sets up a game run for a host and reports what happens in it. Session builds the runtime with
 * one ConsolePrinter as log, analytics, haptics and audio output, and start() then loads the build
 * list and a scene. The printer counts what arrives, prints it and hands it on to the host's own
 * sinks. It needs the runtime for time stamps and level results, so the two are linked right after
 * the runtime exists.
 */
#include "app/session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/user_path.h"
#include "platform/core/content.h"

#ifndef RD_CONTENT_DIR
#define RD_CONTENT_DIR "content"
#endif

namespace rd::app {

// Colour is decided once, from whether stdout is a terminal, so piped output stays plain text.
ConsolePrinter::ConsolePrinter(bool logTimes) : logTimes_(logTimes), colour_(::isatty(1) != 0) {}

void ConsolePrinter::stamp() {
  // Before setRuntime there is no clock to read, so lines go out unstamped. A time of 12.5 prints
  // as "[  12.500] ".
  if (logTimes_ && rt_) std::printf("[%8.3f] ", rt_->time().time);
}

void ConsolePrinter::line(std::string_view text) {
  ++lines;
  if (quiet) return;
  stamp();
  // The text itself is never changed; only a terminal gets the markup as colour.
  std::string shown = colour_ ? markupToAnsi(text) : std::string(text);
  std::printf("%s\n", shown.c_str());
  if (alsoLog) alsoLog->line(text);
}

void ConsolePrinter::progression(ProgressStatus s, std::string_view name) {
  // Counts and level results come before the quiet check, so a quiet run still gathers them.
  ++events;
  if (s == ProgressStatus::Complete) ++completed;
  if (s == ProgressStatus::Fail) ++failed;
  if (rt_ && s == ProgressStatus::Start) results.started(*rt_);
  if (rt_ && s != ProgressStatus::Start) results.finished(*rt_, s == ProgressStatus::Complete);
  if (quiet) return;
  stamp();
  std::printf("analytics: %s \"%.*s\"\n", progressName(s), int(name.size()), name.data());
  if (tellStory && rt_ && s != ProgressStatus::Start) {
    stamp();
    std::printf("%s\n", results.storyLine().c_str());
  }
  if (alsoAnalytics) alsoAnalytics->progression(s, name);
}

void ConsolePrinter::impact(HapticStrength s) {
  ++impacts;
  if (quiet) return;
  stamp();
  std::printf("haptic: %s\n", hapticName(s));
  if (alsoHaptics) alsoHaptics->impact(s);
}

void ConsolePrinter::play(std::string_view sound, float gain, float pitch) {
  ++sounds;
  if (quiet) return;
  stamp();
  // A string_view need not end in a null byte, so the length is passed as the precision.
  std::printf("sound: %.*s\n", int(sound.size()), sound.data());
  if (alsoAudio) alsoAudio->play(sound, gain, pitch);
}

void ConsolePrinter::music(std::string_view sound, float gain) {
  // Only a change of name is printed, but a repeated name still reaches alsoAudio below, so a new
  // gain gets through.
  if (sound != music_) {
    music_ = sound;
    if (quiet) return;
    stamp();
    std::printf("music: %.*s\n", sound.empty() ? 3 : int(sound.size()), sound.empty() ? "off" : sound.data());
  }
  if (alsoAudio) alsoAudio->music(sound, gain);
}

std::string contentRoot(const Options& o) {
  if (!o.contentRoot.empty()) return o.contentRoot;
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("RINGDUEL_CONTENT"); env && *env) return env;
  return RD_CONTENT_DIR;
}

std::unique_ptr<FilePrefStore> openPlayerPrefs(const std::string& path) {
  auto prefs = std::make_unique<FilePrefStore>(
      systemFiles(), path, [](const std::string& w) { std::fprintf(stderr, "%s\n", w.c_str()); });
  for (const char* key : kRisingPrefs) prefs->keepHighest(key);
  return prefs;
}

Session::Session(const Options& options, PrefStore* prefs, Network* network)
    : options_(options), printer_(options.logTimes) {
  Services s;
  s.network = network;
  s.serverAddress = options.online;
  // printer_ is declared before runtime_, so it is destroyed after the runtime that holds these
  // pointers.
  s.log = &printer_;
  s.analytics = &printer_;
  s.haptics = &printer_;
  s.prefs = prefs;
  s.seed = options.seed;
  s.contentRoot = contentRoot(options);
  runtime_ = std::make_unique<Runtime>(s);
  printer_.setRuntime(runtime_.get());
  runtime_->facility<Audio>()->setOutput(&printer_);
  runtime_->setScreenSize({float(options.width), float(options.height)});
}

bool Session::start() {
  Runtime& rt = *runtime_;
  auto errors = rt.loadBuildList();
  if (errors.empty()) {
    std::string scene = options_.scene, error;
    // On success scene has been rewritten in place, and loadScene below gets the resolved path.
    if (!scene.empty() && !resolveUserPath("--scene", scene, PathKind::File, rt.content().root(), error))
      errors = {error};
    else if (!scene.empty())
      errors = rt.loadScene(scene);
    else if (rt.buildScenes().empty())
      errors = {"no scene: give --scene FILE or list scenes in " + rt.content().root() +
                "/scenes/build.json"};
    else
      errors = rt.loadBuildScene(0);
  }
  for (auto& e : errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  return errors.empty();
}

}  // namespace rd::app
