// WhenShown — scene helper: runs its bindings each time its object is shown (becomes active in the
// scene), after the code that showed it has set it up. The main finish panel's next button carries
// one that opens the lobby's winner panel for the player, its retry button one for the opponent:
// the finish panel shows exactly one of them when a level ends.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"
#include "platform/ui/ui.h"

namespace rd {

class WhenShown : public Behaviour {
 public:
  std::vector<UiBinding> actions;

  void onEnable() override;

  static void describe(TypeBuilder<WhenShown>& t);
};

}  // namespace rd
