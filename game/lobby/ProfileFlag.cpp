/*
 * Copies the stored profile into the FlagChoose found from this object. On creation setting its
 * fields is enough, because ChooseFlag reads them later; Refresh comes after that choice, so it
 * must also write the label and sprite itself.
 */
#include "game/lobby/ProfileFlag.h"

#include "game/lobby/FlagChoose.h"
#include "game/lobby/PlayerProfile.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

FlagChoose* ProfileFlag::apply() {
  FlagChoose* flag = object().getInChildren<FlagChoose>(true);
  if (!flag) return nullptr;
  PlayerProfile me = PlayerProfile::load(prefs(), int(flag->flagList.size()));
  flag->randomize = false;
  flag->yourNick = me.nickname;
  flag->flagIndex = me.flag;
  return flag;
}

void ProfileFlag::onCreate() { apply(); }

void ProfileFlag::Refresh() {
  FlagChoose* flag = apply();
  if (!flag) return;
  if (flag->nickText) flag->nickText->text = flag->yourNick;
  // The index is 0 even when the flag list is empty, hence the bound check.
  if (flag->_sprite && flag->flagIndex < int(flag->flagList.size()))
    flag->_sprite->sprite = flag->flagList[size_t(flag->flagIndex)];
}

void ProfileFlag::describe(TypeBuilder<ProfileFlag>& t) { t.op("Refresh", &ProfileFlag::Refresh); }

RD_COMPONENT(ProfileFlag)

}  // namespace rd
