// session.h — what every host sets up the same way: the runtime with its services (console log,
// analytics and haptics printed or recorded, preferences), the build list and the first scene.
// The hosts (window, headless, web) differ only in how they feed input and pace frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/level_results.h"
#include "app/options.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"

namespace rd::app {

// Prints every console line (optionally stamped with game time), analytics event, haptic and sound
// ("sound: clink"; "music: bar_tune" when the music changes, "music: off" when it stops).
class ConsolePrinter : public LogSink, public AnalyticsSink, public HapticsSink, public AudioOutput {
 public:
  explicit ConsolePrinter(bool logTimes);
  void line(std::string_view text) override;
  void progression(ProgressStatus s, std::string_view name) override;
  void impact(HapticStrength s) override;
  void play(std::string_view sound, float gain, float pitch) override;
  void music(std::string_view sound, float gain) override;
  void setRuntime(Runtime* rt) { rt_ = rt; }
  // A host's own sinks that get every line, event and impact too (the web page's lists, vibration).
  LogSink* alsoLog = nullptr;
  AnalyticsSink* alsoAnalytics = nullptr;
  HapticsSink* alsoHaptics = nullptr;
  AudioOutput* alsoAudio = nullptr;
  bool quiet = false;  // counts without printing (the balance runs)
  size_t lines = 0, events = 0, impacts = 0, sounds = 0;
  int completed = 0, failed = 0;
  LevelResults results;    // one per finished level
  bool tellStory = false;  // after each finished level, its story line (the headless host)

 private:
  void stamp();
  bool logTimes_, colour_;
  std::string music_;
  Runtime* rt_ = nullptr;
};

// The stored progress that a second copy of the game (or a second browser tab), still behind, must
// never lower: each host's store keeps the highest of these.
inline constexpr const char* kRisingPrefs[] = {"Level", "TutorialStep"};

// The player's store on the desktop, as the window and headless hosts open it: warnings on stderr,
// and the kRisingPrefs kept highest.
std::unique_ptr<FilePrefStore> openPlayerPrefs(const std::string& path);

class Session {
 public:
  // prefs: the store to use (the host owns it); null means an in-memory store. network: how the
  // game reaches a match server (the host owns it); null: it never touches the network.
  Session(const Options& options, PrefStore* prefs, Network* network = nullptr);
  // Loads the build list and the scene; false with the error messages printed on failure.
  bool start();
  Runtime& runtime() { return *runtime_; }
  ConsolePrinter& printer() { return printer_; }
  const Options& options() const { return options_; }

 private:
  Options options_;
  ConsolePrinter printer_;
  std::unique_ptr<Runtime> runtime_;
};

// The content folder: --content, else $RINGDUEL_CONTENT, else the one the build was made from.
std::string contentRoot(const Options& o);

}  // namespace rd::app
