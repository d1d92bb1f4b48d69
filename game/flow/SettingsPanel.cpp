/*
 * Keeps the player's switches in the preferences and applies them to audio, haptics and the
 * panel's labels. A change goes through set, which stores the value and then has apply read
 * everything back, so labels and behaviour follow the same stored state. The online row is built
 * only when there is a server address.
 */
#include "game/flow/SettingsPanel.h"

#include "platform/audio/audio.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {
void label(const Ref<UiText>& text, const char* name, bool on) {
  if (text) text->text = std::string(name) + (on ? ": ON" : ": OFF");
}
}  // namespace

// A key never stored counts as on, so a first run starts with everything enabled.
bool SettingsPanel::on(const char* key) const { return !prefs().hasKey(key) || prefs().getInt(key) != 0; }

std::string SettingsPanel::serverAddress(Runtime& rt) {
  const std::string& given = rt.serverAddress();
  // The runtime's own address wins; the stored one is used only when that is empty.
  return given.empty() ? rt.prefs().getString(kServerKey) : given;
}

bool SettingsPanel::onlineOn(Runtime& rt) {
  // Without an address online play is off, whatever the stored switch says.
  if (serverAddress(rt).empty()) return false;
  return !rt.prefs().hasKey(kOnline) || rt.prefs().getInt(kOnline) != 0;
}

void SettingsPanel::onCreate() {
  // The row comes before apply, which writes its label, and apply comes before the music starts,
  // so the stored music switch is already set by then.
  if (!serverAddress(runtime()).empty()) addOnlineSwitch();
  apply();
  audio(runtime()).playMusic(music.name);
}

void SettingsPanel::addOnlineSwitch() {
  Object* row = onlineSwitch && panel ? instantiate(onlineSwitch, panel.get()) : nullptr;
  if (!row) return;
  constexpr float kRow = 170;  // the switches' spacing
  if (auto* button = row->get<UiButton>()) button->onClick = {{.target = &object(), .op = "ToggleOnline"}};
  if (Object* text = row->child(0)) onlineLabel = text->get<UiText>();
  if (UiRect* close = closeButton ? closeButton->get<UiRect>() : nullptr) close->anchoredPosition.y -= kRow;
  if (UiRect* box = card ? card->get<UiRect>() : nullptr) {
    box->size.y += kRow;
    // Moving by half the growth holds the top edge of a box with a centred pivot: 400 high at 0
    // reaches up to 200, and 570 high at -85 does too.
    box->anchoredPosition.y -= kRow / 2;
  }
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
  // Shows the effective state, address included; without the added row the label may be empty, and
  // label skips it.
  label(onlineLabel, "ONLINE", onlineOn(runtime()));
}

void SettingsPanel::describe(TypeBuilder<SettingsPanel>& t) {
  RD_FIELDS(SettingsPanel, panel, effectsLabel, musicLabel, hapticsLabel, onlineLabel, onlineSwitch, card,
            closeButton, music)
      .op("Open", &SettingsPanel::Open)
      .op("Close", &SettingsPanel::Close)
      .op("ToggleEffects", &SettingsPanel::ToggleEffects)
      .op("ToggleMusic", &SettingsPanel::ToggleMusic)
      .op("ToggleHaptics", &SettingsPanel::ToggleHaptics)
      .op("ToggleOnline", &SettingsPanel::ToggleOnline);
}

RD_COMPONENT(SettingsPanel)

}  // namespace rd
