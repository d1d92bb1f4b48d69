#include "game/flow/SettingsPanel.h"

#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {
void label(const Ref<UiText>& text, const char* name, bool on) {
  if (text) text->text = std::string(name) + (on ? ": ON" : ": OFF");
}
}  // namespace

bool SettingsPanel::on(const char* key) const { return !prefs().hasKey(key) || prefs().getInt(key) != 0; }

void SettingsPanel::onCreate() {
  apply();
  audio(runtime()).playMusic(music.name);
}

void SettingsPanel::Open() {
  if (panel) panel->setActive(true);
}

void SettingsPanel::Close() {
  if (panel) panel->setActive(false);
}

void SettingsPanel::set(const char* key, bool value) {
  prefs().setInt(key, value ? 1 : 0);
  apply();
}

void SettingsPanel::apply() {
  audio(runtime()).setEffectsOn(on(kEffects));
  audio(runtime()).setMusicOn(on(kMusic));
  runtime().hapticsSwitch().on = on(kHaptics);
  label(effectsLabel, "SOUND", on(kEffects));
  label(musicLabel, "MUSIC", on(kMusic));
  label(hapticsLabel, "VIBRATION", on(kHaptics));
}

void SettingsPanel::describe(TypeBuilder<SettingsPanel>& t) {
  RD_FIELDS(SettingsPanel, panel, effectsLabel, musicLabel, hapticsLabel, music)
      .op("Open", &SettingsPanel::Open)
      .op("Close", &SettingsPanel::Close)
      .op("ToggleEffects", &SettingsPanel::ToggleEffects)
      .op("ToggleMusic", &SettingsPanel::ToggleMusic)
      .op("ToggleHaptics", &SettingsPanel::ToggleHaptics);
}

RD_COMPONENT(SettingsPanel)

}  // namespace rd
