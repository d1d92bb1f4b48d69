// live_list.h — the live components of one type, for facilities that ask for them every frame
// (the main camera, the light, particle emitters) without walking the scene. A component adds
// itself in attached() and leaves in detached(); the list is in creation order.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/runtime.h"

namespace rd {

template <class T>
struct LiveList {
  static std::vector<T*>& all() {
    static std::vector<T*> list;
    return list;
  }
  static void add(T* t) { all().push_back(t); }
  static void remove(T* t) {
    auto& l = all();
    l.erase(std::remove(l.begin(), l.end(), t), l.end());
  }
  // The first active and enabled one in the current runtime.
  static T* first() {
    Runtime* rt = Runtime::current();
    for (T* t : all())
      if (t->object().runtime() == rt && t->activeAndEnabled()) return t;
    return nullptr;
  }
};

}  // namespace rd
