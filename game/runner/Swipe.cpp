/*
 * Registers Swipe as a component; its steering is inherited from SidewaysSteering.
 */
#include "game/runner/Swipe.h"

#include "platform/core/reflect.h"

namespace rd {

RD_COMPONENT(Swipe)

}  // namespace rd
