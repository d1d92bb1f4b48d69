/*
 * Registers Swerve as a component; its steering is inherited from SidewaysSteering.
 */
#include "game/runner/Swerve.h"

#include "platform/core/reflect.h"

namespace rd {

RD_COMPONENT(Swerve)

}  // namespace rd
