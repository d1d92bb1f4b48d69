/*
 * Fills the nickname field and country drop-down from the stored profile at each enabling, and on
 * Confirm saves them back, closes the panel and refreshes the player's flag in the current level.
 */
#include "game/lobby/StartPanel.h"

#include "game/flow/LevelManager.h"
#include "game/lobby/PlayerProfile.h"
#include "game/lobby/ProfileFlag.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {
int flagCount(const Ref<UiDropdown>& d) { return d ? int(d->options.size()) : 0; }
}  // namespace

void StartPanel::onEnable() {
  PlayerProfile me = PlayerProfile::load(prefs(), flagCount(countryDropDown));
  // Until a nickname is stored the field stays empty instead of showing the default "Player".
  if (nickField) nickField->text = PlayerProfile::answered(prefs()) ? me.nickname : "";
  if (countryDropDown) countryDropDown->value = me.flag;
}

void StartPanel::Confirm() {
  PlayerProfile me;
  std::string typed = nickField ? PlayerProfile::cleanNickname(nickField->text) : "";
  // When nothing usable was typed, "Player" stays and is saved, which still counts as answered at
  // the next launch.
  if (!typed.empty()) me.nickname = typed;
  int count = flagCount(countryDropDown);
  int flag = countryDropDown ? countryDropDown->value : 0;
  me.flag = flag >= 0 && flag < count ? flag : 0;
  me.save(prefs());
  object().setActive(false);
  // The level on screen spawned with the profile as it was.
  LevelManager* levels = instanceOf<LevelManager>(runtime()).get();
  if (levels && levels->player)
    if (auto* mine = levels->player->getInChildren<ProfileFlag>(true)) mine->Refresh();
}

void StartPanel::describe(TypeBuilder<StartPanel>& t) {
  RD_FIELDS(StartPanel, nickField, countryDropDown, playButton).op("Confirm", &StartPanel::Confirm);
}

RD_COMPONENT(StartPanel)

}  // namespace rd
