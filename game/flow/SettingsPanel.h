// SettingsPanel — the player's sound effects, music and haptics switches, opened from the main
// menu. Each switch is stored at once in the preferences next to "Level" ("SoundEffects", "Music",
// "Haptics": 1 on, 0 off; absent means on) and applied to the audio and the haptics, so a choice
// holds across launches. On creation it applies the stored switches and starts the bar's music.
#pragma once

#include <string>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"

namespace rd {

class UiText;

class SettingsPanel : public Behaviour {
 public:
  Ref<Object> panel;            // shown by Open, hidden by Close
  Ref<UiText> effectsLabel;     // "SOUND: ON" / "SOUND: OFF"
  Ref<UiText> musicLabel;       // "MUSIC: ON" / ...
  Ref<UiText> hapticsLabel;     // "VIBRATION: ON" / ...
  SoundName music{"bar_tune"};  // the loop played under the game

  void onCreate() override;

  void Open();
  void Close();
  void ToggleEffects() { set(kEffects, !on(kEffects)); }
  void ToggleMusic() { set(kMusic, !on(kMusic)); }
  void ToggleHaptics() { set(kHaptics, !on(kHaptics)); }

  static constexpr const char* kEffects = "SoundEffects";
  static constexpr const char* kMusic = "Music";
  static constexpr const char* kHaptics = "Haptics";
  bool on(const char* key) const;  // the stored switch; absent reads as on

  static void describe(TypeBuilder<SettingsPanel>& t);

 private:
  void set(const char* key, bool value);
  void apply();
};

}  // namespace rd
