// DuelLevelMode — a duel level's own choice of glass presentation. The level manager holds one
// glassMode for the whole scene; a level template that carries this behaviour on its root sets it
// for its own duel when it is spawned (before any slot or the glass looks at it), and shows the HUD's
// glass-progress panel exactly when the glass itself is not shown moving.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"

namespace rd {

class DuelLevelMode : public Behaviour {
 public:
  bool glassMode = true;  // true: the glass jumps along its visible track

  void onCreate() override;

  static void describe(TypeBuilder<DuelLevelMode>& t);
};

}  // namespace rd
