/*
 * Hands the whole wait to the runtime's delayed destroy at creation, so it needs no per-frame
 * countdown.
 */
#include "game/support/KillTime.h"

#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void KillTime::onCreate() { destroy(&object(), KillDelayTime); }

void KillTime::describe(TypeBuilder<KillTime>& t) { RD_FIELDS(KillTime, KillDelayTime); }

RD_COMPONENT(KillTime)

}  // namespace rd
