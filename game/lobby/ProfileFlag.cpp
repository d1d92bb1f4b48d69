#include "game/lobby/ProfileFlag.h"

#include "game/lobby/FlagChoose.h"
#include "game/lobby/PlayerProfile.h"

namespace rd {

void ProfileFlag::onCreate() {
  FlagChoose* flag = object().getInChildren<FlagChoose>(true);
  if (!flag) return;
  PlayerProfile me = PlayerProfile::load(int(flag->flagList.size()));
  flag->randomize = false;
  flag->yourNick = me.nickname;
  flag->flagIndex = me.flag;
}

void ProfileFlag::describe(TypeBuilder<ProfileFlag>&) {}

RD_COMPONENT(ProfileFlag)

}  // namespace rd
