// EnemyDisplay — a placeholder with no behaviour of its own, carried by the opponent's character so that
// later work has a place to grow from; nothing looks for it.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class EnemyDisplay : public Behaviour {
 public:
  static void describe(TypeBuilder<EnemyDisplay>& t);
};

}  // namespace rd
