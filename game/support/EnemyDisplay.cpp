/*
 * Registers a component that has no fields to describe.
 */
#include "game/support/EnemyDisplay.h"

namespace rd {

void EnemyDisplay::describe(TypeBuilder<EnemyDisplay>&) {}

RD_COMPONENT(EnemyDisplay)

}  // namespace rd
