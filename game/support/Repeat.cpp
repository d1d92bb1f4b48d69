/*
 * Builds the whole row in one loop at creation and stops at the first clone that fails.
 */
#include "game/support/Repeat.h"

#include <string>

#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void Repeat::onCreate() {
  if (!prefab || object().childCount() > 0) return;
  for (int i = 0; i < count; ++i) {
    Object* copy = instantiate(prefab, &object());
    if (!copy) return;
    copy->name += std::to_string(i);
    // With a step of (0, 0, 10), copy 0 sits at the object's origin and copy 3 at z 30.
    copy->setLocalPosition(step * float(i));
  }
}

void Repeat::describe(TypeBuilder<Repeat>& t) {
  RD_FIELDS(Repeat, prefab, count, step).range("count", 0, kMaxCount);
}

RD_COMPONENT(Repeat)

}  // namespace rd
