// SettingsPanel — the player's sound effects, music, haptics and online switches, opened from the
// main menu. Each switch is stored at once in the preferences next to "Level" ("SoundEffects",
// "Music", "Haptics", "Online": 1 on, 0 off) and applied to the audio and the haptics, so a choice
// holds across launches. On creation it applies the stored switches and starts the bar's music.
//
// An absent switch means on, except "Online": absent, it is on exactly when a match server is
// known (the host's --online or ?server=, else the stored "OnlineServer"). With it off, or with no
// server known, nothing in the game touches the network. The online switch is shown only where a
// server is known (from onlineSwitch, in the close button's place, which moves down a row): with
// none it could not do anything.
#pragma once

#include <string>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class UiText;

class SettingsPanel : public Behaviour {
 public:
  Ref<Object> panel;            // shown by Open, hidden by Close
  Ref<UiText> effectsLabel;     // "SOUND: ON" / "SOUND: OFF"
  Ref<UiText> musicLabel;       // "MUSIC: ON" / ...
  Ref<UiText> hapticsLabel;     // "VIBRATION: ON" / ...
  Ref<UiText> onlineLabel;      // "ONLINE: ON" / ...; set when the switch is shown
  Template onlineSwitch;        // the online switch's button, a label as its first child
  Ref<Object> card;             // the panel's card, which grows by a row for the online switch
  Ref<Object> closeButton;      // moves down a row for it
  SoundName music{"bar_tune"};  // the loop played under the game

  void onCreate() override;

  void Open();
  void Close();
  void ToggleEffects() { set(kEffects, !on(kEffects)); }
  void ToggleMusic() { set(kMusic, !on(kMusic)); }
  void ToggleHaptics() { set(kHaptics, !on(kHaptics)); }
  void ToggleOnline() { set(kOnline, !onlineOn(runtime())); }

  static constexpr const char* kEffects = "SoundEffects";
  static constexpr const char* kMusic = "Music";
  static constexpr const char* kHaptics = "Haptics";
  static constexpr const char* kOnline = "Online";
  static constexpr const char* kServerKey = "OnlineServer";
  bool on(const char* key) const;  // the stored switch; absent reads as on
  // The match server to duel people through: the host's, else the stored one; "" when none.
  static std::string serverAddress(Runtime& rt);
  // Online play is on: a server is known and the switch is not off.
  static bool onlineOn(Runtime& rt);

  static void describe(TypeBuilder<SettingsPanel>& t);

 private:
  void set(const char* key, bool value);
  void addOnlineSwitch();
  void apply();
};

}  // namespace rd
