// Singleton.h — the class-wide instance rule the game's managers share.
//
// On creation a manager calls claimInstance(instance, *this): the first one becomes the instance; a
// later one, while another is the instance, destroys its own scene object (removed at the end of the
// frame) and learns that it is not the instance, so it can skip the work that belongs to the one
// live manager.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/runtime.h"

namespace rd {

template <class T>
bool claimInstance(Ref<T>& instance, T& self) {
  if (!instance) instance = &self;
  if (instance.get() == &self) return true;
  destroy(&self.object());
  return false;
}

}  // namespace rd
