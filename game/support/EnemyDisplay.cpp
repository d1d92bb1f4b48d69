/*
 * Registers an empty component, so content can name it; no fields are described.
 */
#include "game/support/EnemyDisplay.h"

#include "platform/core/reflect.h"

namespace rd {

void EnemyDisplay::describe(TypeBuilder<EnemyDisplay>&) {}

RD_COMPONENT(EnemyDisplay)

}  // namespace rd
