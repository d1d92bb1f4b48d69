// CircleDisplay — a placeholder with no behaviour of its own, carried by each coaster of the glass track so
// that later work has a place to grow from; nothing looks for it.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class CircleDisplay : public Behaviour {
 public:
  static void describe(TypeBuilder<CircleDisplay>& t);
};

}  // namespace rd
