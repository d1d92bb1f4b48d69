#include "game/lobby/WhenShown.h"

#include "platform/core/reflect.h"

namespace rd {

void WhenShown::onEnable() {
  std::vector<UiBinding> copy = actions;  // a binding may change this list
  for (const UiBinding& b : copy) b.run();
}

void WhenShown::describe(TypeBuilder<WhenShown>& t) { RD_FIELDS(WhenShown, actions); }

RD_COMPONENT(WhenShown)

}  // namespace rd
