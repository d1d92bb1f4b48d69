// DuelLevelMode — a duel level's own choice of glass presentation. The level manager holds one
// glassMode for the whole scene; a level template that carries this behaviour on its root sets it
// for its own duel when it is spawned (before any slot or the glass looks at it), and shows the HUD's
// glass-progress panel exactly when the glass itself is not shown moving. On the finish card it adds
// your hits out of your throws and, under the fail card, puts the timing bar away.
#pragma once

#include <string>

#include "game/flow/FinishCardNote.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class DuelLevelMode : public Behaviour, public FinishCardNote {
 public:
  bool glassMode = true;  // true: the glass jumps along its visible track

  void onCreate() override;
  std::string onFinishCard(bool isSuccess) override;
  std::string cheerLine(bool isSuccess) const override;

  static void describe(TypeBuilder<DuelLevelMode>& t);
};

}  // namespace rd
