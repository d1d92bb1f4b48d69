/*
 * Registers an empty component, so content can name it; no fields are described.
 */
#include "game/support/CircleDisplay.h"

#include "platform/core/reflect.h"

namespace rd {

void CircleDisplay::describe(TypeBuilder<CircleDisplay>&) {}

RD_COMPONENT(CircleDisplay)

}  // namespace rd
