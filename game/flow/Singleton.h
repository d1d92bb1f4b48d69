// Singleton.h — the one-per-world instance rule the game's managers share.
//
// Each runtime has at most one live instance of a manager: instanceOf<GameManager>(runtime()) (an
// empty reference until one claims it). On creation a manager calls claimInstance(*this): the first
// one becomes its runtime's instance; a later one, while another is the instance, destroys its own
// scene object (removed at the end of the frame) and learns that it is not the instance, so it can
// skip the work that belongs to the one live manager. Another runtime has instances of its own.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/runtime.h"

namespace rd {

template <class T>
Ref<T>& instanceOf(Runtime& rt) {
  return rt.state<Ref<T>>();
}

template <class T>
bool claimInstance(T& self) {
  Ref<T>& instance = instanceOf<T>(self.runtime());
  if (!instance) instance = &self;
  if (instance.get() == &self) return true;
  self.destroy(&self.object());
  return false;
}

}  // namespace rd
