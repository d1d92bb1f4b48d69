// ref.h — safe references: handles that read as empty once their target is gone.
//
// Everything that game state may point at across frames (objects, components, running routines,
// tweens) derives from Tracked. A Ref<T> stores the target's slot index and generation; reading it
// checks the generation, so a Ref to a destroyed target is simply empty — never dangling.
//
//   Ref<Object> bar = someObject;
//   ... the object is destroyed at the end of a frame ...
//   if (!bar) { /* gone */ }          bar.get() == nullptr
//
// Not here: ownership. A Ref never keeps its target alive. Refs are plain values; copying is free.
// Only for the main thread (the whole game runs on one).
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/core/assert.h"

namespace rd {

struct Handle {
  uint32_t index = 0;  // 0 is the null slot
  uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

class Tracked;
namespace ref_detail {
struct Slot {
  Tracked* target = nullptr;
  uint32_t generation = 1;
};
// The slot table as ref.cpp keeps it, read inline: every Ref access resolves through it.
inline const Slot* g_slots = nullptr;
inline uint32_t g_slotCount = 0;
}  // namespace ref_detail

class Tracked {
 public:
  Tracked();
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked();
  Handle handle() const { return handle_; }

  // The live object behind a handle, or nullptr when its target was destroyed.
  static Tracked* resolve(Handle h) {
    if (h.index >= ref_detail::g_slotCount) return nullptr;  // slot 0 never has a target
    const ref_detail::Slot& s = ref_detail::g_slots[h.index];
    return s.generation == h.generation ? s.target : nullptr;
  }

 private:
  Handle handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Tracked*>(target)->handle() : Handle{}) {}
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return static_cast<T*>(Tracked::resolve(handle_)); }
  // Reaching through an empty Ref is a programmer mistake: test it (if (ref)) first.
  T* operator->() const {
    T* t = get();
    RD_ASSERT(t && "reached through an empty Ref");
    return t;
  }
  T& operator*() const {
    T* t = get();
    RD_ASSERT(t && "reached through an empty Ref");
    return *t;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  Handle handle() const { return handle_; }
  static Ref fromHandle(Handle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }

 private:
  Handle handle_;
};

}  // namespace rd
