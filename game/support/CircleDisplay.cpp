/*
 * Registers a component that has no fields to describe.
 */
#include "game/support/CircleDisplay.h"

namespace rd {

void CircleDisplay::describe(TypeBuilder<CircleDisplay>&) {}

RD_COMPONENT(CircleDisplay)

}  // namespace rd
