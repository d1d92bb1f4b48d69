#include "game/runner/Swipe.h"

namespace rd {

RD_COMPONENT(Swipe)

}  // namespace rd
