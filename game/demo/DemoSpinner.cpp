/*
 * Adds degreesPerSecond times the frame's time to the object's local Y angle, so at 90 a full turn
 * takes four seconds at any frame rate.
 */
#include "game/demo/DemoSpinner.h"

#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void DemoSpinner::onFrame() {
  Vec3 e = object().localEulerAngles();
  object().setLocalEulerAngles({e.x, e.y + degreesPerSecond * time().deltaTime, e.z});
}

void DemoSpinner::describe(TypeBuilder<DemoSpinner>& t) { RD_FIELDS(DemoSpinner, degreesPerSecond); }

RD_COMPONENT(DemoSpinner)

}  // namespace rd
