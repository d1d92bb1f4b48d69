#include "game/runner/Swerve.h"

namespace rd {

RD_COMPONENT(Swerve)

}  // namespace rd
