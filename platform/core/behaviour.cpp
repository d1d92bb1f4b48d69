#include "platform/core/behaviour.h"

#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

// Animation states name the behaviours they tell (Ref<Behaviour>); content never names this type.
RD_REF_TYPE(Behaviour)

RoutineRef Behaviour::start(Routine routine) {
  Runtime* rt = object().runtime();
  if (!rt) return {};
  return rt->routines().start(std::move(routine), *this);
}

void Behaviour::stopRoutine(const RoutineRef& r) {
  if (auto* p = r.get(); p && p->owner == handle()) p->stopped = true;
}

void Behaviour::stopAllRoutines() {
  if (Runtime* rt = object().runtime()) rt->routines().stopOwnedBy(*this);
}

}  // namespace rd
