// ProfileFlag — makes the FlagChoose on its object or below show the player: on creation (before
// the flag is chosen, which happens before the first frame) it sets that FlagChoose to the fixed
// nickname and flag of the stored PlayerProfile. Refresh shows a profile changed since. Put it on
// the player's side flag, not the opponent's.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class ProfileFlag : public Behaviour {
 public:
  void onCreate() override;
  // Reads the stored profile again and shows it on the side flag now.
  void Refresh();

  static void describe(TypeBuilder<ProfileFlag>& t);

 private:
  class FlagChoose* apply();
};

}  // namespace rd
