// live_list.h — the live components of one type in one runtime, for facilities that ask for them
// every frame (the main camera, the light, particle emitters) without walking the scene. A
// component adds itself in attached() and leaves in detached(); the list is in creation order.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/runtime.h"

namespace rd {

template <class T>
struct LiveList {
  static std::vector<T*>& all(Runtime& rt) { return rt.state<LiveList<T>>().list; }
  static void add(T* t) { all(t->runtime()).push_back(t); }
  static void remove(T* t) {
    auto& l = all(t->runtime());
    l.erase(std::remove(l.begin(), l.end(), t), l.end());
  }
  // The first active and enabled one.
  static T* first(Runtime& rt) {
    for (T* t : all(rt))
      if (t->activeAndEnabled()) return t;
    return nullptr;
  }

  std::vector<T*> list;
};

}  // namespace rd
